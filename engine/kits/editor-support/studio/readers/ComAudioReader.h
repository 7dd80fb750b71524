#pragma once
// The reader of audio entries: a plain node carrying an audio component.
// The loader makes the node and attaches the component this reader makes.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class ComAudio;

class ComAudioReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static ComAudioReader* getInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    // Null: the loader makes the node.
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // A new component with the stored file, loop flag and name; null
    // options give one with none of them.
    ComAudio* createComAudio(const flatbuffers::Table* options);

protected:
    ComAudioReader() = default;
    ~ComAudioReader() override = default;
};

}  // namespace studio
