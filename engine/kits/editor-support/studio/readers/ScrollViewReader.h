#pragma once
// The reader of scroll views in every studio file form: a panel with an
// inner container, a scroll direction, bouncing and a scroll bar.
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class ScrollViewReader : public ReaderBase<ScrollViewReader, cairn::CSBScrollViewOptionsTable, LayoutReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a scroll view.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    ScrollViewReader() = default;
    ~ScrollViewReader() override = default;
    // The child elements of a scroll view's .csd element: the panel's and
    // the inner container's size.
    static void readChildren(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                             PanelCsd& panel, float& innerWidth, float& innerHeight);
};

}  // namespace studio
