// The 3D records as Lua tables: a mesh's vertex attribute out.
#include "3d/Bundle3DData.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace conv3d {

void conv3dNumber(lua_State* L, const char* key, double v) {
    lua_pushstring(L, key);
    lua_pushnumber(L, v);
    lua_rawset(L, -3);
}

}  // namespace conv3d

void mesh_vertex_attrib_to_luaval(lua_State* L, const cairn::MeshVertexAttrib& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    conv3d::conv3dNumber(L, "size", inValue.size);
    conv3d::conv3dNumber(L, "type", inValue.type);
    conv3d::conv3dNumber(L, "vertexAttrib", inValue.vertexAttrib);
    conv3d::conv3dNumber(L, "attribSizeBytes", inValue.attribSizeBytes);
}
