#pragma once
// Hand-written pieces of the sprite bindings that other registration code
// calls: the polygon record's fields, installed once the class exists, and
// the push of texture atlases used by the generated wrappers.
struct lua_State;

namespace cairn {
class Ref;
}

// Adds the fields "rect" and "filename" to cc.PolygonInfo; nothing when the
// class is not registered. Part of the core module's manual registration.
int register_cairn_polygoninfo_fields(lua_State* L);

// A texture atlas as a result: nil while no module registers the class.
void lua_cairn_pushTextureAtlas(lua_State* L, cairn::Ref* atlas);
