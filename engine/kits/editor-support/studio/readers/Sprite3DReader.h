#pragma once
// The reader of 3D models: the model file, its looping animation, front-face
// culling for mirrored models and a single light flag.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class Sprite3DReader
    : public ReaderBase<Sprite3DReader, cairn::CSBSprite3DOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    Sprite3DReader() = default;
    ~Sprite3DReader() override = default;
};

namespace sprite3dreader {
// "LIGHT0" to "LIGHT12", exactly, as the single bit they name; 0 otherwise.
int lightFlagFromCsd(const char* value);
}  // namespace sprite3dreader

}  // namespace studio
