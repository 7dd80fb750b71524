#pragma once
// The reader of armature nodes: registers the armature's data file, builds
// the armature named after the file, and plays or parks its animation.
#include <string>

#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

class ArmatureNodeReader : public studio::ReaderBase<ArmatureNodeReader, cairn::CSBArmatureNodeOptionsTable, cairn::Ref,
                                                     studio::NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

    // The file's base name: after the last "/" or "\", up to the last ".".
    static std::string armatureName(const std::string& path);

protected:
    friend struct studio::ReaderMaker;
    ArmatureNodeReader() = default;
    ~ArmatureNodeReader() override = default;
};
