#pragma once
// The reader of 3D scene roots: a plain node whose sky box the cameras read
// beneath it take when they have none of their own.
#include <array>

#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace cairn {
class CameraBackgroundSkyBoxBrush;
}

namespace studio {

class GameNode3DReader
    : public ReaderBase<GameNode3DReader, cairn::CSBGameNode3DOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    // The sky box of the last scene root applied, or null. Cleared by each
    // root, so a root without one leaves its cameras nothing.
    static cairn::CameraBackgroundSkyBoxBrush* rememberedSkyBoxBrush();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    GameNode3DReader() = default;
    ~GameNode3DReader() override = default;
};

// The six sky-box images shared by scene roots and cameras.
namespace skyboximages {
// "LeftImage" … "BackImage" children, written in the order left, right,
// up, down, forward, back; the missing ones as empty records.
std::array<flatbuffers::Offset<cairn::CSBResourceData>, 6> writeFromCsd(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder);
// The brush of six stored images when every file exists, else null.
cairn::CameraBackgroundSkyBoxBrush* brushFrom(const cairn::CSBResourceData* const (&images)[6]);
}  // namespace skyboximages

}  // namespace studio
