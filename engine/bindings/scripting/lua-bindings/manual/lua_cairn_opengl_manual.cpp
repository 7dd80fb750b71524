// "cc.GLNode", the module "cc.DrawPrimitives" and the global table "gl"
// (its functions are in lua_cairn_gl_manual.cpp). The GL node's draw-handler
// functions are added afterwards by register_glnode_manual.
#include <memory>
#include <new>
#include <string>

#include "actions/ActionCatmullRom.h"
#include "renderer/GLProgram.h"
#include "scene2d/DrawingPrimitives.h"
#include "scripting/lua-bindings/manual/GLNode.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

// Gives Lua scripts a GL node class, a set of immediate drawing functions and the global table
// that glLuaRegisterFunctions fills. A wrapper checks the argument types first, then converts
// tables and numbers into engine values, and calls the engine once the conversions it tests have
// succeeded. A wrong type raises a Lua error through argumentError, while a value that fails to
// convert ends the call with no result. tolua_opengl_open has to run before
// register_glnode_manual, because the second looks up the class table that the first creates and
// adds the draw-handler functions to it.
void glLuaRegisterFunctions(lua_State* L);

namespace lua_cairn_opengl_manual {

using cairn::GLNode;
using cairn::ScriptHandlerMgr;
using cairn::Vec2;
using cairn::manual::argumentsOk;
using cairn::manual::toUnsigned;

// The same string serves the type checks, the class registration and the registry lookup in
// register_glnode_manual, so these must change together.
constexpr const char* kGLNodeType = "cc.GLNode";
// The primitives build one vertex per segment (and per point): counts beyond
// these are refused before anything is allocated.
constexpr unsigned int kMaxPoints = 1u << 20;
// Kept as a double so that the script's number is compared before unsignedArg narrows it; a count
// of -1 or 65537 is refused as it was written.
constexpr double kMaxSegments = 65536;

// The "#f" prefix tells tolua_error to build its text from err, naming the argument's index, its
// actual type and the expected one. The call raises a Lua error, so the return only satisfies the
// signature and lets callers write it as one statement.
int argumentError(lua_State* L, const char* function, tolua_Error* err) {
    const std::string text = std::string("#ferror in function '") + function + "'.";
    tolua_error(L, text.c_str(), err);
    return 0;
}

// Call it only after isNode has accepted index 1, since the cast itself checks nothing. The result
// can still be null for a node that is already destroyed, which is why callers test it.
GLNode* toNode(lua_State* L) { return static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr)); }

// A userdata of a GL node, or of a class derived from it; nil is not one.
bool isNode(lua_State* L, tolua_Error* err) {
    // tolua_isusertype accepts nil for any type, so nil is ruled out first. Both calls fill err,
    // which the caller then hands to argumentError.
    return !tolua_isvaluenil(L, 1, err) && tolua_isusertype(L, 1, kGLNodeType, 0, err);
}

// ---- cc.GLNode ------------------------------------------------------------

int create(lua_State* L) {
    tolua_Error err;
    // Index 1 is the class table, as in cc.GLNode:create(), and nothing may follow it.
    if (!tolua_isusertable(L, 1, kGLNodeType, 0, &err) || !tolua_isnoobj(L, 2, &err))
        return argumentError(L, "create", &err);
    GLNode* node = GLNode::create();
    // With no node the function returns no value, which a script sees as nil.
    if (!node) return 0;
    cairn::bindings::pushObject(L, kGLNodeType, node);
    return 1;
}

int setShaderProgram(lua_State* L) {
    tolua_Error err;
    // The program gets the same separate nil test as the node, because the type check alone would
    // let nil through to the engine.
    if (!isNode(L, &err) || tolua_isvaluenil(L, 2, &err) || !tolua_isusertype(L, 2, "cc.GLProgram", 0, &err) ||
        !tolua_isnoobj(L, 3, &err))
        return argumentError(L, "setShaderProgram", &err);
    GLNode* node = toNode(L);
    // A node that passed the type check but no longer exists raises an error here, whereas the two
    // draw-handler functions return quietly in that case.
    if (!node) {
        tolua_error(L, "invalid 'self' in function 'setShaderProgram'", nullptr);
        return 0;
    }
    auto* program = static_cast<cairn::GLProgram*>(tolua_tousertype(L, 2, nullptr));
    // A destroyed program is no program.
    if (program) node->setGLProgram(program);
    return 0;
}

