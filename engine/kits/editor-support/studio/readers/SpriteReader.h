#pragma once
// The reader of sprites: an image file or a frame of a loaded sprite sheet,
// its blend function, tint and flips.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class SpriteReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static SpriteReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    SpriteReader() = default;
    ~SpriteReader() override = default;
};

}  // namespace studio
