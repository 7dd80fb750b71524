#pragma once
// The reader of particle systems made from a particle property list; a
// missing list gives a plain node in the system's place.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class ParticleReader
    : public ReaderBase<ParticleReader, cairn::CSBParticleOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    ParticleReader() = default;
    ~ParticleReader() override = default;
};

}  // namespace studio