// Stores the script's function under the pair of node address and GL_NODE_DRAW.
// unregisterScriptDrawHandler finds it again by the same pair, so both must pass the pointer cast
// in the same way.
int registerScriptDrawHandler(lua_State* L) {
    tolua_Error err;
    if (!isNode(L, &err) || tolua_isvaluenil(L, 2, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnoobj(L, 3, &err))
        return argumentError(L, "registerScriptDrawHandler", &err);
    GLNode* node = toNode(L);
    if (!node) return 0;
    // toluafix_ref_function keeps the Lua function alive and returns an integer handle for it. The
    // node is tested before this, since a reference taken for a dead node would have no owner to
    // release it.
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(node), handler,
                                                      ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    return 0;
}

int unregisterScriptDrawHandler(lua_State* L) {
    tolua_Error err;
    // The handler is found by node and type, so the script does not pass its function again and a
    // further argument is an error.
    if (!isNode(L, &err) || !tolua_isnoobj(L, 2, &err)) return argumentError(L, "unregisterScriptDrawHandler", &err);
    GLNode* node = toNode(L);
    if (node)
        ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(node),
                                                             ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    return 0;
}

// ---- cc.DrawPrimitives ----------------------------------------------------

float floatArg(lua_State* L, int lo, double def = 0) { return static_cast<float>(tolua_tonumber(L, lo, def)); }
// A missing argument reads as 0. Callers that pass a segment count run segmentsOk first, so the
// conversion sees a number already held to the allowed range.
unsigned int unsignedArg(lua_State* L, int lo) { return toUnsigned(tolua_tonumber(L, lo, 0)); }

// A segment count the engine allocates by, bounded as the script gave it.
bool segmentsOk(lua_State* L, int lo, const char* name) {
    // The test reads the number straight from the Lua stack, before any conversion. On failure the
    // problem is reported here and the caller just returns, having allocated nothing.
    if (cairn::bindings::inRange(L, lo, 0, kMaxSegments)) return true;
    const std::string message = std::string("cc.DrawPrimitives.") + name;
    cairn::bindings::outOfRange(L, message.c_str(), lo, 0, kMaxSegments);
    return false;
}

int drawPoint(lua_State* L) {
    tolua_Error err;
    // The string has one letter per argument, in order: t for a table, n for a number, b for a
    // boolean and o for one that may be left out. These functions are called with a dot, so there
    // is no self and the first argument is at index 1.
    if (!argumentsOk(L, "t", &err)) return argumentError(L, "drawPoint", &err);
    Vec2 point;
    // A table that does not convert to a point ends the call without drawing and without an error,
    // unlike a wrong type.
    if (!luaval_to_vec2(L, 1, &point)) return 0;
    cairn::DrawPrimitives::drawPoint(point);
    return 0;
}

// Entries 1..n of the list at index 1; an entry that is not a table raises
// the function's error, one that does not convert ends the call quietly.
enum class ListRead { Ok, Empty, Failed };

// Expects the list at index 1 and its count at index 2. The count is written in every case, but
// the array is handed over only with Ok, so callers must not touch it after Empty or Failed.
ListRead readPointList(lua_State* L, const char* function, std::unique_ptr<Vec2[]>* out, unsigned int* count) {
    const unsigned int n = unsignedArg(L, 2);
    *count = n;
    if (n == 0) return ListRead::Empty;
    // Entries past the list's end are not tables: a count beyond the list
    // raises here, before an array of that count is asked for.
    const size_t length = lua_objlen(L, 1);
    // With three points and a count of 5, entry 4 is looked up; it is normally nil, so the error
    // is raised at once. If that entry is a table, as a list with holes or an __index metamethod
    // can give, reading goes on and the loop below tests the entries one by one.
    if (n > length) {
        lua_pushnumber(L, static_cast<lua_Number>(length + 1));
        lua_gettable(L, 1);
        const bool table = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!table) {
            tolua_Error err{};
            err.index = 1;
            err.array = 0;
            err.type = "table of points";
            argumentError(L, function, &err);
            return ListRead::Failed;
        }
    }
    // 1048576 points pass and 1048577 are refused quietly. This comes after the probe above, so a
    // huge count on a short list still gets the clearer error.
    if (n > kMaxPoints) return ListRead::Failed;
    // The nothrow form turns a failed allocation into a null pointer, so no C++ exception has to
    // cross the Lua call.
    std::unique_ptr<Vec2[]> points(new (std::nothrow) Vec2[n]);
    if (!points) return ListRead::Failed;
    for (unsigned int i = 0; i < n; ++i) {
        // Lua lists start at 1, so i = 0 reads entry 1 into points[0].
        lua_pushnumber(L, static_cast<lua_Number>(i) + 1);
        lua_gettable(L, 1);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            tolua_Error err{};
            err.index = 1;
            err.array = 0;
            err.type = "table of points";
            argumentError(L, function, &err);
            return ListRead::Failed;
        }
        // The entry is on top of the stack, and lua_gettop gives its absolute index. It is popped
        // before the result is tested, which leaves the stack level on both paths.
        const bool ok = luaval_to_vec2(L, lua_gettop(L), &points[i]);
        lua_pop(L, 1);
        if (!ok) return ListRead::Failed;
    }
    *out = std::move(points);
    return ListRead::Ok;
}

