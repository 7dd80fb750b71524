#pragma once
// The reader of buttons in every studio file form: state textures,
// scale-nine settings, the title and the display state.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace studio {

class ButtonReader : public ReaderBase<ButtonReader, cairn::CSBButtonOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a button.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    ButtonReader() = default;
    ~ButtonReader() override = default;
};

}  // namespace studio
