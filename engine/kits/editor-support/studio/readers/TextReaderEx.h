#pragma once
// Bitmap-font labels shown in the system font: while the Director's
// system-font switch is on the loader builds every bitmap-font entry through
// this reader, as a text in "arial" at the Director's TTF size.
#include "editor-support/studio/readers/TextReader.h"

namespace studio {

class TextReaderEx : public TextReader {
public:
    static TextReaderEx* getInstance();
    static cairn::Ref* createInstance();

    // The options are a bitmap-font table; only its widget options and its
    // text are read.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    TextReaderEx() = default;
    ~TextReaderEx() override = default;

    int csdStartFontSize() const override { return 30; }
    bool usesSystemFont() const override { return true; }
};

}  // namespace studio
