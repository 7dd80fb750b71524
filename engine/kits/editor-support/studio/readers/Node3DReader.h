#pragma once
// The reader of plain 3D nodes: a 3D transform and a camera mask over the
// common node options. Every other 3D reader nests its table and hands it
// back here to be applied.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class Node3DReader : public ReaderBase<Node3DReader, cairn::CSBNode3DOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

    // The file of a 3D entry's "FileData" elements as the resource record
    // ("Normal" stored as 1, "Default" as 0: the type never decides how the
    // file loads).
    static flatbuffers::Offset<cairn::CSBResourceData> fileDataFromCsd(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder);

protected:
    friend struct ReaderMaker;
    Node3DReader() = default;
    ~Node3DReader() override = default;
};

}  // namespace studio
