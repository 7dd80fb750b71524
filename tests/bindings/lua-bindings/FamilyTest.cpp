// The wrapper family as scripts see it: counts, conversions, receivers,
// results and pushes. Expected texts are the engine's documented ones;
// the checks a script alone can make are in tests/bindings/lua-bindings/family.lua.
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "director/Director.h"
#include "core/Touch.h"
#include "view/GLView.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace bindingstest {
namespace {

const char* const kObjects =
    "node = cc.Node:create(); child = cc.Node:create(); touch = cc.Touch:new(); ev = cc.Event:new(6)\n"
    "director = cc.Director:getInstance(); scene = cc.Scene:create()\n"
    "m16 = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}\n"
    "tex = cc.Texture2D:new()\n";

std::string invalid(const char* wrapper) { return std::string("invalid arguments in function '") + wrapper + "'"; }

using FamilyTest = BindingsTest;

CAIRN_LUA_SCENARIOS(FamilyTest, "lua-bindings/family.lua");

using DirectCallTest = BindingsTest;
CAIRN_LUA_SCENARIOS(DirectCallTest, "lua-bindings/direct_calls.lua");

TEST_F(FamilyTest, DirectorFontSwitches) {
    run(kObjects);
    EXPECT_EQ(eval("",
                   "tostring(director:getUseSystemFont()) .. director:getUseBMFFilter() .. "
                   "director:getTTFFontSzie()"),
              "falsefnt_num25");
    EXPECT_EQ(eval("director:setTTFFontSzie(12.9)", "director:getTTFFontSzie()"), "12");
    EXPECT_EQ(eval("director:setUseBMFFiter('')", "'[' .. director:getUseBMFFilter() .. ']'"), "[]");
    EXPECT_EQ(eval("director:setUseSystemFont(true)", "director:getUseSystemFont()"), "true");
    EXPECT_EQ(director->getTTFFontSzie(), 12);
    director->setTTFFontSzie(25);
    director->setUseBMFFiter("fnt_num");
    director->setUseSystemFont(false);
}

// Every node class whose scripts may construct it with "new".
TEST_F(FamilyTest, NodeConstructorsRunNoInitAndOwnLikeCreate) {
    const char* const classes[] = {
        "Node",           "Scene",    "Layer",         "LayerColor",   "LayerGradient", "LayerRadialGradient",
        "LayerMultiplex", "DrawNode", "RenderTexture", "ParallaxNode", "Sprite",        "SpriteBatchNode",
        "AtlasNode"};
    Scene* scene = Scene::create();
    scene->retain();  // the pool is emptied below
    Node* parent = Node::create();
    scene->addChild(parent);
    object_to_luaval(L, "cc.Node", parent);
    lua_setglobal(L, "parent");
    int tag = 0;
    for (const char* c : classes) {
        const std::string lua = std::string("cc.") + c;
        const std::string t = std::to_string(++tag);
        ASSERT_EQ(errorOf("kept = " + lua + ":new(); lost = " + lua + ":new(); parent:addChild(kept, 0, " + t + ")"),
                  "")
            << c;
        EXPECT_EQ(eval("", "tolua.type(kept) .. ' ' .. tolua.type(lost)"), lua + " " + lua);
        // One userdata per object, whichever way it reaches Lua.
        EXPECT_EQ(eval("", "parent:getChildByTag(" + t + ") == kept"), "true") << c;
        // No init ran: create would have given scenes and layers the view's size.
        EXPECT_EQ(eval("", "kept:getContentSize().width"), "0") << c;
        // Autoreleased: only the pool owned the unparented one, and its
        // userdata is emptied when it goes.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(errorOf("lost:getTag()"), "invalid 'cobj' in function 'lua_cairn_Node_getTag' - KwoCrash") << c;
        EXPECT_EQ(eval("", "kept:getTag()"), t) << c;
    }
    EXPECT_EQ(eval("", "cc.DrawNode:new(3):getLineWidth() .. cc.DrawNode:new():getLineWidth()"), "32");
    EXPECT_EQ(errorOf("cc.DrawNode:new({})"), invalid("lua_cairn_DrawNode_constructor"));
    EXPECT_EQ(errorOf("cc.DrawNode:new(1, 2)"), member("cc.DrawNode:DrawNode", 2, 0));
    EXPECT_EQ(errorOf("cc.Node:new(1)"), member("cc.Node:Node", 1, 0));
    EXPECT_EQ(errorOf("cc.Scene:new({})"), member("cc.Scene:Scene", 1, 0));
    // The objects made without init are visited and drawn with the rest.
    director->runWithScene(scene);
    scene->release();
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(parent->getChildrenCount(), static_cast<ssize_t>(tag));
}

// The objects made by "new" that refuse what needs their init are checked
// in family.lua; a Director whose view a script took away is checked here.
TEST_F(FamilyTest, ADirectorWithoutItsViewConvertsByTheWindowSize) {
    // Taken away by a script, the view leaves the window size for the
    // conversions between UI and GL points.
    const Size win = director->getWinSize();
    GLView* view = director->getOpenGLView();
    view->retain();
    director->setOpenGLView(nullptr);
    const Vec2 gl = director->convertToGL(Vec2(0, 0));
    const Vec2 ui = director->convertToUI(gl);
    director->setOpenGLView(view);
    view->release();
    EXPECT_NEAR(gl.y, win.height, 1e-3);
    EXPECT_NEAR(ui.x, 0, 1e-3);
    EXPECT_NEAR(ui.y, 0, 1e-3);
}

// A node class no binding registers, and one whose exact class is a
// registered one (a scene) standing in for a registered subclass.
class UnboundNode : public Node {
public:
    static UnboundNode* create() {
        auto* n = new UnboundNode();
        n->init();
        n->autorelease();
        return n;
    }
};

TEST_F(FamilyTest, PushesFollowTheExactRegisteredClass) {
    Node* parent = Node::create();
    parent->addChild(UnboundNode::create(), 0, 1);
    parent->addChild(Scene::create(), 0, 2);
    parent->addChild(Node::create(), 0, 3);
    object_to_luaval(L, "cc.Node", parent);
    lua_setglobal(L, "parent");
    EXPECT_EQ(eval("", "tolua.type(parent:getChildByTag(1))"), "cc.Node");
    EXPECT_EQ(eval("", "tolua.type(parent:getChildByTag(2))"), "cc.Scene");
    // Only children whose exact class is registered, numbered without gaps.
    EXPECT_EQ(eval("local c = parent:getChildren()", "#c .. tolua.type(c[1]) .. c[2]:getTag() .. tostring(c[3])"),
              "2cc.Scene3nil");
    EXPECT_EQ(eval("", "parent:getChildrenCount()"), "3");
}

TEST_F(FamilyTest, ObjectArraysTakeOnlyObjectsOfTheirClass) {
    run(kObjects);
    auto convert = [&](const char* table, Vector<Node*>* out) {
        luaL_dostring(L, (std::string("return ") + table).c_str());
        bool ok = bindings::toObjectVector(L, lua_gettop(L), out, "cc.Node");
        lua_settop(L, 0);
        return ok;
    };
    Vector<Node*> nodes;
    EXPECT_TRUE(convert("{node, 5, scene, 'x'}", &nodes));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.at(1)->getReferenceCount(), 2u);  // the pool's and the vector's
    Vector<Node*> mixed;
    EXPECT_FALSE(convert("{node, touch}", &mixed));
    EXPECT_TRUE(mixed.empty() || mixed.size() == 1u);
    Vector<Node*> none;
    EXPECT_FALSE(convert("5", &none));
}

