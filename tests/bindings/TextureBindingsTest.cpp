// Images and the texture cache from Lua: decoding and saving images, loading
// textures by path and from images, keys, and loading on the cache's
// loader thread with a Lua function called back on the main thread.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bindings/BindingsTestSupport.h"
#include "renderer/TextureCache.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

test::Pixels textureBindingsImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    test::Pixels p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
}

// The colour type byte of a PNG file's header: 2 RGB, 6 RGBA.
int textureBindingsPngColourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[26] = {};
    if (!in.read(header, sizeof header)) return -1;
    return static_cast<unsigned char>(header[25]);
}

class TextureBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_TRUE(test::writePng(dir.file("red.png"), textureBindingsImage(4, 2, 255, 0, 0)));
        ASSERT_TRUE(test::writePng(dir.file("green.png"), textureBindingsImage(2, 2, 0, 255, 0)));
        ASSERT_EQ(run("dir = '" + dir.path() + "'\ntc = cc.Director:getInstance():getTextureCache()"), "");
    }
    test::TempDir dir;
};

TEST_F(TextureBindingsTest, ImagesDecodeAndSave) {
    ASSERT_EQ(run("img = cc.Image:new() ok = img:initWithImageFile(dir .. 'red.png')"), "");
    EXPECT_EQ(eval("", "ok"), "true");
    EXPECT_EQ(eval("", "img:getWidth() .. 'x' .. img:getHeight() .. ' ' .. img:getBitPerPixel()"), "4x2 32");
    EXPECT_EQ(eval("", "tostring(img:hasAlpha()) .. tostring(img:isCompressed()) .. img:getFileType()"), "truefalse1");
    EXPECT_EQ(eval("", "img:getFilePath() == dir .. 'red.png'"), "true");
    EXPECT_EQ(eval("", "type(img:getNumberOfMipmaps()) .. type(img:getRenderFormat())"), "numbernumber");
    EXPECT_EQ(eval("", "cc.Image:new():initWithImageFile(dir .. 'missing.png')"), "false");

    // One argument saves without alpha; false keeps it.
    EXPECT_EQ(eval("", "img:saveToFile(dir .. 'rgb.png')"), "true");
    EXPECT_EQ(eval("", "img:saveToFile(dir .. 'rgba.png', false)"), "true");
    EXPECT_EQ(textureBindingsPngColourType(dir.file("rgb.png")), 2);
    EXPECT_EQ(textureBindingsPngColourType(dir.file("rgba.png")), 6);
    EXPECT_EQ(run("img:saveToFile({})"), "invalid arguments in function 'lua_cairn_Image_saveToFile'");
    EXPECT_EQ(run("img:saveToFile()"),
              "cc.Image:saveToFile has wrong number of arguments: 0, was expecting 1 \n");
    EXPECT_EQ(run("cc.Image:new(1)"), "cc.Image:Image has wrong number of arguments: 1, was expecting 0 \n");
    EXPECT_EQ(eval("", "cc.Image.setPNGPremultipliedAlphaEnabled(cc.Image, true) == cc.Image"), "true");
}

