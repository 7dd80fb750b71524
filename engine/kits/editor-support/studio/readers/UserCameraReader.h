#pragma once
// The reader of cameras: a perspective camera sized to the window, its flag,
// and a sky box of its own or the one its scene root left.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class UserCameraReader
    : public ReaderBase<UserCameraReader, cairn::CSBUserCameraOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    UserCameraReader() = default;
    ~UserCameraReader() override = default;
};

}  // namespace studio
