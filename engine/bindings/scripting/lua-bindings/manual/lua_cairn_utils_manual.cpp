// cc.utils (screen capture, child search) and the global matrix and vector
// helpers. Values travel as tables: matrices as arrays of 16 numbers,
// vectors and quaternions with named fields. Arguments that do not convert
// give no result, never an error.
#include <string>
#include <vector>

#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "scene2d/Node.h"
#include "scene2d/SceneUtils.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace lua_cairn_utils_manual {

// The handler is used exactly once, after the frame has been drawn.
int captureScreen(lua_State* L) {
    int handler = toluafix_ref_function(L, 2, 0);
    std::string file = manual::toString(L, 3);
    utils::captureScreen(
        [handler](bool succeed, const std::string& path) {
            LuaEngine* engine = manual::currentLuaEngine();
            if (!engine) return;
            LuaStack* stack = engine->getLuaStack();
            lua_State* state = stack->getLuaState();
            tolua_pushboolean(state, succeed);
            tolua_pushstring(state, path.c_str());
            stack->executeFunctionByHandler(handler, 2);
            engine->removeScriptHandler(handler);
        },
        file);
    return 0;
}

// The node argument is read as a node only when it is one: any other
// userdata would be walked as a tree of children.
bool nodeArgument(lua_State* L, int index, const char* function, Node** node) {
    *node = nullptr;
    if (lua_isnoneornil(L, index)) return true;
    if (!lua_isuserdata(L, index) || !luaval_is_usertype(L, index, "cc.Node", 0)) {
        luaL_error(L, "%s: argument #%d is not a cc.Node", function, index);
        return false;
    }
    *node = static_cast<Node*>(tolua_tousertype(L, index, nullptr));
    return true;
}

// A missing node has no children to find.
int findChildren(lua_State* L) {
    Node* node = nullptr;
    if (!nodeArgument(L, 2, "cc.utils:findChildren", &node)) return 0;
    std::string name = manual::toString(L, 3);
    std::vector<Node*> found;
    if (node) found = utils::findChildren(*node, name);
    lua_newtable(L);
    int index = 1;
    for (Node* child : found) {
        if (!child) continue;
        lua_pushnumber(L, index++);
        bindings::pushObject(L, "cc.Node", child);
        lua_rawset(L, -3);
    }
    return 1;
}

int findChild(lua_State* L) {
    Node* node = nullptr;
    if (!nodeArgument(L, 1, "cc.utils.findChild", &node)) return 0;
    bindings::pushObject(L, "cc.Node", utils::findChild(node, manual::toString(L, 2)));
    return 1;
}

int mat4GetInversed(lua_State* L) {
    Mat4 m;
    if (!luaval_to_mat4(L, 1, &m)) return 0;
    mat4_to_luaval(L, m.getInversed());
    return 1;
}

int mat4TransformVector(lua_State* L) {
    int argc = lua_gettop(L);
    Mat4 m;
    if (argc == 2 || argc == 3) {
        Vec4 v;
        if (!luaval_to_mat4(L, 1, &m) || !luaval_to_vec4(L, 2, &v)) return 0;
        Vec4 out;
        m.transformVector(v, &out);
        vec4_to_luaval(L, out);
        return 1;
    }
    if (argc == 5 || argc == 6) {
        double c[4];
        if (!luaval_to_mat4(L, 1, &m)) return 0;
        for (int i = 0; i < 4; ++i)
            if (!luaval_to_number(L, 2 + i, &c[i])) return 0;
        Vec3 out;
        m.transformVector(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                          static_cast<float>(c[3]), &out);
        vec3_to_luaval(L, out);
        return 1;
    }
    return 0;
}

// Arguments 2-4 request scale, rotation and translation unless nil (a
// missing argument requests its part and then fails to convert).
int mat4Decompose(lua_State* L) {
    Mat4 m;
    if (!luaval_to_mat4(L, 1, &m)) return 0;
    Vec3 scale, translation;
    Quaternion rotation;
    bool wantScale = !(lua_gettop(L) >= 2 && lua_isnil(L, 2));
    bool wantRotation = !(lua_gettop(L) >= 3 && lua_isnil(L, 3));
    bool wantTranslation = !(lua_gettop(L) >= 4 && lua_isnil(L, 4));
    if (wantScale && !luaval_to_vec3(L, 2, &scale)) return 0;
    if (wantRotation && !luaval_to_quaternion(L, 3, &rotation)) return 0;
    if (wantTranslation && !luaval_to_vec3(L, 4, &translation)) return 0;
    if (!wantScale && !wantRotation && !wantTranslation) return 0;
    m.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                wantTranslation ? &translation : nullptr);
    lua_newtable(L);
    lua_pushstring(L, "scale");
    if (wantScale)
        vec3_to_luaval(L, scale);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pushstring(L, "rotation");
    if (wantRotation)
        quaternion_to_luaval(L, rotation);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pushstring(L, "translation");
    if (wantTranslation)
        vec3_to_luaval(L, translation);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    return 1;
}

