// One userdata per engine object, cut loose when the object dies.
#include "LuaTestSupport.h"

namespace cairn {
namespace luatest {
namespace {

// Helpers to push an object under a chosen class name and to look into the registry tables that
// tie objects, userdata and class names together.
class LuaIdentityTest : public LuaEngineTest {
protected:
    // Uses the object's _ID as its reference id; the push writes that id into _luaID, which later
    // marks the object as known to Lua.
    void pushAs(Ref* object, const char* type) {
        toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
    }
    // Tells whether the registry still maps this id to an object. The lookup leaves two values,
    // the mapping table and the entry, and both are popped, so the stack ends as it began.
    bool recorded(int refid) {
        lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, -1, refid);
        const bool found = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return found;
    }
    // The registry maps a metatable to its class name, so the metatable serves as the key. The
    // value must have a metatable, since lua_getmetatable pushes nothing without one.
    std::string metatableName(int index) {
        lua_getmetatable(L, index);
        lua_rawget(L, LUA_REGISTRYINDEX);
        std::string t = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return t;
    }
};

TEST_F(LuaIdentityTest, SameObjectSameUserdataAndMostDerivedClassWins) {
    // An unregistered run-time class keeps the names it is pushed under.
    auto* object = new TestOther();
    object->autorelease();
    pushAs(object, "cc.Node");
    pushAs(object, "cc.Sprite");
    // The second push, under a more derived class, hands back the same userdata and only raises
    // its metatable to cc.Sprite.
    ASSERT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(metatableName(-1), "cc.Sprite");
    EXPECT_EQ(object->_luaID, static_cast<int>(object->_ID));
    // A push under the base class does not downgrade the metatable.
    pushAs(object, "cc.Node");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(metatableName(-1), "cc.Sprite");

    // A registered run-time class decides the Lua class, whatever the
    // caller names.
    TestSprite* sprite = TestSprite::create();
    pushAs(sprite, "cc.Ref");
    EXPECT_EQ(metatableName(-1), "cc.Sprite");
    EXPECT_STREQ(getLuaTypeName(sprite, "cc.Ref"), "cc.Sprite");
    EXPECT_EQ(getLuaTypeName(nullptr, "cc.Ref"), nullptr);

    // Without a place to store the Lua id the push fails with -1, yet still leaves a nil.
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, 1, nullptr, sprite, "cc.Node"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(LuaIdentityTest, PushUnderAnUnregisteredTypeGivesNil) {
    auto* object = new TestOther();
    object->autorelease();
    const int top = lua_gettop(L);
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object,
                                             "cc.NoSuchClass"),
              -1);
    // Even a failed push adds exactly one value, so code that counts its results stays right.
    EXPECT_EQ(lua_gettop(L), top + 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(object->_luaID, 0) << "nothing is recorded for an object Lua never saw";
}

TEST_F(LuaIdentityTest, FieldsSurviveGarbageCollectionWhileTheObjectLives) {
    TestNode* node = TestNode::create();
    // The extra reference keeps the node alive through both collections, whatever the pool does.
    node->retain();
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "n");
    // Collects twice because Lua finalizes a userdata in one cycle and frees it in the next. The
    // score can only survive if something besides the global n holds the userdata or its fields.
    run("n.score = 42; n = nil; collectgarbage('collect'); collectgarbage('collect')");
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "n");
    run("result = n.score");
    EXPECT_EQ(globalNumber("result"), 42);
    node->release();
}

TEST_F(LuaIdentityTest, DeathEmptiesTheUserdataAndDropsItsFields) {
    auto* node = new TestNode();
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "n");
    run("n.score = 42; tagBefore = n:getTag()");
    EXPECT_EQ(globalNumber("tagBefore"), 7);
    // The id is read now because the node is gone after the release.
    int refid = node->_luaID;
    node->release();  // dies: the engine empties its userdata

    // Reading a field of a dead object quietly gives nil, while a method call raises an error,
    // which pcall catches.
    run("scoreAfter = n.score; ok, err = pcall(function() return n:getTag() end)");
    EXPECT_EQ(globalString("scoreAfter"), "<nil>");
    lua_getglobal(L, "ok");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_NE(globalString("err").find("invalid 'cobj'"), std::string::npos);
    lua_getglobal(L, "n");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    lua_pop(L, 1);
    EXPECT_FALSE(recorded(refid));
}

// Lives in one fixed block, so that the next one made has the address of
// the last one, dead.
class IdentityTestSameAddressNode : public TestNode {
public:
    // Hands out the same 256 bytes for each object, so only one may live at a time.
    static void* operator new(std::size_t size) {
        EXPECT_LE(size, sizeof(s_block));
        return s_block;
    }
    // Frees nothing; the destructor has still run, which is what cuts the userdata loose.
    static void operator delete(void*) {}

private:
    alignas(std::max_align_t) static inline unsigned char s_block[256];
};

