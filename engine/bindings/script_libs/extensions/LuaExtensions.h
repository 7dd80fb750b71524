#pragma once
// The extension library's openers. register_extra_lua_extensions
// (scripting/lua-bindings/manual/LuaModuleOpeners.h) runs all of them once
// at launch.
//
// Functions of the classes below are called with a colon on the class
// (cc.Crypto:MD5("text")): the first argument is ignored. Arguments are not
// type-checked, and misuse never raises: a text that is missing or neither
// a string nor a number is absent, a number that is missing or not a number
// is 0, and numbers given for integers are cut toward zero. Lengths passed
// beside a string are cut to that string's length.
//   cc.Crypto      getAES256KeyLength, encryptAES256, decryptAES256,
//                  encryptXXTEA, decryptXXTEA, encodeBase64, decodeBase64,
//                  MD5, MD5File (script_libs/extensions/Crypto.h)
//   cc.Native      the indicator, the alert and the device queries
//                  (script_libs/extensions/Native.h)
//   cc.Network     reachability (script_libs/extensions/Network.h) and
//                  createHTTPRequest (a started cc.HTTPRequest)
//   cc.HTTPRequest the libcurl request (script_libs/extensions/HTTPRequest.h),
//                  with the kCCHTTPRequest* constants in "cc"
//   cc.HelperFunc  getFileData, loadScriptZIP
struct lua_State;

namespace cairn {

// package.preload entries "cjson", "zlib", "pack", "lfs" and "lsqlite3":
// each module opens only when a script requires it.
void preload_extra_lua_modules(lua_State* L);
int register_extra_luabinding(lua_State* L);
int register_helper_func_luabinding(lua_State* L);

}  // namespace cairn
