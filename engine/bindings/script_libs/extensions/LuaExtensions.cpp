/*
 * Publishes the native helper classes to the scripts as tables under `cc` and offers the bundled C
 * modules to `require`. `register_extra_lua_extensions` is the entry point and runs the
 * registrations in the order they depend on. A script call then lands in a small wrapper, where
 * position 1 is the class or receiver and the arguments start at 2. The wrapper reads them through
 * lenient helpers that turn missing or mistyped values into defaults, calls the native class and
 * returns the number of results it left on the stack. Request methods first resolve their receiver
 * through the engine's object identity.
 */
#include "script_libs/extensions/LuaExtensions.h"

#include <cmath>
#include <cstring>
#include <string>

#include "lpack/lpack.h"
#include "lsqlite3/lsqlite3.h"
#include "script_libs/extensions/Crypto.h"
#include "script_libs/extensions/HTTPRequest.h"
#include "script_libs/extensions/HelperFunc.h"
#include "script_libs/extensions/Native.h"
#include "script_libs/extensions/Network.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

extern "C" {
// Declared by hand with C linkage, so that the names match the symbols of the C libraries; the
// other two openers in the preload table come from their own headers.
int luaopen_cjson(lua_State* L);
int luaopen_zlib(lua_State* L);
int luaopen_lfs(lua_State* L);
}

