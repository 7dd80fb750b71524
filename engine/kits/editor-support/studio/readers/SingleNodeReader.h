#pragma once
// The reader of the editor's "SingleNode" objects: a plain node described by
// the common node options alone, stored one table deeper than a "Node".
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class SingleNodeReader
    : public ReaderBase<SingleNodeReader, cairn::CSBSingleNodeOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    SingleNodeReader() = default;
    ~SingleNodeReader() override = default;
};

}  // namespace studio
