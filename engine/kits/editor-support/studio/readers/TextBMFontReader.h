#pragma once
// The reader of bitmap-font labels in every studio file form: the text drawn
// with the glyphs of a .fnt font file.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace studio {

class TextBMFontReader : public ReaderBase<TextBMFontReader, cairn::CSBTextBMFontOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a bitmap-font label.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    TextBMFontReader() = default;
    ~TextBMFontReader() override = default;
};

}  // namespace studio