TEST_F(FamilyTest, RegistrationRecordsBothTypeMapsAndMayRepeat) {
    const char* const classes[][3] = {
        {"N5cairn3RefE", "Ref", "cc.Ref"},
        {"N5cairn7ConsoleE", "Console", "cc.Console"},
        {"N5cairn9Texture2DE", "Texture2D", "cc.Texture2D"},
        {"N5cairn5TouchE", "Touch", "cc.Touch"},
        {"N5cairn5EventE", "Event", "cc.Event"},
        {"N5cairn10EventTouchE", "EventTouch", "cc.EventTouch"},
        {"N5cairn13EventKeyboardE", "EventKeyboard", "cc.EventKeyboard"},
        {"N5cairn9ComponentE", "Component", "cc.Component"},
        {"N5cairn4NodeE", "Node", "cc.Node"},
        {"N5cairn5SceneE", "Scene", "cc.Scene"},
        {"N5cairn6GLViewE", "GLView", "cc.GLView"},
        {"N5cairn8DirectorE", "Director", "cc.Director"},
    };
    auto check = [&] {
        for (const auto& c : classes) {
            EXPECT_EQ(g_luaType[c[0]], c[2]);
            EXPECT_EQ(g_typeCast[c[1]], c[2]);
        }
    };
    check();
    run("node = cc.Node:create(); node:setTag(4)");
    // Opening the module again overwrites the entries with the same values;
    // existing objects keep working.
    register_all_cairn(L);
    check();
    EXPECT_EQ(eval("", "node:getTag() .. tolua.type(cc.Scene:create())"), "4cc.Scene");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
