#pragma once
// The reader of audio entries: a plain node carrying an audio component.
// The loader makes the node and attaches the component this reader makes.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class ComAudio;

class ComAudioReader
    : public ReaderBase<ComAudioReader, cairn::CSBComAudioOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    // Null: the loader makes the node.
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

    // A new component with the stored file, loop flag and name; null
    // options give one with none of them.
    ComAudio* createComAudio(const flatbuffers::Table* options);

protected:
    friend struct ReaderMaker;
    ComAudioReader() = default;
    ~ComAudioReader() override = default;
};

}  // namespace studio
