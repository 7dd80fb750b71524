#pragma once
// The reader of lights: a holder node with one white light child of the
// stored kind, intensity, enabled state and flag.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class Light3DReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static Light3DReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    Light3DReader() = default;
    ~Light3DReader() override = default;
};

}  // namespace studio
