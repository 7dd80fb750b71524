#pragma once
// The reader of tile maps. A map whose visible layers hold no tile of any
// of its tilesets is replaced by a node carrying a label that names the
// first such layer.
#include <string>

#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace cairn {
class TMXMapInfo;
}

namespace studio {

class GameMapReader : public ReaderBase<GameMapReader, cairn::CSBGameMapOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

    // False with the name of the first visible layer that holds no tile of
    // any tileset (empty for a map without layers).
    static bool checkLayers(const cairn::TMXMapInfo& info, std::string* badLayer);

protected:
    friend struct ReaderMaker;
    GameMapReader() = default;
    ~GameMapReader() override = default;
};

}  // namespace studio
