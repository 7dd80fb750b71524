#pragma once
// The font of character-map labels: one image holding a grid of equally
// sized glyphs for consecutive character codes, left to right and top to
// bottom from a start character. Item sizes are pixels.
#include <string>

#include "text/Font.h"

namespace cairn {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list ("textureFilename" beside it, "itemWidth",
    // "itemHeight", "firstChar"). Null when the image does not load or an
    // item size is not positive.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Null for a character map without a texture or with an item size
    // that is not positive.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}
    ~FontCharMap() override = default;

private:
    Texture2D* _texture;  // the atlas it creates retains it
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

}  // namespace cairn
