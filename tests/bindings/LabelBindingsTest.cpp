// cc.Label from Lua: creators and their forms, the defaults of the effect
// calls, the members two wrappers write, the TrueType config read from a
// table, and the font atlas (no class of its own in Lua).
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "support/TestSupport.h"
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
        ASSERT_EQ(run("dir = '" + test::fixturePath("fonts") + "/'\n"
                      "font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
                      "function ttf(text) local l = cc.Label:create() "
                      "assert(l:setTTFConfig({fontFilePath = font, fontSize = 20})) l:setString(text) return l end"),
                  "");
    }
};

TEST_F(LabelBindingsTest, CreatorsAndForms) {
    // The class registers no constructor of its own (Node's is inherited).
    EXPECT_EQ(eval("", "rawget(cc.Label, 'new')"), "nil");
    EXPECT_EQ(eval("", "type(rawget(cc.Label, 'createWithTTF'))"), "function") << "from the hand-written layer";
    EXPECT_EQ(eval("", "tolua.type(cc.Label:create())"), "cc.Label");
    EXPECT_EQ(eval("", "tolua.type(cc.Label:createWithSystemFont('hi', 'Sans', 12))"), "cc.Label");
    EXPECT_EQ(eval("", "cc.Label:createWithBMFont(dir .. 'missing.fnt', 'x')"), "nil");
    EXPECT_EQ(eval("", "tolua.type(cc.Label:createWithBMFont(dir .. 'text_lf.fnt', 'x'))"), "cc.Label");

    // Four arguments: the texture form first (nil is no texture), then the file.
    ASSERT_EQ(run("t = cc.Director:getInstance():getTextureCache():addImage(dir .. 'charmap.png')"), "");
    EXPECT_EQ(eval("", "tolua.type(cc.Label:createWithCharMap(t, 16, 16, 48))"), "cc.Label");
    EXPECT_EQ(eval("", "cc.Label:createWithCharMap(dir .. 'charmap.png', 16, 16, 48):getLabelType()"), "2");
    EXPECT_EQ(eval("", "cc.Label:createWithCharMap(dir .. 'charmap.plist'):getLabelType()"), "2");
    EXPECT_EQ(eval("", "cc.Label:create():setCharMap(nil, 1, 2, 3)"), "false");
    {
        // nil is also a valid empty string, so only the order of the forms
        // sends it to the texture.
        auto* noted = new FormNotingLabel();
        noted->autorelease();
        object_to_luaval(L, "cc.Label", static_cast<Label*>(noted));
        lua_setglobal(L, "noted");
        ASSERT_EQ(run("noted:setCharMap(nil, 1, 2, 3) noted:setCharMap('x.png', 1, 2, 3) noted:setCharMap('x.plist')"),
                  "");
        EXPECT_EQ(noted->forms, "texture file plist");
    }
    EXPECT_EQ(eval("", "cc.Label:create():setCharMap(dir .. 'charmap.png', 16, 16, 48)"), "true");
    EXPECT_EQ(eval("", "cc.Label:create():setCharMap(t, 16, 16, 48)"), "true");

    EXPECT_EQ(eval("", "cc.Label:create():initWithTTF({fontFilePath = font, fontSize = 10}, 'a')"), "true");
    EXPECT_EQ(eval("", "cc.Label:create():initWithTTF('a', font, 10)"), "true");

    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"cc.Label:createWithCharMap()", "cc.Label:createWithCharMap has wrong number of arguments: 0, was expecting 1"},
        {"cc.Label:createWithBMFont('x')",
         "cc.Label:createWithBMFont has wrong number of arguments: 1, was expecting 2\n "},
        {"cc.Label:create():initWithTTF('a')",
         "cc.Label:initWithTTF has wrong number of arguments: 1, was expecting 3 \n"},
        {"cc.Label:create():enableOutline()",
         "cc.Label:enableOutline has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.Label:create():enableShadow(5)", "invalid arguments in function 'lua_cairn_Label_enableShadow'"},
        {"cc.Label:create():setAlignment()",
         "cc.Label:setAlignment has wrong number of arguments: 0, was expecting 1 \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code;
}