int drawPoints(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tn", &err)) return argumentError(L, "drawPoints", &err);
    std::unique_ptr<Vec2[]> points;
    unsigned int n = 0;
    // An empty list and a failed read both end here, so the engine never receives a null array or
    // a count of 0 from this function.
    if (readPointList(L, "drawPoints", &points, &n) != ListRead::Ok) return 0;
    cairn::DrawPrimitives::drawPoints(points.get(), n);
    return 0;
}

// Shared body for primitives that take two points. The engine function is a template argument, so
// it must have exactly the signature void(Vec2, Vec2); the name is used only in the error.
template <void (*Draw)(Vec2, Vec2)>
int drawTwoPoints(lua_State* L, const char* name) {
    tolua_Error err;
    if (!argumentsOk(L, "tt", &err)) return argumentError(L, name, &err);
    Vec2 a;
    Vec2 b;
    if (!luaval_to_vec2(L, 1, &a) || !luaval_to_vec2(L, 2, &b)) return 0;
    Draw(a, b);
    return 0;
}

// Gives drawLine the exact signature that drawTwoPoints requires of its template argument;
// drawRect is passed directly.
void lineBetween(Vec2 a, Vec2 b) { cairn::DrawPrimitives::drawLine(a, b); }
int drawLine(lua_State* L) { return drawTwoPoints<lineBetween>(L, "drawLine"); }
int drawRect(lua_State* L) { return drawTwoPoints<cairn::DrawPrimitives::drawRect>(L, "drawRect"); }

int drawSolidRect(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "ttt", &err)) return argumentError(L, "drawSolidRect", &err);
    Vec2 a;
    Vec2 b;
    cairn::Color4F color;
    if (!luaval_to_vec2(L, 1, &a) || !luaval_to_vec2(L, 2, &b) || !luaval_to_color4f(L, 3, &color)) return 0;
    cairn::DrawPrimitives::drawSolidRect(a, b, color);
    return 0;
}

int drawPoly(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tnb", &err)) return argumentError(L, "ccDrawPoly", &err);
    std::unique_ptr<Vec2[]> points;
    unsigned int n = 0;
    if (readPointList(L, "ccDrawPoly", &points, &n) != ListRead::Ok) return 0;
    cairn::DrawPrimitives::drawPoly(points.get(), n, tolua_toboolean(L, 3, 0) != 0);
    return 0;
}

int drawSolidPoly(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tnt", &err)) return argumentError(L, "drawSolidPoly", &err);
    std::unique_ptr<Vec2[]> points;
    unsigned int n = 0;
    if (readPointList(L, "drawSolidPoly", &points, &n) != ListRead::Ok) return 0;
    cairn::Color4F color;
    // The colour is read after the points; if it fails, the unique_ptr frees the array on return.
    if (!luaval_to_color4f(L, 3, &color)) return 0;
    cairn::DrawPrimitives::drawSolidPoly(points.get(), n, color);
    return 0;
}