TEST_F(LuaIdentityTest, ANewObjectAtADeadOnesAddressGetsAUserdataOfItsOwn) {
    auto* first = new IdentityTestSameAddressNode();
    _stack->pushObject(first, "cc.Node");
    lua_setglobal(L, "first");
    run("first.score = 1");
    first->release();

    auto* second = new IdentityTestSameAddressNode();
    second->tag = 9;
    // Only the address of the dead object is used. Without this match the test would prove nothing
    // about reused memory.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    _stack->pushObject(second, "cc.Node");
    lua_setglobal(L, "second");
    // A lookup by address alone would give the new node the old userdata, and with it the score of
    // 1.
    run("same = rawequal(first, second); tag = second:getTag(); score = second.score");
    lua_getglobal(L, "same");
    EXPECT_FALSE(lua_toboolean(L, -1)) << "the dead object's emptied userdata was handed out again";
    lua_pop(L, 1);
    EXPECT_EQ(globalNumber("tag"), 9);
    EXPECT_EQ(globalString("score"), "<nil>") << "no field of the dead object shows through";
    second->release();
}

TEST_F(LuaIdentityTest, ObjectOutlivingAnEngineIsTrackedByTheNextOne) {
    auto* node = new TestNode();
    _stack->pushObject(node, "cc.Node");
    lua_settop(L, 0);

    // The app restarts its scripts with a fresh engine while the object lives.
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    // The fixture's pointers all belong to the old engine and are renewed together, because
    // helpers and TearDown use them. The classes are registered again, as a new state knows none.
    _engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(_engine);
    _stack = _engine->getLuaStack();
    L = _stack->getLuaState();
    registerTestClasses(L);

    // The node still carries the _luaID from the old state; that must not keep the new state from
    // recording it.
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "n");
    node->release();
    lua_getglobal(L, "n");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr) << "the new state's userdata is emptied too";
    lua_settop(L, 0);
}

TEST_F(LuaIdentityTest, RemovalResultCodes) {
    // Id 0 stands for an object never pushed and gives -1; an id that is not recorded gives -2.
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, 0), -1);
    // Never pushed.
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, 999999), -2);

    auto* object = new TestOther();
    _stack->pushObject(object, "cc.Node");
    lua_settop(L, 0);
    int refid = object->_luaID;
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, refid), 0);
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, refid), -2) << "a second removal finds nothing";
    object->release();
}

TEST_F(LuaIdentityTest, FunctionIdsAreFreshAndRemovable) {
    run("f = function() return 1 end");
    lua_getglobal(L, "f");
    int a = toluafix_ref_function(L, -1, 0);
    int b = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    EXPECT_GT(a, 0);
    // The same function referenced twice gets two ids, so each holder can drop its own.
    EXPECT_EQ(b, a + 1);

    lua_newtable(L);
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 0);
    lua_settop(L, 0);

    // Removing a must leave b working, though both stand for one function.
    toluafix_remove_function_by_refid(L, a);
    toluafix_get_function_by_refid(L, a);
    EXPECT_TRUE(lua_isnil(L, -1));
    toluafix_get_function_by_refid(L, b);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);

    tolua_Error err;
    lua_pushnumber(L, 1);
    EXPECT_EQ(toluafix_isfunction(L, 1, "LUA_FUNCTION", 0, &err), 0);
    EXPECT_STREQ(err.type, "[not function]");
    // Index 5 lies beyond the top of the stack and is refused like a value of the wrong type.
    EXPECT_EQ(toluafix_isfunction(L, 5, "LUA_FUNCTION", 0, &err), 0);
    lua_settop(L, 0);
}

// One handler is tied to the node by type and the other as a custom handler; the node's death must
// free both ids.
TEST_F(LuaIdentityTest, DeathReleasesEveryHandlerOfTheObject) {
    auto* node = new TestNode();
    int h1 = handlerFor("function() end");
    int h2 = handlerFor("function() end");
    ScriptHandlerMgr::getInstance()->addObjectHandler(node, h1, ScriptHandlerMgr::HandlerType::NODE);
    ScriptHandlerMgr::getInstance()->addCustomHandler(node, h2);
    _stack->pushObject(node, "cc.Node");
    lua_settop(L, 0);
    node->release();
    EXPECT_FALSE(_stack->pushFunctionByHandler(h1));
    EXPECT_FALSE(_stack->pushFunctionByHandler(h2));
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
