#pragma once
// The reader of list views in every studio file form: a scroll view whose
// items sit in a line, with their margin and gravity.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/ScrollViewReader.h"

namespace studio {

class ListViewReader : public ReaderBase<ListViewReader, cairn::CSBListViewOptionsTable, ScrollViewReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a list view.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    ListViewReader() = default;
    ~ListViewReader() override = default;
};

}  // namespace studio