int drawCircle(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tnnnboo", &err)) return argumentError(L, "drawCircle", &err);
    if (!segmentsOk(L, 4, "drawCircle")) return 0;
    Vec2 centre;
    if (!luaval_to_vec2(L, 1, &centre)) return 0;
    // The two trailing arguments become 1 when left out, so drawCircle(c, 50, 0, 32, false) passes
    // 1 and 1.
    cairn::DrawPrimitives::drawCircle(centre, floatArg(L, 2), floatArg(L, 3), unsignedArg(L, 4),
                                      tolua_toboolean(L, 5, 0) != 0, floatArg(L, 6, 1), floatArg(L, 7, 1));
    return 0;
}

int drawSolidCircle(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tnnnoo", &err)) return argumentError(L, "drawSolidCircle", &err);
    if (!segmentsOk(L, 4, "drawSolidCircle")) return 0;
    Vec2 centre;
    if (!luaval_to_vec2(L, 1, &centre)) return 0;
    // Without the boolean of drawCircle the optional pair moves down to indexes 5 and 6.
    cairn::DrawPrimitives::drawSolidCircle(centre, floatArg(L, 2), floatArg(L, 3), unsignedArg(L, 4), floatArg(L, 5, 1),
                                           floatArg(L, 6, 1));
    return 0;
}

int drawQuadBezier(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tttn", &err)) return argumentError(L, "drawQuadBezier", &err);
    if (!segmentsOk(L, 4, "drawQuadBezier")) return 0;
    Vec2 origin;
    Vec2 control;
    Vec2 destination;
    if (!luaval_to_vec2(L, 1, &origin) || !luaval_to_vec2(L, 2, &control) || !luaval_to_vec2(L, 3, &destination))
        return 0;
    cairn::DrawPrimitives::drawQuadBezier(origin, control, destination, unsignedArg(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "ttttn", &err)) return argumentError(L, "drawCubicBezier", &err);
    // The fourth point moves the segment count to index 5; the index here must match the one read
    // in the draw call.
    if (!segmentsOk(L, 5, "drawCubicBezier")) return 0;
    Vec2 origin;
    Vec2 control1;
    Vec2 control2;
    Vec2 destination;
    if (!luaval_to_vec2(L, 1, &origin) || !luaval_to_vec2(L, 2, &control1) || !luaval_to_vec2(L, 3, &control2) ||
        !luaval_to_vec2(L, 4, &destination))
        return 0;
    cairn::DrawPrimitives::drawCubicBezier(origin, control1, control2, destination, unsignedArg(L, 5));
    return 0;
}

// The whole list as a point array; null when an entry is not a point.
cairn::PointArray* readSpline(lua_State* L) {
    Vec2* points = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, 1, &points, &count)) return nullptr;
    // The converter returns an array that the caller must free, so it is given an owner at once
    // and is released even when PointArray::create fails.
    std::unique_ptr<Vec2[]> owned(points);
    cairn::PointArray* array = cairn::PointArray::create(count);
    if (!array) return nullptr;
    for (int i = 0; i < count; ++i) array->addPoint(owned[i]);
    return array;
}

int drawCatmullRom(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tn", &err)) return argumentError(L, "drawCatmullRom", &err);
    // Checked before readSpline, so a refused segment count costs no point arrays. The spline
    // functions take no point count and use the whole list.
    if (!segmentsOk(L, 2, "drawCatmullRom")) return 0;
    cairn::PointArray* points = readSpline(L);
    if (!points) return 0;
    cairn::DrawPrimitives::drawCatmullRom(points, unsignedArg(L, 2));
    return 0;
}

int drawCardinalSpline(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "tnn", &err)) return argumentError(L, "drawCardinalSpline", &err);
    if (!segmentsOk(L, 3, "drawCardinalSpline")) return 0;
    cairn::PointArray* points = readSpline(L);
    if (!points) return 0;
    cairn::DrawPrimitives::drawCardinalSpline(points, floatArg(L, 2), unsignedArg(L, 3));
    return 0;
}