namespace cairn {

namespace luaext {

// A text argument: a string, or a number read as its text. Null when absent.
const char* text(lua_State* L, int index, size_t* length = nullptr) {
    // The type is tested first because only strings and numbers count as text: nil, booleans,
    // tables and a position past the last argument all give null and length 0.
    const int t = lua_type(L, index);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) {
        if (length) *length = 0;
        return nullptr;
    }
    // For a number this rewrites the stack slot itself into a string, so a later `integer` on the
    // same index would answer 0. The pointer stays valid only while the value is on the stack.
    return lua_tolstring(L, index, length);
}

// The copy goes by length, so zero bytes inside the string survive. `absent` also stands in for a
// value of the wrong type, but not for an empty string, which is returned as it is.
std::string textOr(lua_State* L, int index, const char* absent) {
    size_t n = 0;
    const char* s = text(L, index, &n);
    return s ? std::string(s, n) : std::string(absent);
}

// An integer argument, cut toward zero; NaN and non-numbers are 0, and
// values past the int range stop at its ends.
int integer(lua_State* L, int index) {
    // A numeric string counts as a non-number here: "12" gives 0, although lua_tonumber alone
    // would read it as 12.
    if (lua_type(L, index) != LUA_TNUMBER) return 0;
    const double v = lua_tonumber(L, index);
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation is not an
    // int literal. Examples for the whole function: 2.9 gives 2, -2.9 gives -2, 3e9 gives
    // 2147483647.
    if (v <= -2147483648.0) return -2147483647 - 1;
    return cairn::saturatingCast<int>(v);
}

// A length given beside a string never reaches past that string.
int cutLength(int given, size_t actual) {
    // Negative lengths end here, before the cast below could turn them into huge sizes. With a
    // 5-byte string, 10 gives 5, 3 gives 3 and -1 gives 0.
    if (given <= 0) return 0;
    return static_cast<size_t>(given) > actual ? static_cast<int>(actual) : given;
}

// data, data length, key, key length from position 2.
struct DataAndKey {
    // Both pointers are borrowed from Lua strings and hold only until the stack is emptied. They
    // are never null, and each length lies between 0 and the real size of its string.
    const unsigned char* data;
    int dataLength;
    const unsigned char* key;
    int keyLength;
};
// The lengths come from the script, not from the strings: ("hello", 10, "k", 1) gives 5 data bytes
// and 1 key byte. A length that is left out reads as 0, so that part is treated as empty rather
// than taken whole.
DataAndKey dataAndKey(lua_State* L) {
    size_t dn = 0, kn = 0;
    const char* d = text(L, 2, &dn);
    const char* k = text(L, 4, &kn);
    DataAndKey r;
    r.data = reinterpret_cast<const unsigned char*>(d ? d : "");
    r.dataLength = d ? cutLength(integer(L, 3), dn) : 0;
    r.key = reinterpret_cast<const unsigned char*>(k ? k : "");
    r.keyLength = k ? cutLength(integer(L, 5), kn) : 0;
    return r;
}

// The Lua stack's own functions empty the stack, so the arguments are
// copied out before each call.
int crypto_getAES256KeyLength(lua_State* L) {
    lua_pushinteger(L, Crypto::getAES256KeyLength());
    return 1;
}

// Shared by both directions. The two std::string copies own the bytes for the whole call, so the
// pointers handed on stay good after the Lua strings have left the stack.
int crypto_aes(lua_State* L, bool decrypt) {
    DataAndKey a = dataAndKey(L);
    const std::string data(reinterpret_cast<const char*>(a.data), static_cast<size_t>(a.dataLength));
    const std::string key(reinterpret_cast<const char*>(a.key), static_cast<size_t>(a.keyLength));
    Crypto::cryptAES256Lua(L, decrypt, reinterpret_cast<const unsigned char*>(data.data()), a.dataLength,
                           reinterpret_cast<const unsigned char*>(key.data()), a.keyLength);
    return 1;
}
int crypto_encryptAES256(lua_State* L) { return crypto_aes(L, false); }
int crypto_decryptAES256(lua_State* L) { return crypto_aes(L, true); }

// Works like `crypto_aes`, except that each direction has its own native function, so the flag
// picks the call instead of being passed along.
int crypto_xxtea(lua_State* L, bool decrypt) {
    DataAndKey a = dataAndKey(L);
    const std::string data(reinterpret_cast<const char*>(a.data), static_cast<size_t>(a.dataLength));
    const std::string key(reinterpret_cast<const char*>(a.key), static_cast<size_t>(a.keyLength));
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (decrypt)
        Crypto::decryptXXTEALua(L, d, a.dataLength, k, a.keyLength);
    else
        Crypto::encryptXXTEALua(L, d, a.dataLength, k, a.keyLength);
    return 1;
}
int crypto_encryptXXTEA(lua_State* L) { return crypto_xxtea(L, false); }
int crypto_decryptXXTEA(lua_State* L) { return crypto_xxtea(L, true); }

int crypto_encodeBase64(lua_State* L) {
    size_t n = 0;
    const char* d = text(L, 2, &n);
    if (!d) {
        // The stack is emptied here as well, so the nil is the only value left, as it is after the
        // Crypto calls.
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    // The script's length decides how much is encoded: with "hello" and 3 only "hel" goes in, and
    // without a length nothing does.
    const int length = cutLength(integer(L, 3), n);
    const std::string data(d, static_cast<size_t>(length));
    Crypto::encodingBase64Lua(L, false, data.c_str(), length);
    return 1;
}

// Takes no length from the script: the text is handed on as a zero-terminated string with 0 in the
// length position. A missing argument is decoded as empty text, whereas the encoder answers nil
// for it.
int crypto_decodeBase64(lua_State* L) {
    const char* s = text(L, 2);
    const std::string encoded = s ? std::string(s) : std::string();
    Crypto::encodingBase64Lua(L, true, encoded.c_str(), 0);
    return 1;
}

int crypto_MD5(lua_State* L) {
    const char* s = text(L, 2);
    const std::string input = s ? std::string(s) : std::string();
    // This is Lua truth: absent, nil and false ask for the non-raw form, while any other value,
    // even the number 0, asks for the raw one.
    const bool raw = lua_toboolean(L, 3) != 0;
    Crypto::MD5Lua(L, input.c_str(), raw);
    return 1;
}

int crypto_MD5File(lua_State* L) {
    const std::string path = textOr(L, 2, "");
    Crypto::MD5FileLua(L, path.c_str());
    return 1;
}

int native_showActivityIndicator(lua_State*) {
    NativeIOS::sharedInstance()->showActivityIndicator(0);
    return 0;
}
int native_hideActivityIndicator(lua_State*) {
    NativeIOS::sharedInstance()->hideActivityIndicator();
    return 0;
}
int native_createAlert(lua_State* L) {
    NativeIOS::sharedInstance()->createAlertView(textOr(L, 2, ""), textOr(L, 3, ""), textOr(L, 4, ""));
    return 0;
}
int native_addAlertButton(lua_State* L) {
    lua_pushinteger(L, NativeIOS::sharedInstance()->addAlertButton(textOr(L, 2, "Button")));
    return 1;
}
// Anything but a function gives id 0, which stands for no listener. A function is pinned in the
// tolua reference table, so it survives after the script drops its own variable; the id then goes
// to the alert.
int native_showAlert(lua_State* L) {
    const int listener = lua_isfunction(L, 2) ? toluafix_ref_function(L, 2, 0) : 0;
    NativeIOS::sharedInstance()->showAlertViewWithLuaListener(listener);
    return 0;
}
int native_cancelAlert(lua_State*) {
    NativeIOS::sharedInstance()->cancelAlertView();
    return 0;
}
// Pushes by size, so zero bytes inside the string reach Lua. Returns 1 so that a wrapper can use
// the call directly as its result count.
int pushText(lua_State* L, const std::string& s) {
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}
int native_getOpenUDID(lua_State* L) { return pushText(L, Native::getOpenUDID()); }
int native_openURL(lua_State* L) {
    size_t n = 0;
    // A missing or non-text address makes no call at all, but an empty string is still passed on.
    if (const char* url = text(L, 2, &n)) Native::openURL(std::string(url, n));
    return 0;
}
int native_getInputText(lua_State* L) { return pushText(L, ""); }
int native_getDeviceName(lua_State* L) { return pushText(L, Native::getDeviceName()); }
// Lets a script call a registered name without an error: the arguments are not read and the script
// gets no value back.
int native_ignored(lua_State*) { return 0; }
int native_vibrate(lua_State*) {
    Native::vibrate();
    return 0;
}

int network_isLocalWiFiAvailable(lua_State* L) {
    lua_pushboolean(L, Network::isLocalWiFiAvailable());
    return 1;
}
int network_isInternetConnectionAvailable(lua_State* L) {
    lua_pushboolean(L, Network::isInternetConnectionAvailable());
    return 1;
}
int network_isHostNameReachable(lua_State* L) {
    lua_pushboolean(L, Network::isHostNameReachable(textOr(L, 2, "")));
    return 1;
}
int network_getInternetConnectionStatus(lua_State* L) {
    lua_pushinteger(L, Network::getInternetConnectionStatus());
    return 1;
}

int helper_getFileData(lua_State* L) {
    // Copied because `getFileDataLua` empties the stack, and with it the argument, before pushing
    // its one result.
    const std::string path = textOr(L, 2, "");
    HelperFunc::getFileDataLua(L, path.c_str());
    return 1;
}
int helper_loadScriptZIP(lua_State* L) {
    const std::string path = textOr(L, 2, "");
    HelperFunc::loadScriptZIP(path.c_str());
    return 0;
}

// Requests reach Lua through the object identity: when one dies its Lua
// value is emptied and a call on it raises the receiver error.
constexpr const char* kRequestType = "HTTPRequest";
// The name is looked up on the first call only; the static reference then serves every later
// request call without another search.
const bindings::ClassSlot& requestSlot() {
    static const bindings::ClassSlot& slot = bindings::classSlot(kRequestType);
    return slot;
}
// The wrappers below use the result without a null test. They rely on `bindings::self` raising the
// Lua error for a dead or foreign receiver instead of returning.
extra::HTTPRequest* request(lua_State* L, const char* function) {
    return bindings::self<extra::HTTPRequest>(L, requestSlot(), function);
}

// listener, url, method from position 2 (the class is position 1).
extra::HTTPRequest* newRequest(lua_State* L) {
    const int listener = lua_isfunction(L, 2) ? toluafix_ref_function(L, 2, 0) : 0;
    const std::string url = textOr(L, 3, "");
    auto* r = extra::HTTPRequest::createWithUrlLua(listener, url, integer(L, 4));
    // On success the request owns the listener reference and releases it when it dies. When no
    // request could be made there is no such owner, so the reference is dropped here or the
    // function would stay pinned.
    if (!r && listener) toluafix_remove_function_by_refid(L, listener);
    return r;
}
int pushRequest(lua_State* L, extra::HTTPRequest* r) {
    bindings::pushObject(L, kRequestType, r);
    return 1;
}
int request_createWithUrl(lua_State* L) { return pushRequest(L, newRequest(L)); }
// Starts the transfer before the script ever sees the object. As the setters refuse while a
// transfer runs, a request that needs headers, POST data or its own timeout has to come from
// `createWithUrl` and be started by the script.
int network_createHTTPRequest(lua_State* L) {
    extra::HTTPRequest* r = newRequest(L);
    if (r) r->start();
    return pushRequest(L, r);
}
int request_setRequestUrl(lua_State* L) {
    request(L, "HTTPRequest:setRequestUrl")->setRequestUrl(textOr(L, 2, ""));
    return 0;
}
int request_getRequestUrl(lua_State* L) {
    return pushText(L, request(L, "HTTPRequest:getRequestUrl")->getRequestUrl());
}
int request_addRequestHeader(lua_State* L) {
    request(L, "HTTPRequest:addRequestHeader")->addRequestHeader(textOr(L, 2, ""));
    return 0;
}
int request_addPOSTValue(lua_State* L) {
    request(L, "HTTPRequest:addPOSTValue")->addPOSTValue(textOr(L, 2, ""), textOr(L, 3, ""));
    return 0;
}
int request_setPOSTData(lua_State* L) {
    extra::HTTPRequest* r = request(L, "HTTPRequest:setPOSTData");
    size_t n = 0;
    const char* data = text(L, 2, &n);
    // The length is the string's own, so binary bodies pass whole and no length argument is read,
    // unlike in the Crypto calls.
    r->setPOSTData(data ? data : "", data ? n : 0);
    return 0;
}
int request_addFormFile(lua_State* L) {
    // The default type applies only when the fourth position holds no text; an empty string is
    // passed on as given.
    request(L, "HTTPRequest:addFormFile")
        ->addFormFile(textOr(L, 2, ""), textOr(L, 3, ""), textOr(L, 4, "application/octet-stream"));
    return 0;
}
int request_addFormContents(lua_State* L) {
    request(L, "HTTPRequest:addFormContents")->addFormContents(textOr(L, 2, ""), textOr(L, 3, ""));
    return 0;
}
int request_setCookieString(lua_State* L) {
    request(L, "HTTPRequest:setCookieString")->setCookieString(textOr(L, 2, ""));
    return 0;
}
int request_getCookieString(lua_State* L) {
    return pushText(L, request(L, "HTTPRequest:getCookieString")->getCookieString());
}
int request_setAcceptEncoding(lua_State* L) {
    request(L, "HTTPRequest:setAcceptEncoding")->setAcceptEncoding(integer(L, 2));
    return 0;
}
int request_setTimeout(lua_State* L) {
    request(L, "HTTPRequest:setTimeout")->setTimeout(integer(L, 2));
    return 0;
}
int request_start(lua_State* L) {
    // The script gets false when the request had been started before, so a second call can be told
    // from the first.
    lua_pushboolean(L, request(L, "HTTPRequest:start")->start());
    return 1;
}
int request_cancel(lua_State* L) {
    request(L, "HTTPRequest:cancel")->cancel();
    return 0;
}
int request_getState(lua_State* L) {
    lua_pushinteger(L, request(L, "HTTPRequest:getState")->getState());
    return 1;
}
int request_getResponseStatusCode(lua_State* L) {
    lua_pushinteger(L, request(L, "HTTPRequest:getResponseStatusCode")->getResponseStatusCode());
    return 1;
}
int request_getResponseHeadersString(lua_State* L) {
    return pushText(L, request(L, "HTTPRequest:getResponseHeadersString")->getResponseHeadersString());
}
int request_getResponseString(lua_State* L) {
    return pushText(L, request(L, "HTTPRequest:getResponseString")->getResponseString());
}
int request_getResponseData(lua_State* L) {
    extra::HTTPRequest* r = request(L, "HTTPRequest:getResponseData");
    const char* data = r->getResponseData();
    // Clearing the stack does not touch `data`, which points into the request's own buffer. While
    // the worker owns that buffer the pointer is null, and the script gets an empty string.
    lua_settop(L, 0);
    lua_pushlstring(L, data ? data : "", data ? r->getResponseDataLength() : 0);
    return 1;
}
int request_getResponseDataLength(lua_State* L) {
    // Pushed as a lua_Number; with the usual double, byte counts are exact up to 2 to the power of
    // 53.
    lua_pushnumber(L,
                   static_cast<lua_Number>(request(L, "HTTPRequest:getResponseDataLength")->getResponseDataLength()));
    return 1;
}
int request_saveResponseData(lua_State* L) {
    extra::HTTPRequest* r = request(L, "HTTPRequest:saveResponseData");
    lua_pushnumber(L, static_cast<lua_Number>(r->saveResponseData(textOr(L, 2, ""))));
    return 1;
}
int request_getErrorCode(lua_State* L) {
    lua_pushinteger(L, request(L, "HTTPRequest:getErrorCode")->getErrorCode());
    return 1;
}
int request_getErrorMessage(lua_State* L) {
    return pushText(L, request(L, "HTTPRequest:getErrorMessage")->getErrorMessage());
}

// Opens a class without a base and without a collector, under the same Lua and type name. It
// leaves the class table on the stack, so each call must be matched by a tolua_endmodule, or later
// functions would land in the wrong table.
void beginClass(lua_State* L, const char* name) {
    tolua_cclass(L, name, name, "", nullptr);
    tolua_beginmodule(L, name);
}

}  // namespace luaext

// Nothing is opened here. Each opener is stored under its module name, so the first `require
// "cjson"` finds it in package.preload and runs it, and a module that is never required costs only
// its table entry.
void preload_extra_lua_modules(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
        const struct {
            const char* name;
            lua_CFunction open;
        } modules[] = {{"cjson", luaopen_cjson},
                       {"zlib", luaopen_zlib},
                       {"pack", luaopen_pack},
                       {"lfs", luaopen_lfs},
                       {"lsqlite3", luaopen_lsqlite3}};
        for (const auto& m : modules) {
            lua_pushcfunction(L, m.open);
            // The opener is on top and preload just below it, hence -2; the call pops the opener,
            // so every round starts from the same stack.
            lua_setfield(L, -2, m.name);
        }
    }
    // Removes `package` and whatever `preload` turned out to be, so the stack is balanced even
    // when the table was missing.
    lua_pop(L, 2);
}

