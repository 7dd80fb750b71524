#pragma once
// Conversions between Lua values and engine values. luaval_to_* read the
// value at a stack index and report failure only through their result;
// *_to_luaval push exactly one Lua value (a record filling a table it is
// given pushes none, see below). Nothing here logs or raises.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "base/AffineTransform.h"
#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Value.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "image/FontDefinition.h"
#include "text/TTFConfig.h"

namespace cairn {
struct Uniform;
struct VertexAttrib;
struct PhysicsMaterial;
struct PhysicsRayCastInfo;
struct PhysicsContactData;
struct MeshVertexAttrib;
struct NavMeshAgentParam;
struct OffMeshLinkData;
namespace ui {
struct RenderFileInfo;
}
}  // namespace cairn

// Engine objects.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);

template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret, const char* /*funcName*/ = "") {
    if (!L || !ret) return false;
    if (lua_gettop(L) < (lo < 0 ? -lo : lo)) return false;
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1;
    if (!luaval_is_usertype(L, lo, type, 0)) return false;
    *ret = static_cast<T*>(tolua_tousertype(L, lo, nullptr));
    return true;
}

template <class T>
void object_to_luaval(lua_State* L, const char* type, T* ret) {
    if (!L) return;
    if (!ret) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of<cairn::Ref, T>::value) {
        cairn::Ref* ref = ret;
        toluafix_pushusertype_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, static_cast<void*>(ref), type);
    } else {
        tolua_pushusertype(L, static_cast<void*>(ret), type);
    }
}

// Scalars.
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName = "");
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char* funcName = "");
bool luaval_to_long(lua_State* L, int lo, long* outValue, const char* funcName = "");
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName = "");
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");

// Records from tables.
bool luaval_to_vec2(lua_State* L, int lo, cairn::Vec2* outValue, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, cairn::Vec3* outValue, const char* funcName = "");
bool luaval_to_vec4(lua_State* L, int lo, cairn::Vec4* outValue, const char* funcName = "");
bool luaval_to_quaternion(lua_State* L, int lo, cairn::Quaternion* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, cairn::Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, cairn::Rect* outValue, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, cairn::Color3B* outValue, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, cairn::Color4B* outValue, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, cairn::Color4F* outValue, const char* funcName = "");
bool luaval_to_blendfunc(lua_State* L, int lo, cairn::BlendFunc* outValue, const char* funcName = "");
bool luaval_to_texparams(lua_State* L, int lo, cairn::Texture2D::TexParams* outValue, const char* funcName = "");
bool luaval_to_affinetransform(lua_State* L, int lo, cairn::AffineTransform* outValue, const char* funcName = "");
bool luaval_to_mat4(lua_State* L, int lo, cairn::Mat4* outValue, const char* funcName = "");
// Writes six fields and leaves the style flags as they were. customGlyphs
// points into the Lua string itself: whoever keeps the config past the
// call must copy the text.
bool luaval_to_ttfconfig(lua_State* L, int lo, cairn::TTFConfig* outValue, const char* funcName = "");
bool luaval_to_fontdefinition(lua_State* L, int lo, cairn::FontDefinition* outValue, const char* funcName = "");
bool luaval_to_physics_material(lua_State* L, int lo, cairn::PhysicsMaterial* outValue, const char* funcName = "");

// Arrays.
bool luaval_to_array_of_vec2(lua_State* L, int lo, cairn::Vec2** points, int* numPoints, const char* funcName = "");
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char* funcName = "");
bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char* funcName = "");
bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char* funcName = "");
bool luaval_to_std_vector_vec3(lua_State* L, int lo, std::vector<cairn::Vec3>* ret, const char* funcName = "");
bool luaval_to_std_map_string_string(lua_State* L, int lo, std::map<std::string, std::string>* ret,
                                     const char* funcName = "");

