#pragma once
// The reader of 3D particle nodes: a particle-script system, started at
// once, under the 3D node options.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class Particle3DReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static Particle3DReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    Particle3DReader() = default;
    ~Particle3DReader() override = default;
};

}  // namespace studio
