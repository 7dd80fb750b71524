#pragma once
// The reader of texts in every studio file form: a label in a system or
// TrueType font, with its text area, alignment, outline and shadow.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace studio {

class TextReader : public ReaderBase<TextReader, cairn::CSBTextOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a text.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    TextReader() = default;
    ~TextReader() override = default;

    // The system-font variant runs the same passes with its own font and
    // start size.
    static constexpr const char* kSystemFontName = "arial";
    virtual int csdStartFontSize() const { return 20; }
    virtual bool usesSystemFont() const { return false; }
};

}  // namespace studio
