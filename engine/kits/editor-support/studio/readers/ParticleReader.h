#pragma once
// The reader of particle systems made from a particle property list; a
// missing list gives a plain node in the system's place.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class ParticleReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static ParticleReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ParticleReader() = default;
    ~ParticleReader() override = default;
};

}  // namespace studio
