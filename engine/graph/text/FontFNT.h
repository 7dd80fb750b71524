#pragma once
// The font of bitmap-font labels: one .fnt configuration on its page image.
#include <string>

#include "base/Vec2.h"
#include "text/Font.h"

namespace cairn {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    // `imageOffset` in pixels. Null when the configuration or its page image
    // cannot be loaded.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Drops every cached configuration; the next load parses again.
    static void purgeCachedData();

    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;
    int getFontMaxHeight() const override { return 0; }
    int getFileFontSize() const;
    BMFontConfiguration* getConfiguration() const { return _configuration; }

protected:
    FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset);
    ~FontFNT() override;

private:
    int getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const;

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;  // points
    float _fontSize = 0;
};

}  // namespace cairn
