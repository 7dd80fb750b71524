#pragma once
// The reader of lights: a holder node with one white light child of the
// stored kind, intensity, enabled state and flag.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class Light3DReader : public ReaderBase<Light3DReader, cairn::CSBLight3DOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    Light3DReader() = default;
    ~Light3DReader() override = default;
};

}  // namespace studio