int drawColor4B(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "nnnn", &err)) return argumentError(L, "drawColor4B", &err);
    // Keeps the low eight bits instead of clamping: 255 stays 255, 256 becomes 0, 300 becomes 44
    // and -1 becomes 255.
    auto byte = [L](int lo) { return static_cast<GLubyte>(cairn::manual::toInt(tolua_tonumber(L, lo, 0)) & 0xff); };
    cairn::DrawPrimitives::drawColor4B(byte(1), byte(2), byte(3), byte(4));
    return 0;
}

int drawColor4F(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "nnnn", &err)) return argumentError(L, "drawColor4F", &err);
    cairn::DrawPrimitives::drawColor4F(floatArg(L, 1), floatArg(L, 2), floatArg(L, 3), floatArg(L, 4));
    return 0;
}

int setPointSize(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, "setPointSize", &err);
    cairn::DrawPrimitives::setPointSize(floatArg(L, 1));
    return 0;
}

// Lua never owns a GL node (it lives by reference counting like any node),
// so the collector has nothing to delete.
int collect(lua_State*) { return 0; }

}  // namespace lua_cairn_opengl_manual

int tolua_opengl_open(lua_State* L) {
    using namespace lua_cairn_opengl_manual;
    tolua_open(L);
    // The type name must be known to tolua before tolua_cclass builds the class on it.
    tolua_usertype(L, kGLNodeType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // Naming cc.Node as the base lets a GL node be used where scripts or type checks expect a
    // node, and gives it the inherited functions.
    tolua_cclass(L, "GLNode", kGLNodeType, "cc.Node", collect);
    tolua_beginmodule(L, "GLNode");
    tolua_function(L, "create", create);
    tolua_function(L, "setShaderProgram", setShaderProgram);
    tolua_endmodule(L);
    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    tolua_function(L, "drawPoint", drawPoint);
    tolua_function(L, "drawPoints", drawPoints);
    tolua_function(L, "drawLine", drawLine);
    tolua_function(L, "drawRect", drawRect);
    tolua_function(L, "drawSolidRect", drawSolidRect);
    tolua_function(L, "drawPoly", drawPoly);
    tolua_function(L, "drawSolidPoly", drawSolidPoly);
    tolua_function(L, "drawCircle", drawCircle);
    tolua_function(L, "drawSolidCircle", drawSolidCircle);
    tolua_function(L, "drawQuadBezier", drawQuadBezier);
    tolua_function(L, "drawCubicBezier", drawCubicBezier);
    tolua_function(L, "drawCatmullRom", drawCatmullRom);
    tolua_function(L, "drawCardinalSpline", drawCardinalSpline);
    tolua_function(L, "drawColor4B", drawColor4B);
    tolua_function(L, "drawColor4F", drawColor4F);
    tolua_function(L, "setPointSize", setPointSize);
    tolua_endmodule(L);
    // Closes cc after DrawPrimitives, so the gl table opened next lands among the globals and not
    // inside cc. Each beginmodule needs its endmodule, or later entries go into the wrong table.
    tolua_endmodule(L);
    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    // Must be called between these two lines, while the gl table is on top of the stack for it to
    // fill.
    glLuaRegisterFunctions(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, kGLNodeType, "cc.Node");
    return 1;
}

int register_glnode_manual(lua_State* L) {
    using namespace lua_cairn_opengl_manual;
    if (!L) return 0;
    // tolua keeps a class's metatable in the registry under its type name. If the class was not
    // opened the lookup gives nil, nothing is added and the function still returns 1.
    lua_pushstring(L, kGLNodeType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "registerScriptDrawHandler");
        lua_pushcclosure(L, registerScriptDrawHandler, 0);
        // With the key and the closure pushed, the class table is at -3. The raw set writes to
        // that table directly and bypasses any __newindex metamethod.
        lua_rawset(L, -3);
        lua_pushstring(L, "unregisterScriptDrawHandler");
        lua_pushcclosure(L, unregisterScriptDrawHandler, 0);
        lua_rawset(L, -3);
    }
    // Removes the looked-up value, whether it was the table or nil.
    lua_pop(L, 1);
    return 1;
}
