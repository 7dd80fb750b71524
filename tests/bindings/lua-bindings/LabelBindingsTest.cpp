// cc.Label from Lua: the form of setCharMap a wrapper reaches, and custom
// glyphs that outlive their Lua string; the other checks are in
// tests/bindings/lua-bindings/labels.lua.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "TestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"

namespace cairn {
namespace bindingstest {
namespace {

// Notes which form of setCharMap a wrapper reached.
class FormNotingLabel : public Label {
public:
    bool setCharMap(const std::string& file, int w, int h, int start) override {
        forms += forms.empty() ? "file" : " file";
        return Label::setCharMap(file, w, h, start);
    }
    bool setCharMap(Texture2D* texture, int w, int h, int start) override {
        forms += forms.empty() ? "texture" : " texture";
        return Label::setCharMap(texture, w, h, start);
    }
    bool setCharMap(const std::string& plist) override {
        forms += forms.empty() ? "plist" : " plist";
        return Label::setCharMap(plist);
    }
    std::string forms;
};

class LabelBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        run("dir = '" + test::fixturePath("fonts") +
            "/'\n"
            "font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "function ttf(text) local l = cc.Label:create() "
            "assert(l:setTTFConfig({fontFilePath = font, fontSize = 20})) l:setString(text) return l end");
    }
};

CAIRN_LUA_SCENARIOS(LabelBindingsTest, "lua-bindings/labels.lua");

// nil is also a valid empty string, so only the order of the forms sends it
// to the texture.
TEST_F(LabelBindingsTest, CharMapFormsInOrder) {
    auto* noted = new FormNotingLabel();
    noted->autorelease();
    object_to_luaval(L, "cc.Label", static_cast<Label*>(noted));
    lua_setglobal(L, "noted");
    run("noted:setCharMap(nil, 1, 2, 3) noted:setCharMap('x.png', 1, 2, 3) noted:setCharMap('x.plist')");
    EXPECT_EQ(noted->forms, "texture file plist");
}

TEST_F(LabelBindingsTest, CustomGlyphsOutliveTheirLuaString) {
    run("g = cc.Label:create()\n"
        "assert(g:setTTFConfig({fontFilePath = font, fontSize = 18, glyphs = 3, "
        "customGlyphs = string.rep('ab', 4) .. tostring(os.time())}))\n"
        "g:setString('ab') g:updateContent() collectgarbage() collectgarbage()");
    // A purge makes the label build its atlas again from the config.
    FontAtlasCache::purgeCachedData();
    run("collectgarbage() string.rep('zz', 1000) g:setString('ba') g:updateContent()");
    EXPECT_EQ(eval("", "g:getStringLength()"), "2");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
