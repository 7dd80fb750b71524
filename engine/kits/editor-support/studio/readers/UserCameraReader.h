#pragma once
// The reader of cameras: a perspective camera sized to the window, its flag,
// and a sky box of its own or the one its scene root left.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

namespace studio {

class UserCameraReader : public cairn::Ref, public NodeReaderProtocol {
public:
    static UserCameraReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    UserCameraReader() = default;
    ~UserCameraReader() override = default;
};

}  // namespace studio
