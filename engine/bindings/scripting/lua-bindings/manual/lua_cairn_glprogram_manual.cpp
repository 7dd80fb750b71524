// Hand-written bodies that the shader-program tables name: uniform arrays
// from flat Lua tables, uniform and attribute descriptions, the program's GL
// name, program creation from two files and vertex-attribute pointers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "base/MathBase.h"

namespace {

using cairn::GLProgram;
using cairn::GLProgramState;

GLProgram* glprogramManualSelf(lua_State* L, const char* wrapper) {
    return cairn::bindings::self<GLProgram>(L, "cc.GLProgram", wrapper);
}

// A number truncated toward zero into GLint; values beyond its range stop
// at its ends, and NaN reads as 0, so no value is undefined behaviour.
GLint glprogramManualTruncInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<GLint>::max())) return std::numeric_limits<GLint>::max();
    if (v <= static_cast<double>(std::numeric_limits<GLint>::min())) return std::numeric_limits<GLint>::min();
    return cairn::saturatingCast<GLint>(std::trunc(v));
}

// The uniform-array setters of GLProgram that take a pointer and a count.
template <class V>
using GlprogramManualSetter = void (GLProgram::*)(GLint, const V*, GLsizei);

// Location, flat value table and count (of matrices or vectors, each of
// `width` values). Elements beyond the table read as 0.
template <class V>
int glprogramManualArraySetter(lua_State* L, const char* method, int width, GlprogramManualSetter<V> setter) {
    const std::string wrapper = std::string("lua_cairn_GLProgram_") + method;
    GLProgram* cobj = glprogramManualSelf(L, wrapper.c_str());
    int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        const std::string name = std::string("cc.GLProgram:") + method;
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name.c_str(), argc, 3);
    }
    int location = 0;
    unsigned int count = 0;
    if (!luaval_to_int32(L, 2, &location, "cc.GLProgram") || !luaval_to_uint32(L, 4, &count, "cc.GLProgram"))
        return luaL_error(L, "Parse params error in the lua_cairn_GLProgram_%s", method);
    const bool isFloat = std::is_same<V, GLfloat>::value;
    // GL takes the count as a signed size; a count it cannot express, or a
    // buffer larger than memory, is refused like a failed allocation.
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(width);
    // Owned by the frame: reading a field may raise (a table's __index), and
    // the error unwinds through here.
    std::unique_ptr<V[]> values;
    if (count <= static_cast<unsigned int>(std::numeric_limits<GLsizei>::max()) &&
        total <= std::numeric_limits<size_t>::max() / sizeof(V))
        values.reset(new (std::nothrow) V[total > 0 ? total : 1]);
    if (!values)
        return luaL_error(L,
                          isFloat ? "Allocate matrixArry in the lua_cairn_GLProgram_%s failed!"
                                  : "Allocate intArray in the lua_cairn_GLProgram_%s failed!",
                          method);
    for (size_t k = 0; k < total; ++k) {
        double v = tolua_tofieldnumber(L, 3, static_cast<int>(k + 1), 0);
        if constexpr (std::is_same<V, GLfloat>::value)
            values[k] = static_cast<GLfloat>(v);
        else
            values[k] = glprogramManualTruncInt(v);
    }
    (cobj->*setter)(location, values.get(), static_cast<GLsizei>(count));
    lua_settop(L, 1);
    return 1;
}

void glprogramManualPushUniform(lua_State* L, const cairn::Uniform& u) {
    lua_newtable(L);
    lua_pushstring(L, "location");
    lua_pushnumber(L, u.location);
    lua_rawset(L, -3);
    lua_pushstring(L, "size");
    lua_pushnumber(L, u.size);
    lua_rawset(L, -3);
    lua_pushstring(L, "type");
    lua_pushnumber(L, u.type);
    lua_rawset(L, -3);
    lua_pushstring(L, "name");
    lua_pushlstring(L, u.name.data(), u.name.size());
    lua_rawset(L, -3);
}

void glprogramManualPushAttrib(lua_State* L, const cairn::VertexAttrib& a) {
    lua_newtable(L);
    lua_pushstring(L, "index");
    lua_pushnumber(L, a.index);
    lua_rawset(L, -3);
    lua_pushstring(L, "size");
    lua_pushnumber(L, a.size);
    lua_rawset(L, -3);
    lua_pushstring(L, "type");
    lua_pushnumber(L, a.type);
    lua_rawset(L, -3);
    lua_pushstring(L, "name");
    lua_pushlstring(L, a.name.data(), a.name.size());
    lua_rawset(L, -3);
}

std::string glprogramManualStringArg(lua_State* L, int lo) {
    if (lua_type(L, lo) != LUA_TSTRING) return std::string();
    size_t len = 0;
    const char* s = lua_tolstring(L, lo, &len);
    return std::string(s, len);
}

}  // namespace

// cc.GLProgram:create(vertexFile, fragmentFile): the program is handed back
// whether or not its stages compiled; scripts look at the shader logs.
int lua_cairn_GLProgram_create(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Bare, "cc.GLProgram:create", argc, 2);
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return 0;
    program->autorelease();
    program->initWithFilenames(glprogramManualStringArg(L, 2), glprogramManualStringArg(L, 3));
    cairn::bindings::pushObject(L, "cc.GLProgram", program);
    return 1;
}

