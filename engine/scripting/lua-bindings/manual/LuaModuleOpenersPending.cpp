// Openers of binding modules whose layers have not landed yet. Each layer
// deletes its line here when it brings the real function (a duplicate
// definition at link time points at the line to delete).
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

