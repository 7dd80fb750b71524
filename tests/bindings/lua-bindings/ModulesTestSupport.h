#pragma once
// The bindings fixtures with every module open that the shell opens at
// launch, for scenario files that reach several of them. Two Lua globals
// point into the source tree, each ending in "/": `fixtures` (tests/fixtures)
// and `demo` (the demo bundle), since a scenario file cannot find them from
// its own chunk name or the working directory.
#include <string>

#include "BindingsTestSupport.h"
#include "GLBindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace bindingstest {

template <class Base>
class WithAllModules : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        lua_module_register(this->L);
        register_extra_lua_extensions(this->L);
        const std::string source = CAIRN_SOURCE_DIR;
        lua_pushstring(this->L, (source + "/tests/fixtures/").c_str());
        lua_setglobal(this->L, "fixtures");
        lua_pushstring(this->L, (source + "/examples/demo/").c_str());
        lua_setglobal(this->L, "demo");
    }
};

// On the null GL table: for scripts whose objects need no GL of their own.
using ModulesTest = WithAllModules<BindingsTest>;
// On a real headless context: textures, models, render targets and frames
// that draw them.
using GLModulesTest = WithAllModules<GLBindingsTest>;

}  // namespace bindingstest
}  // namespace cairn
