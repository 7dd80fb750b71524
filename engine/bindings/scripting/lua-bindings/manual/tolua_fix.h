#pragma once
// Identity of engine objects in Lua, and the table of Lua functions held by
// engine objects as script handler ids.
//
// Every engine object reaches Lua as exactly one userdata for its whole
// life. The table of objects by id ("toluafix_refid_ptr_mapping") holds it,
// which both finds it again when the object dies and anchors it, so the
// weak ubox of tolua++ cannot drop it (and with it the fields scripts
// stored on it) while the object lives; when the object dies its userdata
// is emptied. One entry per object there and one in the ubox: the Lua heap
// a pushed object holds is its userdata and those two.
#include <string>
#include <unordered_map>

#include "tolua++.h"

namespace cairn {
class Ref;
}

// Run-time type name (typeid(...).name()) to Lua class name, filled by the
// class registrations of the binding modules; decides the class an object
// is pushed as. Cleared when a Lua stack starts.
extern std::unordered_map<std::string, std::string> g_luaType;
// Class name without namespace to Lua class name (the scripts' cast helper).
extern std::unordered_map<std::string, std::string> g_typeCast;

#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

// Creates the registry tables (idempotent).
void toluafix_open(lua_State* L);

// The registered Lua class of the object's exact dynamic class, else
// `fallback`; null for a null object.
const char* getLuaTypeName(cairn::Ref* object, const char* fallback);
// Drops the cached type lookups; called by whatever writes g_luaType.
void toluafix_luaTypeChanged();

// Pushes the object's one userdata. 0 pushed; -1 nil pushed (null object
// or null id pointer).
int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type);

// Empties the userdata of a dying object. 0 removed; -1 id 0 or userdata
// already empty; -2 nothing recorded for the id.
int toluafix_remove_ccobject_by_refid(lua_State* L, int refid);

// Handler ids: positive, increasing, never reused. 0 when the value at `lo`
// is not a function.
int toluafix_ref_function(lua_State* L, int lo, int def);
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