// Native to Lua.
//
// Record tables: vectors, sizes, rects, colours, blend functions and affine
// transforms, each a table of numbers under fixed string keys.
//
// By default the conversion pushes a new table. Given `into`, the stack
// index of a table (the caller has checked it is one), it fills that table
// instead and pushes nothing: the same keys and values a new table would
// get, set raw, and the table's other keys kept. The generated getters
// without parameters do so with a table a script passes them:
// `node:getPosition3D(t)` fills `t` and answers it, so a script that reads
// a record every frame makes no garbage for the collector.
//
// `keysAsUpvalues`: the running C function holds the record's key strings
// as its upvalues, in the order pushRecordKeys pushes them (a getter
// registered by registerRecordGetter does), so no key string is hashed per
// call. Otherwise the keys are pushed by name.
namespace cairn {
enum class RecordKind { Vec2, Vec3, Vec4, Quaternion, Size, Rect, Color3B, Color4B, Color4F, BlendFunc, AffineTransform };
}  // namespace cairn
void vec2_to_luaval(lua_State* L, const cairn::Vec2& vec2, int into = 0, bool keysAsUpvalues = false);
void vec3_to_luaval(lua_State* L, const cairn::Vec3& vec3, int into = 0, bool keysAsUpvalues = false);
void vec4_to_luaval(lua_State* L, const cairn::Vec4& vec4, int into = 0, bool keysAsUpvalues = false);
void quaternion_to_luaval(lua_State* L, const cairn::Quaternion& inValue, int into = 0, bool keysAsUpvalues = false);
void size_to_luaval(lua_State* L, const cairn::Size& sz, int into = 0, bool keysAsUpvalues = false);
void rect_to_luaval(lua_State* L, const cairn::Rect& rt, int into = 0, bool keysAsUpvalues = false);
void color3b_to_luaval(lua_State* L, const cairn::Color3B& cc, int into = 0, bool keysAsUpvalues = false);
void color4b_to_luaval(lua_State* L, const cairn::Color4B& cc, int into = 0, bool keysAsUpvalues = false);
void color4f_to_luaval(lua_State* L, const cairn::Color4F& cc, int into = 0, bool keysAsUpvalues = false);
void blendfunc_to_luaval(lua_State* L, const cairn::BlendFunc& func, int into = 0, bool keysAsUpvalues = false);
void affinetransform_to_luaval(lua_State* L, const cairn::AffineTransform& inValue, int into = 0, bool keysAsUpvalues = false);
// Pushes the key strings of `kind`, in the order its conversion sets them;
// answers how many.
int pushRecordKeys(lua_State* L, cairn::RecordKind kind);
// Puts `getter` into the table on top under `name`, as tolua_function
// does, as a closure holding the key strings of `kind` as its upvalues.
void registerRecordGetter(lua_State* L, const char* name, lua_CFunction getter, cairn::RecordKind kind);

void vec2_array_to_luaval(lua_State* L, const cairn::Vec2* points, int count);
void mat4_to_luaval(lua_State* L, const cairn::Mat4& mat);
void ttfconfig_to_luaval(lua_State* L, const cairn::TTFConfig& config);
void fontdefinition_to_luaval(lua_State* L, const cairn::FontDefinition& inValue);
// The 2D physics records (LuaPhysicsConversions.cpp). A missing contact
// record pushes nil, so callers always get their one value.
void physics_material_to_luaval(lua_State* L, const cairn::PhysicsMaterial& material);
void physics_raycastinfo_to_luaval(lua_State* L, const cairn::PhysicsRayCastInfo& info);
void physics_contactdata_to_luaval(lua_State* L, const cairn::PhysicsContactData* data);
void uniform_to_luaval(lua_State* L, const cairn::Uniform& uniform);
void vertexattrib_to_luaval(lua_State* L, const cairn::VertexAttrib& verAttrib);
void ccvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue);
void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& inValue);
void std_vector_vec3_to_luaval(lua_State* L, const std::vector<cairn::Vec3>& inValue);

// Value containers.
bool luaval_to_ccvalue(lua_State* L, int lo, cairn::Value* ret, const char* funcName = "");
bool luaval_to_ccvaluemap(lua_State* L, int lo, cairn::ValueMap* ret, const char* funcName = "");
bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, cairn::ValueMapIntKey* ret, const char* funcName = "");
bool luaval_to_ccvaluevector(lua_State* L, int lo, cairn::ValueVector* ret, const char* funcName = "");
bool luavals_variadic_to_ccvaluevector(lua_State* L, int argc, cairn::ValueVector* ret);
void ccvalue_to_luaval(lua_State* L, const cairn::Value& inValue);
void ccvaluemap_to_luaval(lua_State* L, const cairn::ValueMap& inValue);
void ccvaluemapintkey_to_luaval(lua_State* L, const cairn::ValueMapIntKey& inValue);
void ccvaluevector_to_luaval(lua_State* L, const cairn::ValueVector& inValue);

// The widgets' texture record (lua_cairn_ui_manual.cpp): {type = kind,
// file = name, plist = name}.
void renderfileinfo_to_luaval(lua_State* L, const cairn::ui::RenderFileInfo& info);

// One vertex attribute of a 3D mesh (Lua3DConversions.cpp): {size, type,
// vertexAttrib, attribSizeBytes}.
void mesh_vertex_attrib_to_luaval(lua_State* L, const cairn::MeshVertexAttrib& inValue);
// Navigation records (LuaNavMeshConversions.cpp). A key that does not hold
// a number keeps the agent default; the two ranges follow the radius just
// read.
bool luaval_to_navmeshagentparam(lua_State* L, int lo, cairn::NavMeshAgentParam* outValue, const char* funcName = "");
// {startPosition = {x, y, z}, endPosition = {x, y, z}}.
void offmeshlinkdata_to_luaval(lua_State* L, const cairn::OffMeshLinkData& inValue);
