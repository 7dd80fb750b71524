// The explicit call of the ease interface on a transition,
// cc.TransitionEaseScene.easeActionWithAction(t, action). No Lua class
// derives from "cc.TransitionEaseScene", and the interface is a second base
// of the easing transitions, so the userdata's pointer (the object's Ref) is
// not the interface's address: the interface is found from the Ref, and a
// transition (or any object) that does not ease is refused.
#include "actions/ActionInterval.h"
#include "director/TransitionScene.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

int lua_cairn_TransitionEaseScene_easeActionWithAction(lua_State* L) {
    static const char* const kWrapper = "lua_cairn_TransitionEaseScene_easeActionWithAction";
    static const cairn::bindings::ClassSlot& refSlot = cairn::bindings::classSlot("cc.Ref");
    static const cairn::bindings::ClassSlot& actionSlot = cairn::bindings::classSlot("cc.ActionInterval");
    auto* ref = static_cast<cairn::Ref*>(cairn::bindings::checkedSelf(L, refSlot, kWrapper, false));
    auto* ease = dynamic_cast<cairn::TransitionEaseScene*>(ref);
    if (!ease) {
        return luaL_error(L, "invalid 'self' in function '%s': expected an easing transition, got %s", kWrapper,
                          tolua_typename(L, 1));
    }
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        cairn::ActionInterval* action = nullptr;
        if (!cairn::bindings::toObject(L, 2, actionSlot, &action, true))
            return cairn::bindings::invalidArguments(L, kWrapper);
        cairn::bindings::pushObject(L, "cc.ActionInterval", ease->easeActionWithAction(action));
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                       "cc.TransitionEaseScene:easeActionWithAction", argc, 1);
}