int lua_cairn_GLProgram_getProgram(lua_State* L) {
    GLProgram* cobj = glprogramManualSelf(L, "lua_cairn_GLProgram_getProgram");
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.GLProgram:getProgram", argc, 0);
    lua_pushnumber(L, cobj->getProgram());
    return 1;
}

// With n numbers after the location (1 to 4), the n-float setter.
int lua_cairn_GLProgram_setUniformLocationF32(lua_State* L) {
    GLProgram* cobj = glprogramManualSelf(L, "lua_cairn_GLProgram_setUniformLocationF32");
    int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 5)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Leading, "cc.GLProgram:setUniformLocationF32",
                                           argc, 2);
    GLint location = glprogramManualTruncInt(tolua_tonumber(L, 2, 0));
    GLfloat f[4];
    for (int i = 0; i < argc - 1; ++i) f[i] = static_cast<GLfloat>(tolua_tonumber(L, 3 + i, 0));
    switch (argc - 1) {
        case 1:
            cobj->setUniformLocationWith1f(location, f[0]);
            break;
        case 2:
            cobj->setUniformLocationWith2f(location, f[0], f[1]);
            break;
        case 3:
            cobj->setUniformLocationWith3f(location, f[0], f[1], f[2]);
            break;
        default:
            cobj->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
            break;
    }
    return 0;
}

int lua_cairn_GLProgram_getUniform(lua_State* L) {
    GLProgram* cobj = glprogramManualSelf(L, "lua_cairn_GLProgram_getUniform");
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.GLProgram:getUniform:getUniform",
                                           argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name, "cc.GLProgram:getUniform")) return 0;
    cairn::Uniform* u = cobj->getUniform(name);
    if (!u) {
        lua_pushnil(L);
        return 1;
    }
    glprogramManualPushUniform(L, *u);
    return 1;
}

int lua_cairn_GLProgram_getVertexAttrib(lua_State* L) {
    GLProgram* cobj = glprogramManualSelf(L, "lua_cairn_GLProgram_getVertexAttrib");
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.GLProgram:getVertexAttrib", argc,
                                           1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name, "cc.GLProgram:getVertexAttrib")) return 0;
    cairn::VertexAttrib* a = cobj->getVertexAttrib(name);
    if (!a) {
        lua_pushnil(L);
        return 1;
    }
    glprogramManualPushAttrib(L, *a);
    return 1;
}

int lua_cairn_GLProgram_setUniformLocationWithMatrix2fv(lua_State* L) {
    return glprogramManualArraySetter<GLfloat>(L, "setUniformLocationWithMatrix2fv", 4,
                                               &GLProgram::setUniformLocationWithMatrix2fv);
}
int lua_cairn_GLProgram_setUniformLocationWithMatrix3fv(lua_State* L) {
    return glprogramManualArraySetter<GLfloat>(L, "setUniformLocationWithMatrix3fv", 9,
                                               &GLProgram::setUniformLocationWithMatrix3fv);
}
int lua_cairn_GLProgram_setUniformLocationWithMatrix4fv(lua_State* L) {
    return glprogramManualArraySetter<GLfloat>(L, "setUniformLocationWithMatrix4fv", 16,
                                               &GLProgram::setUniformLocationWithMatrix4fv);
}
int lua_cairn_GLProgram_setUniformLocationWith2iv(lua_State* L) {
    return glprogramManualArraySetter<GLint>(L, "setUniformLocationWith2iv", 2, &GLProgram::setUniformLocationWith2iv);
}
int lua_cairn_GLProgram_setUniformLocationWith3iv(lua_State* L) {
    return glprogramManualArraySetter<GLint>(L, "setUniformLocationWith3iv", 3, &GLProgram::setUniformLocationWith3iv);
}
int lua_cairn_GLProgram_setUniformLocationWith4iv(lua_State* L) {
    return glprogramManualArraySetter<GLint>(L, "setUniformLocationWith4iv", 4, &GLProgram::setUniformLocationWith4iv);
}

// (name, size, type, normalized, stride, offset): the offset is what GL
// takes as its pointer argument (an offset into the bound vertex buffer).
int lua_cairn_GLProgramState_setVertexAttribPointer(lua_State* L) {
    GLProgramState* cobj = cairn::bindings::self<GLProgramState>(L, "cc.GLProgramState",
                                                                 "lua_cairn_GLProgramState_setVertexAttribPointer");
    int argc = lua_gettop(L) - 1;
    if (argc != 6)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "cc.GLProgramState:setVertexAttribPointer", argc, 6);
    const char* fn = "cc.GLProgramState:setVertexAttribPointer";
    std::string name;
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
    long offset = 0;
    bool ok = luaval_to_std_string(L, 2, &name, fn);
    ok &= luaval_to_int32(L, 3, &size, fn);
    ok &= luaval_to_uint32(L, 4, &type, fn);
    ok &= luaval_to_boolean(L, 5, &normalized, fn);
    ok &= luaval_to_int32(L, 6, &stride, fn);
    ok &= luaval_to_long(L, 7, &offset, fn);
    if (!ok) return 0;
    cobj->setVertexAttribPointer(name, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                                 reinterpret_cast<GLvoid*>(static_cast<intptr_t>(offset)));
    lua_settop(L, 1);
    return 1;
}
