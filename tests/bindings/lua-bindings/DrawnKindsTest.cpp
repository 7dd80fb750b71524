// Every node kind the bindings can make says where it draws, or why no cull
// can tell: a kind that says neither makes every list item holding it cost
// what is off screen, unnoticed. The walk is drawn_kinds.lua; C++ answers
// what each node's exact class declared (Node::declaredDrawnKind).
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

std::string className(const std::type_info& kind) {
    int status = 0;
    char* name = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : kind.name();
    std::free(name);
    return text;
}

// Appends {kind = <class>, why = <reason> | false | nil} for `node` and
// every node below it, in both its child lists, to the table on top; nil
// for why means the class said nothing.
void listKinds(lua_State* L, const Node* node, int depth) {
    if (!node || depth > 64) return;
    lua_newtable(L);
    lua_pushstring(L, className(typeid(*node)).c_str());
    lua_setfield(L, -2, "kind");
    const char* why = nullptr;
    if (Node::declaredDrawnKind(typeid(*node), &why)) {
        if (why)
            lua_pushstring(L, why);
        else
            lua_pushboolean(L, 0);
        lua_setfield(L, -2, "why");
    }
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    for (const Vector<Node*>* list : {&node->getChildren(), node->otherChildList()})
        if (list)
            for (const Node* child : *list) listKinds(L, child, depth + 1);
}

class DrawnKindsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
        run("fixtures = '" + std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/'");
        // drawnKinds(object): nil for what is not a node, else the list above.
        test::setLuaFunction(L, "drawnKinds", [](lua_State* S) {
            tolua_Error err;
            if (!tolua_isusertype(S, 1, "cc.Node", 0, &err)) return 0;
            const auto* node = static_cast<const Node*>(tolua_tousertype(S, 1, nullptr));
            if (!node) return 0;
            lua_newtable(S);
            listKinds(S, node, 0);
            return 1;
        });
    }
};

CAIRN_LUA_SCENARIOS(DrawnKindsTest, "lua-bindings/drawn_kinds.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