TEST_F(TextureBindingsTest, TexturesByPathAndByImage) {
    ASSERT_EQ(run("t = tc:addImage(dir .. 'red.png')"), "");
    EXPECT_EQ(eval("", "t == tc:addImage(dir .. 'red.png')"), "true");
    EXPECT_EQ(eval("", "t:getPixelsWide() .. 'x' .. t:getPixelsHigh()"), "4x2");
    EXPECT_EQ(eval("", "tc:getTextureForKey(dir .. 'red.png') == t"), "true");
    EXPECT_EQ(eval("", "tc:getTextureFilePath(t) == dir .. 'red.png'"), "true");
    EXPECT_EQ(eval("", "tc:getTextureFilePath(cc.Texture2D:new())"), "");
    EXPECT_EQ(eval("", "tc:addImage(dir .. 'missing.png')"), "nil");
    EXPECT_EQ(eval("", "tc:reloadTexture(dir .. 'red.png')"), "true");

    // An image under a key; a second image under the same key is ignored.
    ASSERT_EQ(run("img = cc.Image:new() img:initWithImageFile(dir .. 'green.png')\n"
                  "k = tc:addImage(img, 'key')\n"
                  "other = cc.Image:new() other:initWithImageFile(dir .. 'red.png')"),
              "");
    EXPECT_EQ(eval("", "k:getPixelsWide() .. tostring(tc:addImage(other, 'key') == k)"), "2true");
    EXPECT_EQ(eval("", "tc:addImage(nil, 'absent')"), "nil");
    // Renaming loads the texture again from the file of the new name.
    ASSERT_TRUE(test::writePng(dir.file("wide.png"), textureBindingsImage(8, 1, 0, 0, 255)));
    EXPECT_EQ(eval("tc:renameTextureWithKey('key', dir .. 'wide.png')",
                   "tostring(tc:getTextureForKey('key')) .. k:getPixelsWide() .. "
                   "tostring(tc:getTextureForKey(dir .. 'wide.png') == k)"),
              "nil8true");
    EXPECT_EQ(eval("tc:removeTextureForKey(dir .. 'green.png')", "tc:getTextureForKey(dir .. 'green.png')"), "nil");
    ASSERT_EQ(run("tc:removeTexture(nil)"), "");
    EXPECT_EQ(eval("tc:removeTexture(t)", "tc:getTextureForKey(dir .. 'red.png')"), "nil");

    const std::string wrong = "cc.TextureCache:addImage has wrong number of arguments: ";
    EXPECT_EQ(run("tc:addImage()"), wrong + "0, was expecting 1 \n");
    EXPECT_EQ(run("tc:addImage(5, 'key')"), wrong + "2, was expecting 1 \n");
    EXPECT_EQ(run("tc:addImage(1, 2, 3)"), wrong + "3, was expecting 1 \n");

    // A cache of its own holds nothing; the alpha suffix is shared by all.
    EXPECT_EQ(eval("tc:addImage(dir .. 'red.png')", "cc.TextureCache:new():getTextureForKey(dir .. 'red.png')"),
              "nil");
    EXPECT_EQ(eval("", "cc.TextureCache:getETC1AlphaFileSuffix()"), "@alpha");
    EXPECT_EQ(eval("cc.TextureCache:setETC1AlphaFileSuffix('@a')", "cc.TextureCache:getETC1AlphaFileSuffix()"), "@a");
    TextureCache::setETC1AlphaFileSuffix("@alpha");
    EXPECT_NE(eval("", "tc:getCachedTextureInfo()").find("red.png"), std::string::npos);
}

TEST_F(TextureBindingsTest, AsynchronousLoadsCallLuaOnce) {
    // A cached texture is handed over before addImageAsync returns.
    ASSERT_EQ(run("t = tc:addImage(dir .. 'red.png') calls = 0\n"
                  "tc:addImageAsync(dir .. 'red.png', function(tex) calls = calls + 1 got = tex end)\n"
                  "early = got"),
              "");
    EXPECT_EQ(eval("", "early == t and calls"), "1");

    // Otherwise the loader thread decodes it and a later frame calls back.
    ASSERT_EQ(run("tc:addImageAsync(dir .. 'green.png', function(tex) calls = calls + 1 green = tex end)"), "");
    EXPECT_EQ(eval("", "green"), "nil");
    for (int i = 0; i < 400 && eval("", "green") == "nil"; ++i) {
        director->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(eval("", "green:getPixelsWide() .. ' ' .. calls"), "2 2");
    EXPECT_EQ(eval("", "tc:getTextureForKey(dir .. 'green.png') == green"), "true");
    for (int i = 0; i < 5; ++i) director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "calls"), "2");

    EXPECT_EQ(run("tc:addImageAsync(dir .. 'red.png')"),
              "cc.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was "
              "expecting 2\n");
    // Not a function: the texture still loads, and nothing is called.
    ASSERT_EQ(run("tc:addImageAsync(dir .. 'red.png', 5)"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