int register_extra_luabinding(lua_State* L) {
    using namespace luaext;
    tolua_open(L);
    // The metatables have to exist before the tolua_cclass calls below, which look them up by
    // these names to link each class with its base.
    for (const char* type : {"cc.Ref", "Network", "Crypto", "Native", kRequestType}) tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    // A null name means the global table. Begin and end calls nest like brackets: globals, then
    // `cc`, then one class at a time.
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");

    beginClass(L, "Crypto");
    tolua_function(L, "getAES256KeyLength", crypto_getAES256KeyLength);
    tolua_function(L, "encryptAES256", crypto_encryptAES256);
    tolua_function(L, "decryptAES256", crypto_decryptAES256);
    tolua_function(L, "encryptXXTEA", crypto_encryptXXTEA);
    tolua_function(L, "decryptXXTEA", crypto_decryptXXTEA);
    tolua_function(L, "encodeBase64", crypto_encodeBase64);
    tolua_function(L, "decodeBase64", crypto_decodeBase64);
    tolua_function(L, "MD5", crypto_MD5);
    tolua_function(L, "MD5File", crypto_MD5File);
    tolua_endmodule(L);

    beginClass(L, "Native");
    tolua_function(L, "showActivityIndicator", native_showActivityIndicator);
    tolua_function(L, "hideActivityIndicator", native_hideActivityIndicator);
    tolua_function(L, "createAlert", native_createAlert);
    tolua_function(L, "addAlertButton", native_addAlertButton);
    tolua_function(L, "showAlert", native_showAlert);
    tolua_function(L, "cancelAlert", native_cancelAlert);
    tolua_function(L, "getOpenUDID", native_getOpenUDID);
    tolua_function(L, "openURL", native_openURL);
    tolua_function(L, "getInputText", native_getInputText);
    tolua_function(L, "getDeviceName", native_getDeviceName);
    // These two names stay callable but do nothing, since both lead to `native_ignored`.
    tolua_function(L, "regsiterAccount", native_ignored);
    tolua_function(L, "regsiterColck", native_ignored);
    tolua_function(L, "vibrate", native_vibrate);
    tolua_endmodule(L);

    using extra::HTTPRequest;
    const struct {
        const char* name;
        int value;
    } requestConstants[] = {{"kCCHTTPRequestMethodGET", HTTPRequest::kMethodGET},
                            {"kCCHTTPRequestMethodPOST", HTTPRequest::kMethodPOST},
                            {"kCCHTTPRequestAcceptEncodingIdentity", HTTPRequest::kAcceptEncodingIdentity},
                            {"kCCHTTPRequestAcceptEncodingGzip", HTTPRequest::kAcceptEncodingGzip},
                            {"kCCHTTPRequestAcceptEncodingDeflate", HTTPRequest::kAcceptEncodingDeflate},
                            {"kCCHTTPRequestStateIdle", HTTPRequest::kStateIdle},
                            {"kCCHTTPRequestStateCleared", HTTPRequest::kStateCleared},
                            {"kCCHTTPRequestStateInProgress", HTTPRequest::kStateInProgress},
                            {"kCCHTTPRequestStateCompleted", HTTPRequest::kStateCompleted},
                            {"kCCHTTPRequestStateCancelled", HTTPRequest::kStateCancelled},
                            {"kCCHTTPRequestStateFailed", HTTPRequest::kStateFailed}};
    // The Native class is closed by now, so the constants land in `cc` itself, for example
    // cc.kCCHTTPRequestMethodPOST = 1. The values come from the enums, which keeps the scripts'
    // numbers equal to what `getState` returns.
    for (const auto& c : requestConstants) tolua_constant(L, c.name, c.value);

    // With "cc.Ref" as base the scripts can also call the methods of Ref on a request. The null
    // collector means that Lua's garbage collection does not delete the object; its life is
    // governed by the reference count.
    tolua_cclass(L, "HTTPRequest", kRequestType, "cc.Ref", nullptr);
    tolua_beginmodule(L, "HTTPRequest");
    tolua_function(L, "createWithUrl", request_createWithUrl);
    tolua_function(L, "setRequestUrl", request_setRequestUrl);
    tolua_function(L, "getRequestUrl", request_getRequestUrl);
    tolua_function(L, "addRequestHeader", request_addRequestHeader);
    tolua_function(L, "addPOSTValue", request_addPOSTValue);
    tolua_function(L, "setPOSTData", request_setPOSTData);
    tolua_function(L, "addFormFile", request_addFormFile);
    tolua_function(L, "addFormContents", request_addFormContents);
    tolua_function(L, "setCookieString", request_setCookieString);
    tolua_function(L, "getCookieString", request_getCookieString);
    tolua_function(L, "setAcceptEncoding", request_setAcceptEncoding);
    tolua_function(L, "setTimeout", request_setTimeout);
    tolua_function(L, "start", request_start);
    tolua_function(L, "cancel", request_cancel);
    tolua_function(L, "getState", request_getState);
    tolua_function(L, "getResponseStatusCode", request_getResponseStatusCode);
    tolua_function(L, "getResponseHeadersString", request_getResponseHeadersString);
    tolua_function(L, "getResponseString", request_getResponseString);
    tolua_function(L, "getResponseData", request_getResponseData);
    tolua_function(L, "getResponseDataLength", request_getResponseDataLength);
    tolua_function(L, "saveResponseData", request_saveResponseData);
    tolua_function(L, "getErrorCode", request_getErrorCode);
    tolua_function(L, "getErrorMessage", request_getErrorMessage);
    tolua_endmodule(L);

    tolua_constant(L, "kCCNetworkStatusNotReachable", Network::kNotReachable);
    tolua_constant(L, "kCCNetworkStatusReachableViaWiFi", Network::kReachableViaWiFi);
    tolua_constant(L, "kCCNetworkStatusReachableViaWWAN", Network::kReachableViaWWAN);

    beginClass(L, "Network");
    tolua_function(L, "isLocalWiFiAvailable", network_isLocalWiFiAvailable);
    tolua_function(L, "isInternetConnectionAvailable", network_isInternetConnectionAvailable);
    tolua_function(L, "isHostNameReachable", network_isHostNameReachable);
    tolua_function(L, "getInternetConnectionStatus", network_getInternetConnectionStatus);
    // Registered on Network although it returns an HTTPRequest; unlike `createWithUrl` it hands
    // back a request that is already started.
    tolua_function(L, "createHTTPRequest", network_createHTTPRequest);
    tolua_endmodule(L);

    tolua_endmodule(L);
    tolua_endmodule(L);
    // Comes after the class is registered and uses the same name that `requestSlot` looks up.
    bindings::recordClassSlot(L, kRequestType, "cc.Ref");
    g_luaType[typeid(extra::HTTPRequest).name()] = kRequestType;
    g_typeCast["HTTPRequest"] = kRequestType;
    // Called last, once both type maps hold their new entries.
    toluafix_luaTypeChanged();
    return 1;
}

// Runs after `register_extra_luabinding` and enters `cc` again: tolua_module keeps a table that
// already exists, so HelperFunc joins the classes put there before.
int register_helper_func_luabinding(lua_State* L) {
    using namespace luaext;
    tolua_open(L);
    tolua_usertype(L, "HelperFunc");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    beginClass(L, "HelperFunc");
    tolua_function(L, "getFileData", helper_getFileData);
    tolua_function(L, "loadScriptZIP", helper_loadScriptZIP);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

}  // namespace cairn

int register_extra_lua_extensions(lua_State* L) {
    cairn::preload_extra_lua_modules(L);
    // Pushed for the table test and kept below the registrations, which leave the stack as they
    // found it, so the single pop at the end removes exactly this value. The 1 that each of them
    // returns is not used, as they are called as plain functions and not by Lua.
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        cairn::register_extra_luabinding(L);
        cairn::register_helper_func_luabinding(L);
    }
    lua_pop(L, 1);
    // These classes come after the stack's own hardening pass: their
    // metamethods (the runtime's collector among them) get the checked ones.
    cairn::bindings::hardenClassMetatables(L);
    return 0;
}
