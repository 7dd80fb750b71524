#pragma once
// The reader of 3D particle nodes: a particle-script system, started at
// once, under the 3D node options.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class Particle3DReader
    : public ReaderBase<Particle3DReader, cairn::CSBParticle3DOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    Particle3DReader() = default;
    ~Particle3DReader() override = default;
};

}  // namespace studio