TEST_F(LabelBindingsTest, EffectsAlignmentsAndMembers) {
    ASSERT_EQ(run("l = ttf('hello') l:enableShadow() c = l:getShadowColor() o = l:getShadowOffset()"), "");
    EXPECT_EQ(eval("", "c.r .. c.g .. c.b .. c.a .. ' ' .. o.width .. ',' .. o.height .. ' ' .. l:getShadowBlurRadius()"),
              "0001 2,-2 0");
    EXPECT_EQ(run("l:enableOutline({r = 255, g = 0, b = 0, a = 255})"), "");

    // Without an argument it turns off every effect, as effect 8 does.
    ASSERT_EQ(run("a, b = ttf('x'), ttf('x')\n"
                  "for _, k in ipairs({a, b}) do k:enableShadow() k:enableOutline({r = 1, g = 1, b = 1, a = 255}, 2) end\n"
                  "a:disableEffect() b:disableEffect(8)"),
              "");
    EXPECT_EQ(eval("", "tostring(a:isShadowEnabled()) .. a:getLabelEffectType() .. a:getOutlineSize()"),
              eval("", "tostring(b:isShadowEnabled()) .. b:getLabelEffectType() .. b:getOutlineSize()"));
    EXPECT_EQ(eval("", "a:isShadowEnabled()"), "false");

    ASSERT_EQ(run("l:setDimensions(100, 50) l:setWidth(80) l:setHeight(40) l:setWidth(70)"), "");
    EXPECT_EQ(eval("", "l:getWidth() .. 'x' .. l:getHeight()"), "70x40");
    ASSERT_EQ(run("l:setAlignment(2, 1) l:setAlignment(0) l:setVerticalAlignment(2) l:setHorizontalAlignment(1)"), "");
    EXPECT_EQ(eval("", "l:getHorizontalAlignment() .. l:getVerticalAlignment() .. l:getTextAlignment()"), "121");

    // Written straight into the label: no relayout takes the count back.
    ASSERT_EQ(run("n = ttf('one line') n:updateContent() n:setCurrNumLines(3)"), "");
    EXPECT_EQ(eval("", "n:getStringNumLines()"), "3");
    EXPECT_EQ(eval("", "n:setVisibleShadow(true):setVisibleShadow(false) == n"), "true");

    // With the system-font switch on, a TrueType label's first update
    // schedules the delayed outline and shadow, unless the script said no.
    ASSERT_EQ(run("d = cc.Director:getInstance() d:setUseSystemFont(true)\n"
                  "plain, quiet = ttf('a'), ttf('a') quiet:setVisibleShadow(true) quiet:setVisibleShadow(false)\n"
                  "plain:updateContent() quiet:updateContent() d:setUseSystemFont(false)"),
              "");
    EXPECT_EQ(eval("", "plain:getNumberOfRunningActions() .. ' ' .. quiet:getNumberOfRunningActions()"), "1 0");

    // Style keys in a config table are not read.
    ASSERT_EQ(run("s = cc.Label:create() s:setTTFConfig({fontFilePath = font, fontSize = 20, italics = true, "
                  "bold = true}) s:setString('x')"),
              "");
    EXPECT_EQ(eval("", "s:getLabelEffectType()"), eval("", "ttf('x'):getLabelEffectType()"));
    EXPECT_EQ(eval("", "s:getTTFConfig().fontSize .. ' ' .. s:getTTFConfig().glyphs"), "20 1");

    // The atlas has no Lua class: nil, never the label itself.
    EXPECT_EQ(eval("n:updateContent()", "n:getFontAtlas()"), "nil");
    EXPECT_EQ(eval("", "select('#', n:getFontAtlas())"), "1");
}

TEST_F(LabelBindingsTest, CustomGlyphsOutliveTheirLuaString) {
    ASSERT_EQ(run("g = cc.Label:create()\n"
                  "assert(g:setTTFConfig({fontFilePath = font, fontSize = 18, glyphs = 3, "
                  "customGlyphs = string.rep('ab', 4) .. tostring(os.time())}))\n"
                  "g:setString('ab') g:updateContent() collectgarbage() collectgarbage()"),
              "");
    // A purge makes the label build its atlas again from the config.
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(run("collectgarbage() string.rep('zz', 1000) g:setString('ba') g:updateContent()"), "");
    EXPECT_EQ(eval("", "g:getStringLength()"), "2");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
