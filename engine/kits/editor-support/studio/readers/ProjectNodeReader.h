#pragma once
// The reader of nodes that embed another scene file. The loader builds the
// nested scene itself; this reader writes the file name and the nested
// timeline's speed, and applies the embedding node's own options.
#include <string>

#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class ProjectNodeReader
    : public ReaderBase<ProjectNodeReader, cairn::CSBProjectNodeOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    // Null: the loader makes the node.
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

    // The options with the nested file's name as written (the simulator
    // loads the editor file itself) or as its binary name.
    static flatbuffers::Offset<flatbuffers::Table> buildOptions(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder,
                                                                bool binaryFile);

    // The name cut before its last "." (anywhere in the path) with ".csb"
    // after it: "ui/menu.csd" and "ui/menu" give "ui/menu.csb".
    static std::string binaryName(const std::string& path);

protected:
    friend struct ReaderMaker;
    ProjectNodeReader() = default;
    ~ProjectNodeReader() override = default;
};

}  // namespace studio
