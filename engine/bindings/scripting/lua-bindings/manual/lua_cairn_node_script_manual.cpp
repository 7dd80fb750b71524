// Node functions that take Lua handlers or return several values, and the
// Scheduler's script timers.
#include "core/Scheduler.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaDirectCalls.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

using cairn::Node;
using cairn::ScriptHandlerMgr;
namespace manual = cairn::manual;

// Files the function under the pair of node and HandlerType::NODE. The count is checked before the
// function is referenced, so a call with the wrong number of arguments leaves no reference behind.
int lua_cairn_Node_registerScriptHandler(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Node:registerScriptHandler", argc,
                                           1);
    auto* node = cairn::bindings::self<Node>(L, "cc.Node", "lua_cairn_Node_registerScriptHandler");
    int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, ScriptHandlerMgr::HandlerType::NODE);
    return 0;
}

// Needs no function argument, because the handler is found by the same node and HandlerType::NODE
// that registerScriptHandler filed it under.
int lua_cairn_Node_unregisterScriptHandler(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Node:unregisterScriptHandler",
                                           argc, 0);
    auto* node = cairn::bindings::self<Node>(L, "cc.Node", "lua_cairn_Node_unregisterScriptHandler");
    ScriptHandlerMgr::getInstance()->removeObjectHandler(node, ScriptHandlerMgr::HandlerType::NODE);
    return 0;
}

int lua_cairn_Node_scheduleUpdateWithPriorityLua(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain,
                                           "cc.Node:scheduleUpdateWithPriorityLua", argc, 2);
    auto* node = cairn::bindings::self<Node>(L, "cc.Node", "lua_cairn_Node_scheduleUpdateWithPriorityLua");
    int priority = 0;
    // The priority, though the second argument, is read first: if it is no valid number, the call
    // ends before the function is referenced, and no reference is left without an owner.
    if (!luaval_to_int32(L, 3, &priority, "cc.Node:scheduleUpdateWithPriorityLua")) return 0;
    // The handler belongs to the node from here on.
    node->scheduleUpdateWithPriorityLua(toluafix_ref_function(L, 2, 0), priority);
    return 0;
}

int lua_cairn_Node_unscheduleUpdate(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Node:unscheduleUpdate", argc, 0);
    // Only the C++ call is made here; the handler given to scheduleUpdateWithPriorityLua is not
    // released by this function, since the node took it over there.
    cairn::bindings::self<Node>(L, "cc.Node", "lua_cairn_Node_unscheduleUpdate")->unscheduleUpdate();
    return 0;
}

// Two numbers, never a table, whatever the script passes (at most two).
int lua_cairn_Node_getPosition(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc > 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionIn, "cc.Node:getPosition", argc,
                                           0, "Node");
    // Called every frame for every moving object: the class is found once.
    static const cairn::bindings::ClassSlot& slot = cairn::bindings::classSlot("cc.Node");
    auto* node = cairn::bindings::self<Node>(L, slot, "lua_cairn_Node_getPosition");
    // The script's numbers only give x and y their starting values; what is returned is what they
    // hold after getPosition has written through both pointers. The values pass through float, so
    // a coordinate of 0.1 reaches Lua as about 0.1000000015.
    float x = argc >= 1 ? static_cast<float>(lua_tonumber(L, 2)) : 0.0f;
    float y = argc >= 2 ? static_cast<float>(lua_tonumber(L, 3)) : 0.0f;
    node->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