int mat4Multiply(lua_State* L) {
    Mat4 a, b;
    if (!luaval_to_mat4(L, 1, &a) || !luaval_to_mat4(L, 2, &b)) return 0;
    Mat4 out;
    Mat4::multiply(a, b, &out);
    mat4_to_luaval(L, out);
    return 1;
}

int mat4Translate(lua_State* L) {
    Mat4 m;
    Vec3 t;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &m) || !luaval_to_vec3(L, 2, &t)) return 0;
    m.translate(t);
    mat4_to_luaval(L, m);
    return 1;
}

int mat4CreateRotationZ(lua_State* L) {
    Mat4 m;
    double angle = 0;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &m) || !luaval_to_number(L, 2, &angle)) return 0;
    Mat4 out;
    Mat4::createRotationZ(static_cast<float>(angle), &out);
    mat4_to_luaval(L, out);
    return 1;
}

int mat4SetIdentity(lua_State* L) {
    Mat4 m;
    if (lua_gettop(L) != 1 || !luaval_to_mat4(L, 1, &m)) return 0;
    mat4_to_luaval(L, Mat4::IDENTITY);
    return 1;
}

int mat4CreateTranslation(lua_State* L) {
    Mat4 out;
    int argc = lua_gettop(L);
    if (argc == 1) {
        Vec3 t;
        if (!luaval_to_vec3(L, 1, &t)) return 0;
        Mat4::createTranslation(t, &out);
    } else if (argc == 3) {
        double c[3];
        for (int i = 0; i < 3; ++i)
            if (!luaval_to_number(L, 1 + i, &c[i])) return 0;
        Mat4::createTranslation(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), &out);
    } else {
        return 0;
    }
    mat4_to_luaval(L, out);
    return 1;
}

int mat4CreateRotation(lua_State* L) {
    Mat4 out;
    int argc = lua_gettop(L);
    if (argc == 2) {
        Vec3 axis;
        double angle = 0;
        if (!luaval_to_vec3(L, 1, &axis) || !luaval_to_number(L, 2, &angle)) return 0;
        Mat4::createRotation(axis, static_cast<float>(angle), &out);
    } else if (argc == 1) {
        Quaternion q;
        if (!luaval_to_quaternion(L, 1, &q)) return 0;
        Mat4::createRotation(q, &out);
    } else {
        return 0;
    }
    mat4_to_luaval(L, out);
    return 1;
}

int vec3Cross(lua_State* L) {
    int argc = lua_gettop(L);
    Vec3 a, b, c;
    if (argc != 2 && argc != 3) return 0;
    if (!luaval_to_vec3(L, 1, &a) || !luaval_to_vec3(L, 2, &b)) return 0;
    if (argc == 3 && !luaval_to_vec3(L, 3, &c)) return 0;
    Vec3 out;
    Vec3::cross(a, b, &out);
    vec3_to_luaval(L, out);
    return 1;
}

}  // namespace lua_cairn_utils_manual
}  // namespace cairn

int register_all_cairn_module_manual(lua_State* L) {
    if (!L) return 0;
    namespace u = cairn::lua_cairn_utils_manual;
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tolua_function(L, "captureScreen", u::captureScreen);
    tolua_function(L, "findChildren", u::findChildren);
    tolua_function(L, "findChild", u::findChild);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

int register_all_cairn_math_manual(lua_State* L) {
    if (!L) return 0;
    namespace u = cairn::lua_cairn_utils_manual;
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_function(L, "mat4_getInversed", u::mat4GetInversed);
    tolua_function(L, "mat4_transformVector", u::mat4TransformVector);
    tolua_function(L, "mat4_decompose", u::mat4Decompose);
    tolua_function(L, "mat4_multiply", u::mat4Multiply);
    tolua_function(L, "mat4_translate", u::mat4Translate);
    tolua_function(L, "mat4_createRotationZ", u::mat4CreateRotationZ);
    tolua_function(L, "mat4_setIdentity", u::mat4SetIdentity);
    tolua_function(L, "mat4_createTranslation", u::mat4CreateTranslation);
    tolua_function(L, "mat4_createRotation", u::mat4CreateRotation);
    tolua_function(L, "vec3_cross", u::vec3Cross);
    tolua_endmodule(L);
    return 0;
}
