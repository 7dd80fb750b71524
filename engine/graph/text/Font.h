#pragma once
// The glyph source behind a font atlas: TrueType faces, bitmap fonts and
// character maps all answer the same three questions.
#include <string>

#include "base/Ref.h"

namespace cairn {

class FontAtlas;

class Font : public Ref {
public:
    // A new atlas (the caller gets its creation reference), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning amount in pixels per character, the first always 0; an
    // array from new[] that the caller deletes, or null (no kerning, or an
    // empty text). `outNumLetters` is the text's length either way.
    virtual int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const = 0;
    virtual int getFontMaxHeight() const { return 0; }

protected:
    ~Font() override = default;
};

}  // namespace cairn
