#pragma once
// The reader of sprites: an image file or a frame of a loaded sprite sheet,
// its blend function, tint and flips.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class SpriteReader : public ReaderBase<SpriteReader, cairn::CSBSpriteOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    SpriteReader() = default;
    ~SpriteReader() override = default;
};

}  // namespace studio
