// Font formats: the text and binary bitmap-font descriptors and the
// character-map property list, each through to the atlas built from it.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "image/Image.h"
#include "text/BMFontConfiguration.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/LabelAtlas.h"

using namespace cairn;

namespace {

// The page image the fuzzed descriptors and maps can name: "page.png",
// 32 x 32, beside them in the scratch folder.
void writeFontPage() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<unsigned char> pixels(32 * 32 * 4, 255);
    Image* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 32, 32, 8))
        image->saveToFile(fuzz::scratchDir() + "page.png", false);
    image->release();
}

void readDescriptor(const std::string& path) {
    FontFNT::purgeCachedData();
    BMFontConfiguration* config = loadBMFontConfiguration(path);
    if (config) config->getDescription();
    FontFNT* font = FontFNT::create(path);
    if (font) {
        int count = 0;
        delete[] font->getHorizontalKerningForTextUTF32(U"AVA\u4E2D", count);
        if (FontAtlas* atlas = font->createFontAtlas()) {
            FontLetterDefinition d;
            atlas->getLetterDefinitionForChar(U'A', d);
            atlas->release();
        }
    }
    FontFNT::purgeCachedData();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

CAIRN_FUZZ_TARGET(fnt_text) {
    fuzz::setUpEngine();
    writeFontPage();
    readDescriptor(fuzz::writeScratchFile("fuzz_text.fnt", data, size));
}

// Every input is read as the blocks after the binary header.
CAIRN_FUZZ_TARGET(fnt_binary) {
    fuzz::setUpEngine();
    writeFontPage();
    std::vector<uint8_t> bytes{'B', 'M', 'F', 3};
    bytes.insert(bytes.end(), data, data + size);
    readDescriptor(fuzz::writeScratchFile("fuzz_binary.fnt", bytes.data(), bytes.size()));
}

CAIRN_FUZZ_TARGET(charmap_plist) {
    fuzz::setUpEngine();
    writeFontPage();
    const std::string path = fuzz::writeScratchFile("fuzz_charmap.plist", data, size);
    if (FontCharMap* font = FontCharMap::create(path)) {
        if (FontAtlas* atlas = font->createFontAtlas()) atlas->release();
    }
    if (LabelAtlas* label = LabelAtlas::create("0123 \xC3\xA9", path)) {
        label->setString("98765432100");
        label->setOpacity(100);
        label->updateColor();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}
