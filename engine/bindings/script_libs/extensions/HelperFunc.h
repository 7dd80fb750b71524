#pragma once
// File bytes and zipped script packages for the scripts ("cc.HelperFunc").
struct lua_State;

namespace cairn {

class HelperFunc {
public:
    // Empties the stack and pushes the file's bytes, or nil when it is
    // missing or empty.
    static void getFileDataLua(lua_State* L, const char* path);
    // Registers the package's scripts in package.preload.
    static void loadScriptZIP(const char* zipPath);
};

}  // namespace cairn