namespace {
// getPosition() on a node or a sprite, called through the FFI (FastPath in
// LuaBindingFamily.h): both numbers into `out`.
int nodeScriptGetPositionDirect(const void* block, double* out) {
    // This function gets no lua_State, so it cannot raise a Lua error itself. It reports failure
    // as 0, upon which the Lua wrapper calls the slow version with the same arguments; 1 promises
    // that both elements of `out` are filled.
    static const cairn::bindings::ClassSlot& slot = cairn::bindings::classSlot("cc.Node");
    auto* node = static_cast<Node*>(cairn::bindings::fastSelf(block, slot));
    if (!node) return 0;
    float x = 0.0f, y = 0.0f;
    node->getPosition(&x, &y);
    out[0] = x;
    out[1] = y;
    return 1;
}

// The Lua text builds the replacement for getPosition. It takes the direct path only for a call
// with the receiver alone, whose metatable is one of `receivers`; getPosition(5) or an object with
// another metatable goes to `slow`. Light userdata also have the type "userdata" and share one
// metatable, hence the comparison with that of `light`. `out` is one buffer for all calls, read
// right after f1 returns. The cast's signature is only a string, so it must be kept in step with
// nodeScriptGetPositionDirect by hand.
const cairn::bindings::FastPath kNodeScriptDirect[] = {
    {"cc.Node",
     "getPosition",
     lua_cairn_Node_getPosition,
     "cc.Node,cc.Sprite",
     "local ffi, slow, receivers, light, files, p1 = ...\n"
     "local type, select, getmetatable, rawget, rawequal = type, select, getmetatable, rawget, rawequal\n"
     "local f1 = ffi.cast(\"int (*)(void*, double*)\", p1)\n"
     "local out = ffi.new(\"double[2]\")\n"
     "local none = {}\n"
     "local m1, m2, m3, m4 = receivers[1] or none, receivers[2] or none, receivers[3] or none, receivers[4] or none\n"
     "local function receiver(self)\n"
     "    if type(self) ~= \"userdata\" then return false end\n"
     "    local mt = getmetatable(self)\n"
     "    return (rawequal(mt, m1) or rawequal(mt, m2) or rawequal(mt, m3) or rawequal(mt, m4))\n"
     "        and not rawequal(mt, getmetatable(light)) and rawget(files, \"__metatable\") == nil\n"
     "end\n"
     "return function(...)\n"
     "    local self = ...\n"
     "    if select(\"#\", ...) == 1 and receiver(self) and f1(self, out) ~= 0 then return out[0], out[1] end\n"
     "    return slow(...)\n"
     "end\n",
     {reinterpret_cast<const void*>(&nodeScriptGetPositionDirect)}},
};
}  // namespace

// The 1 is the number of entries in kNodeScriptDirect and has to grow with the table.
void recordNodeScriptDirectCalls() { cairn::bindings::recordFastPaths(kNodeScriptDirect, 1); }

// The handler lives for this call only.
int lua_cairn_Node_enumerateChildren(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "enumerateChildren", argc, 2);
    auto* node = cairn::bindings::self<Node>(L, "cc.Node", "lua_cairn_Node_enumerateChildren");
    std::string name = cairn::manual::toString(L, 2);
    int handler = toluafix_ref_function(L, 3, 0);
    // Without a current engine no child is visited, but the function still goes on to release the
    // handler and return the node.
    if (cairn::LuaEngine* engine = manual::currentLuaEngine()) {
        cairn::LuaStack* stack = engine->getLuaStack();
        node->enumerateChildren(name, [stack, handler](Node* child) {
            // The child is pushed first because executeFunctionByHandler is told to take one
            // argument from the stack. A nonzero result goes back to the enumeration as true.
            stack->pushObject(child, "cc.Node");
            return stack->executeFunctionByHandler(handler, 1) != 0;
        });
    }
    // Placed after the enumeration, because the callback uses the handler for each child, and
    // outside the engine test, so that the reference made above is dropped on both paths.
    manual::releaseHandler(handler);
    // Cutting the stack back to index 1 leaves the node itself as the result, so calls can be
    // chained.
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_Scheduler_scheduleScriptFunc(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Scheduler:scheduleScriptFunc",
                                           argc, 3);
    auto* scheduler =
        cairn::bindings::self<cairn::Scheduler>(L, "cc.Scheduler", "lua_cairn_Scheduler_scheduleScriptFunc");
    int handler = toluafix_ref_function(L, 2, 0);
    float interval = static_cast<float>(tolua_tonumber(L, 3, 0));
    // Lua's own truth rule applies: only nil and false mean running, so passing 0 starts the timer
    // paused.
    bool paused = tolua_toboolean(L, 4, 0) != 0;
    // The schedule entry owns the handler from here on.
    unsigned int id = scheduler->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused);
    // The script has to keep this id, since unscheduleScriptEntry finds the timer by it and not by
    // the function.
    tolua_pushnumber(L, static_cast<lua_Number>(id));
    return 1;
}

int lua_cairn_Scheduler_unscheduleScriptEntry(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Scheduler:unscheduleScriptEntry",
                                           argc, 1);
    auto* scheduler =
        cairn::bindings::self<cairn::Scheduler>(L, "cc.Scheduler", "lua_cairn_Scheduler_unscheduleScriptEntry");
    // Expects the id that scheduleScriptFunc returned; a value that is no number reads as 0. Lua
    // numbers are doubles, and a plain C++ cast of a negative or too large one to unsigned int is
    // undefined, so the conversion is left to toUnsigned.
    scheduler->unscheduleScriptEntry(manual::toUnsigned(tolua_tonumber(L, 2, 0)));
    return 0;
}
