#pragma once
// Bitmap-font labels shown in the system font: while the Director's
// system-font switch is on the loader builds every bitmap-font entry through
// this reader, as a text in "arial" at the Director's TTF size.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/TextReader.h"

namespace studio {

class TextReaderEx : public ReaderBase<TextReaderEx, cairn::CSBTextBMFontOptionsTable, TextReader> {
public:
    // The options are a bitmap-font table; only its widget options and its
    // text are read.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    TextReaderEx() = default;
    ~TextReaderEx() override = default;

    int csdStartFontSize() const override { return 30; }
    bool usesSystemFont() const override { return true; }
};

}  // namespace studio
