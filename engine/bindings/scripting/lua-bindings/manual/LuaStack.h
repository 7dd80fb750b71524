#pragma once
// The one Lua state of the system: start-up, search paths, script loading
// (with the script cipher), pushing values and calling Lua functions.
#include <functional>
#include <string>

#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace cairn {

class __Array;

class LuaStack : public Ref {
public:
    static LuaStack* create();
    // The stack that made `L`, or null (a state no stack made, or null).
    static LuaStack* stackOf(lua_State* L);

    ~LuaStack() override;

    lua_State* getLuaState() { return _state; }

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual int reload(const char* moduleFileName);
    virtual void removeScriptObjectByObject(Ref* object);
    // Empties the userdata of a dying plain object of the bound root class
    // `typeName` (a typeid name), so that later calls on it raise the
    // receiver error.
    void removePlainScriptObject(void* object, const char* typeName);
    virtual void removeScriptHandler(int handler);
    virtual int reallocateScriptHandler(int handler);
    virtual int executeString(const char* codes);
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);
    virtual void clean();

    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushLong(long long longValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    virtual void pushObject(Ref* objectValue, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDict(const LuaValueDict& dict);
    virtual void pushLuaValueArray(const LuaValueArray& array);
    virtual bool pushFunctionByHandler(int handler);
    // Calls are protected: an error goes to the scripts' __G__TRACKBACK__,
    // is logged with its traceback and gives 0. The ByHandler forms leave
    // the stack empty.
    virtual int executeFunction(int numArgs);
    virtual int executeFunctionByHandler(int handler, int numArgs);
    virtual bool executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray);
    virtual bool executeFunctionWithResults(int handler, int numArgs, int numResults,
                                            const std::function<void(lua_State*, int)>& func);
    // The protected call under every form above, for native code that needs
    // the call's status: the function lies below its numArgs arguments.
    // When the call succeeds, `results` (if set) reads the numResults
    // results at the top (all of them for LUA_MULTRET) with their count.
    // Either way the function, its arguments and its results are gone
    // afterwards, and the lua_pcall status is returned (0 on success).
    // A Quiet call reports nothing: no message handler, no log, and it counts
    // in no call depth (an assertion inside it is not turned into a Lua
    // error); the status alone tells the caller, for callers whose failure
    // is an answer of their own (a bridge global, a component's script).
    enum class CallReport { Traceback, Quiet };
    int callFunction(int numArgs, int numResults, const std::function<void(lua_State*, int)>& results = nullptr,
                     CallReport report = CallReport::Traceback);
    // Told of every error a reported call (every form but Quiet) hands to
    // its message handler, once it is logged, with the error's text: the one
    // path every script error that native code meets takes, so the shell's
    // test mode counts the errors there. An error the script catches itself
    // (pcall) never reaches it. Null, the default, tells no one.
    using ErrorObserver = void (*)(const char* message);
    static void setErrorObserver(ErrorObserver observer);
    // Inside a Lua call, raises a Lua error that unwinds to the innermost
    // protected call; LuaJIT unwinds the C++ frames on the way (destructors
    // run), so it must never be reached from a noexcept frame such as a
    // destructor. False outside any Lua call.
    virtual bool handleAssert(const char* msg);
    // Stops the script that native code is running on this thread, for the
    // shell's SIGTERM and SIGINT: Lua's next instruction, call or return
    // raises "interrupted", which takes the call's usual error path (the
    // scripts' __G__TRACKBACK__, then "[LUA ERROR]" and the traceback in the
    // log; a quiet call only answers its status). Until the outermost call
    // from native code has returned, every call made inside it is
    // interrupted as soon as its Lua runs, the enclosing ones included, so
    // the whole script unwinds. A script that catches the error itself goes
    // on. Async-signal-safe: a signal handler calls it on the thread that
    // runs the scripts (the main thread). False when no script is running;
    // nothing then waits for the next one.
    //
    // LuaJIT looks at hooks only in its interpreter: a loop it has compiled
    // into a trace that never exits (Lua arithmetic and tables, FFI calls)
    // runs on untouched; one that calls a C function (every binding that is
    // not a direct call) leaves its trace there, and stops.
    static bool interruptRunningScript();
    virtual void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    virtual void cleanupXXTEAKeyAndSign();

    // Deciphers a signed chunk, skips a UTF-8 byte-order mark and compiles.
    // 0 leaves the function on the stack; otherwise the error code with its
    // message on the stack.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);
    // Registers every script of the archive as a preloaded module.
    int loadChunksFromZIP(const char* zipFilePath);
    int luaLoadChunksFromZIP(lua_State* L);

    bool isXXTEAEnabled() const { return _xxteaEnabled; }
    int getCallDepth() const { return _callDepth; }

protected:
    LuaStack() = default;
    bool init();

    // Deciphers `data` (the bytes after the sign). Returns a malloc'ed
    // buffer the caller frees, or null.
    unsigned char* decipher(const unsigned char* data, int length, int* outLength) const;
    bool hasSign(const char* chunk, int chunkSize) const;
    // lua_pcall of the function at `functionIndex` (negative, below its
    // numArgs arguments) with the message handler put below it, counted in
    // the call depth. The handler stays below the results, or below the
    // error value on failure; the caller pops it.
    int protectedCall(int functionIndex, int numArgs, int numResults);

    lua_State* _state = nullptr;
    int _callDepth = 0;
    bool _xxteaEnabled = false;
    char* _xxteaKey = nullptr;
    int _xxteaKeyLength = 0;
    char* _xxteaSign = nullptr;
    int _xxteaSignLength = 0;
};

}  // namespace cairn

// The package.loaders entry of the scripts, second after the preload
// searcher: tries each package.path template with .luac, .jpg, .lua and no
// extension, then the packed resource store.
int cairn_lua_loader(lua_State* L);
// The Lua globals "print" (silent) and "release_print" (logged).
int lua_print(lua_State* L);
int lua_release_print(lua_State* L);
