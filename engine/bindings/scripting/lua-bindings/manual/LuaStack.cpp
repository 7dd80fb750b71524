/*
 * Owns a Lua state, fills it with the engine's bindings and runs scripts and handlers in it.
 * Source or bytecode passes through one loading function that deciphers signed chunks, whether it
 * comes from a file, a zip package or Lua's require. Calls into Lua go through lua_pcall, usually
 * with a message handler placed below the function, and the calling methods clear that handler
 * away afterwards. C functions that receive just a lua_State find their stack object through the
 * registry. Process-wide atomics record the running calls, so that a signal handler can interrupt
 * a script.
 */
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Data.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "base/xxtea.h"
#include "core/CCArray.h"
#include "core/CCString.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaBoxedValues.h"
#include "scripting/lua-bindings/manual/LuaDirectCalls.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {
const char* const kLuaStackBytecodeExt = ".luac";
const char* const kLuaStackJpgExt = ".jpg";
const char* const kLuaStackSourceExt = ".lua";
// Registry key of the stack that owns a state, so that C functions called
// by Lua (the loader, the zip loader) reach its cipher settings.
const char* const kLuaStackRegistryKey = "cairn_lua_stack";

bool luaStackEndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The size test comes first; without it the subtraction would wrap around for a text shorter
    // than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool luaStackHasBom(const char* p, size_t n) {
    // The casts matter where char is signed: the byte 0xEF would otherwise compare as a negative
    // number.
    return n >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

// Coroutines share the registry of their main state, so this works from any of them. A state
// without the entry yields null, because lua_touserdata answers null for nil.
cairn::LuaStack* luaStackFromState(lua_State* L) {
    lua_pushstring(L, kLuaStackRegistryKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* stack = static_cast<cairn::LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

// What a signal handler reads to interrupt the running script: how many
// calls from native code are under way on the main thread, and the state of
// the innermost. Lock-free atomics are all a handler may touch.
std::atomic<int> g_luaStackRunningCalls{0};
std::atomic<lua_State*> g_luaStackRunningState{nullptr};
// Set by an interruption, cleared when the outermost call has returned.
std::atomic<bool> g_luaStackInterrupting{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<lua_State*>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler reads these");

// Call, return and a count of one instruction together make the hook fire at the next thing the VM
// does, instead of after a longer run of instructions.
const int kLuaStackInterruptMask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT;

// Runs in the VM, not in the signal: it may raise. It goes first, so the
// message handler and the scripts' __G__TRACKBACK__ run unhooked. The
// message names the Lua line that was running: in a hook that is level 0
// or, at the call of a C function, a level above it.
void luaStackInterruptHook(lua_State* L, lua_Debug*) {
    lua_sethook(L, nullptr, 0, 0);
    lua_Debug frame;
    bool placed = false;
    // lua_getinfo gives a currentline of -1 for a C function, so the loop moves outwards until a
    // frame has a real line, looking at three levels at most.
    for (int level = 0; !placed && level < 3 && lua_getstack(L, level, &frame); ++level) {
        placed = lua_getinfo(L, "Sl", &frame) && frame.currentline > 0;
        if (placed) lua_pushfstring(L, "%s:%d: interrupted", frame.short_src, frame.currentline);
    }
    if (!placed) lua_pushliteral(L, "interrupted");
    lua_error(L);
}

// Counts one protected call from native code for the interruption.
class LuaStackRunningCall {
public:
    explicit LuaStackRunningCall(lua_State* L) : _outer(g_luaStackRunningState.load()) {
        // The state is stored before the count goes up: a signal arriving between the two sees
        // either no call at all or a call whose state is already in place.
        g_luaStackRunningState.store(L);
        g_luaStackRunningCalls.fetch_add(1);
    }
    ~LuaStackRunningCall() {
        lua_State* L = g_luaStackRunningState.load();
        // fetch_sub returns the count before the subtraction, so 1 means that the outermost call
        // is ending.
        if (g_luaStackRunningCalls.fetch_sub(1) == 1) {
            // A hook not reached by now would interrupt the next script,
            // which started after the signal: the first of the shutdown's.
            if (g_luaStackInterrupting.exchange(false)) lua_sethook(L, nullptr, 0, 0);
        } else if (g_luaStackInterrupting.load()) {
            // The native code that made this call goes back into its own
            // caller's script, which is interrupted too.
            lua_sethook(_outer, luaStackInterruptHook, kLuaStackInterruptMask, 1);
        }
        g_luaStackRunningState.store(_outer);
    }
    LuaStackRunningCall(const LuaStackRunningCall&) = delete;
    LuaStackRunningCall& operator=(const LuaStackRunningCall&) = delete;

private:
    // The state that was current when this call began, null for the outermost one. Calls end in
    // reverse order, so these fields form a chain that leads back to the outermost.
    lua_State* _outer;
};

// Joins the arguments of print/release_print as Lua's print does.
std::string luaStackPrintLine(lua_State* L) {
    int nargs = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= nargs; ++i) {
        // Calls a copy, so that the tostring fetched above stays on top for the next argument.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) line += '\t';
        line.append(s, len);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return line;
}

// Who is told of each error the message handler reports.
cairn::LuaStack::ErrorObserver g_luaStackErrorObserver = nullptr;

// Message handler of every call from native code into Lua: the scripts'
// global __G__TRACKBACK__ sees the error first (its result becomes the error
// value), then the message and the Lua traceback go to the log, so that an
// error in a handler is never lost, whatever the scripts' function does.
int luaStackMessageHandler(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    // Text and trace are copied into C++ strings first, because the script's function may replace
    // the value at index 1 and with it the string that message points into.
    std::string text = message ? message : "(error object is not a string)";
    // Level 1 starts the trace at the function that raised the error and leaves out this handler.
    luaL_traceback(L, L, nullptr, 1);
    std::string trace = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    lua_getglobal(L, "__G__TRACKBACK__");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        // Called without a message handler of its own, so an error inside __G__TRACKBACK__ is
        // popped here, and the original error value stays at index 1.
        if (lua_pcall(L, 1, 1, 0) == 0)
            lua_replace(L, 1);
        else
            lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
    }
    cairn::log("[LUA ERROR] %s\n%s", text.c_str(), trace.c_str());
    if (g_luaStackErrorObserver) g_luaStackErrorObserver(text.c_str());
    // Leaves just the error value, which lua_pcall hands to the native caller.
    lua_settop(L, 1);
    return 1;
}

}  // namespace

// Installed as the scripts' print. The line is built and thrown away, so nothing is logged, yet
// tostring still runs for each argument and its errors still reach the script.
int lua_print(lua_State* L) {
    luaStackPrintLine(L);
    return 0;
}

int lua_release_print(lua_State* L) {
    std::string line = luaStackPrintLine(L);
    cairn::log("[LUA-print] %s", line.c_str());
    return 0;
}

namespace cairn {

// The stack comes back autoreleased: a caller that wants to keep it has to retain it. Null means
// that the object or its Lua state could not be created.
LuaStack* LuaStack::create() {
    LuaStack* stack = new (std::nothrow) LuaStack();
    if (!stack) return nullptr;
    if (!stack->init()) {
        delete stack;
        return nullptr;
    }
    stack->autorelease();
    return stack;
}

LuaStack* LuaStack::stackOf(lua_State* L) { return L ? luaStackFromState(L) : nullptr; }

LuaStack::~LuaStack() {
    cleanupXXTEAKeyAndSign();
    if (_state) {
        // Done while the state is still open. lua_close then runs the finalizers of the remaining
        // userdata, and the field is cleared only after that.
        cairn::bindings::forgetClassMetatables();
        lua_close(_state);
        _state = nullptr;
    }
}

// The order matters: the standard libraries come first, then the registry entry that leads C
// functions back to this object, then the bindings, and after them the steps that work on the
// registered classes. Returns false only when no state could be created.
bool LuaStack::init() {
    _state = luaL_newstate();
    if (!_state) return false;
    luaL_openlibs(_state);
    toluafix_open(_state);

    lua_pushstring(_state, kLuaStackRegistryKey);
    // A plain pointer that Lua does not own. The destructor closes the state, so the entry does
    // not outlive the object by way of this state.
    lua_pushlightuserdata(_state, this);
    lua_rawset(_state, LUA_REGISTRYINDEX);

    const luaL_Reg globalFunctions[] = {
        {"print", lua_print},
        {"release_print", lua_release_print},
        {nullptr, nullptr},
    };
    // luaL_register finds the existing global table under the name "_G", adds the two functions to
    // it, replacing the library's print, and leaves it on the stack, hence the pop.
    luaL_register(_state, "_G", globalFunctions);
    lua_pop(_state, 1);

    // This map of type names is shared beyond the object, so it is emptied before the classes of
    // the new state are registered.
    g_luaType.clear();
    register_all_cairn(_state);
    tolua_opengl_open(_state);
    register_all_cairn_manual(_state);
    register_all_cairn_module_manual(_state);
    register_all_cairn_math_manual(_state);
    register_all_cairn_experimental(_state);
    register_all_cairn_experimental_manual(_state);
    register_glnode_manual(_state);
    register_all_cairn_physics(_state);
    register_all_cairn_physics_manual(_state);
    LuaObjcBridge::luaopen_luaoc(_state);
    register_all_cairn_deprecated(_state);
    register_all_cairn_manual_deprecated(_state);
    tolua_script_handler_mgr_open(_state);
    register_talkingdata_ga_stub(_state);
    register_tdga_account_stub(_state);
    register_tdga_mission_stub(_state);
    register_tdga_virtual_currency_stub(_state);
    register_tdga_item_stub(_state);
    // Classes registered by hand get the checked metamethods too.
    cairn::bindings::hardenClassMetatables(_state);
    cairn::bindings::installFastPaths(_state);
    lua_settop(_state, 0);

    // Needs the package.loaders table that luaL_openlibs has created.
    addLuaLoader(cairn_lua_loader);
    return true;
}

// The new directory is searched last: with a path of "a/?.lua", adding "scripts" gives
// "a/?.lua;scripts/?.lua".
void LuaStack::addSearchPath(const char* path) {
    if (!path) return;
    lua_getglobal(_state, "package");
    lua_getfield(_state, -1, "path");
    const char* cur = lua_tostring(_state, -1);
    lua_pushfstring(_state, "%s;%s/?.lua", cur ? cur : "", path);
    // The stack holds package, the old path and the new one, so package is at -3.
    lua_setfield(_state, -3, "path");
    lua_pop(_state, 2);
}

void LuaStack::addLuaLoader(lua_CFunction func) {
    if (!func) return;
    lua_getglobal(_state, "package");
    lua_getfield(_state, -1, "loaders");
    lua_pushcfunction(_state, func);
    // Shift entries 2..n up by one so the new loader runs right after the
    // preload searcher and before the file searchers.
    for (int i = static_cast<int>(lua_objlen(_state, -2)) + 1; i > 2; --i) {
        lua_rawgeti(_state, -2, i - 1);
        lua_rawseti(_state, -3, i);
    }
    lua_rawseti(_state, -2, 2);
    lua_setfield(_state, -2, "loaders");
    lua_pop(_state, 1);
}

// Clears the module's entry in package.loaded, since require would otherwise return the stored
// value without running the file again. The name is pasted between single quotes, so it must be a
// plain module name. The chunk returns nothing, which makes the answer 0 once a name is given; a
// null or empty name answers 1.
int LuaStack::reload(const char* moduleFileName) {
    if (!moduleFileName || !*moduleFileName) return 1;
    lua_getglobal(_state, "package");
    lua_getfield(_state, -1, "loaded");
    lua_pushstring(_state, moduleFileName);
    lua_gettable(_state, -2);
    if (!lua_isnil(_state, -1)) {
        lua_pushstring(_state, moduleFileName);
        lua_pushnil(_state);
        lua_settable(_state, -4);
    }
    lua_pop(_state, 3);
    std::string require = "require '";
    require += moduleFileName;
    require += "'";
    return executeString(require.c_str());
}

void LuaStack::removeScriptObjectByObject(Ref* object) {
    if (!object) return;
    manual::forgetScriptRetains(object);
    toluafix_remove_ccobject_by_refid(_state, object->_luaID);
}

// typeName is the key into g_luaType, whose entry gives the Lua class name; a type without an
// entry is ignored.
void LuaStack::removePlainScriptObject(void* object, const char* typeName) {
    if (!object || !typeName || !_state) return;
    auto it = g_luaType.find(typeName);
    if (it == g_luaType.end()) return;
    manual::emptyPlainUserdata(_state, object, it->second.c_str());
}

void LuaStack::removeScriptHandler(int handler) { toluafix_remove_function_by_refid(_state, handler); }

// Gives the same Lua function a second id, to be released separately from the first. An unknown
// handler answers -1.
int LuaStack::reallocateScriptHandler(int handler) {
    if (!pushFunctionByHandler(handler)) return -1;
    return toluafix_ref_function(_state, lua_gettop(_state), 0);
}

int LuaStack::executeString(const char* codes) {
    if (!codes) return 0;
    // When the text does not compile, an error message lies where the function would be;
    // executeFunction sees that it is not callable, pops it and returns 0.
    luaL_loadstring(_state, codes);
    return executeFunction(0);
}

// The given extension only serves to find the base name: "main.lua" becomes "main", and then
// main.luac, main.jpg and main.lua are tried in that order. A compiled file therefore wins over
// its source even when the source was asked for. The answer is 0 for a missing file as well as for
// a script that returns nothing.
int LuaStack::executeScriptFile(const char* filename) {
    if (!filename) return 0;
    std::string base(filename);
    size_t pos = base.rfind(kLuaStackBytecodeExt);
    if (pos != std::string::npos) {
        base = base.substr(0, pos);
    } else if (luaStackEndsWith(base, kLuaStackSourceExt)) {
        base = base.substr(0, base.size() - std::strlen(kLuaStackSourceExt));
    }

    FileUtils* utils = FileUtils::getInstance();
    // Stays the bare name when no candidate exists, so a file without an extension can still be
    // read.
    std::string name = base;
    for (const char* ext : {kLuaStackBytecodeExt, kLuaStackJpgExt, kLuaStackSourceExt}) {
        if (utils->isFileExist(base + ext)) {
            name = base + ext;
            break;
        }
    }

    std::string fullPath = utils->fullPathForFilename(name);
    Data data = utils->getDataFromFile(fullPath);
    if (data.isNull()) return 0;
    // luaLoadBuffer takes its size as an int, so a larger file is refused before the cast could
    // cut the number.
    if (data.getSize() > INT_MAX) {
        log("[LUA ERROR] script too large: %s", fullPath.c_str());
        return 0;
    }
    if (luaLoadBuffer(_state, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                      fullPath.c_str()) == 0) {
        return executeFunction(0);
    }
    return 0;
}

// Calls the global without arguments. The answer 0 can mean a missing function, a failed call or a
// function that returned 0.
int LuaStack::executeGlobalFunction(const char* functionName) {
    if (!functionName) return 0;
    lua_getglobal(_state, functionName);
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

void LuaStack::clean() { lua_settop(_state, 0); }

void LuaStack::pushInt(int intValue) { lua_pushinteger(_state, intValue); }

void LuaStack::pushFloat(float floatValue) { lua_pushnumber(_state, floatValue); }

// The value travels as a double, which holds whole numbers exactly up to 9007199254740992; larger
// ones may be rounded.
void LuaStack::pushLong(long long longValue) { lua_pushnumber(_state, static_cast<lua_Number>(longValue)); }

void LuaStack::pushBoolean(bool boolValue) { lua_pushboolean(_state, boolValue); }

void LuaStack::pushString(const char* stringValue) {
    if (stringValue)
        lua_pushstring(_state, stringValue);
    else
        lua_pushnil(_state);
}

// The length decides, not a terminating zero, so embedded zero bytes are kept. A length of zero or
// less pushes an empty string, while a null pointer pushes nil.
void LuaStack::pushString(const char* stringValue, int length) {
    if (!stringValue) {
        lua_pushnil(_state);
        return;
    }
    lua_pushlstring(_state, stringValue, length > 0 ? static_cast<size_t>(length) : 0);
}

void LuaStack::pushNil() { lua_pushnil(_state); }

void LuaStack::pushObject(Ref* objectValue, const char* typeName) {
    if (!objectValue) {
        lua_pushnil(_state);
        return;
    }
    // The object's Lua id goes in by address, so that the push can record it in the object;
    // removeScriptObjectByObject later uses that id.
    toluafix_pushusertype_ccobject(_state, static_cast<int>(objectValue->_ID), &objectValue->_luaID, objectValue,
                                   typeName);
}

// A type without a case pushes nothing, which is why the dictionary and array versions compare
// stack heights around each call.
void LuaStack::pushLuaValue(const LuaValue& value) {
    switch (value.getType()) {
        case LuaValueTypeInt:
            pushInt(value.intValue());
            break;
        case LuaValueTypeFloat:
            pushFloat(value.floatValue());
            break;
        case LuaValueTypeBoolean:
            pushBoolean(value.booleanValue());
            break;
        case LuaValueTypeString:
            pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
            break;
        case LuaValueTypeDict:
            pushLuaValueDict(value.dictValue());
            break;
        case LuaValueTypeArray:
            pushLuaValueArray(value.arrayValue());
            break;
        case LuaValueTypeObject:
            pushObject(value.ccobjectValue(), value.getObjectTypename().c_str());
            break;
        default:
            break;
    }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict) {
    lua_newtable(_state);
    for (const auto& entry : dict) {
        int top = lua_gettop(_state);
        lua_pushlstring(_state, entry.first.data(), entry.first.size());
        pushLuaValue(entry.second);
        // A value that pushes nothing must not turn the key into a value.
        if (lua_gettop(_state) == top + 2)
            lua_rawset(_state, -3);
        else
            lua_settop(_state, top);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array) {
    lua_newtable(_state);
    // Moves on only when a value was pushed, so an element that pushes nothing leaves no gap: if
    // the second of three is such an element, the third is stored at index 2.
    int index = 1;
    for (const auto& value : array) {
        int top = lua_gettop(_state);
        pushLuaValue(value);
        if (lua_gettop(_state) == top + 1)
            lua_rawseti(_state, -2, index++);
        else
            lua_settop(_state, top);
    }
}

// On true the function is on top of the stack; on false the stack is as it was before the call.
bool LuaStack::pushFunctionByHandler(int handler) {
    toluafix_get_function_by_refid(_state, handler);
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return false;
    }
    return true;
}

// Expects the function with its numArgs arguments above it, and takes them all off whatever
// happens. A number is returned as an int and a boolean as 1 or 0; other results, errors and
// values that cannot be called give 0.
int LuaStack::executeFunction(int numArgs) {
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return 0;
    }

    int error = protectedCall(functionIndex, numArgs, 1);
    if (error) {
        // A failed lua_pcall leaves one error value above the message handler, so two values go.
        lua_pop(_state, 2);
        return 0;
    }

    int ret = 0;
    // lua_isnumber also accepts numeric text, so a script returning "12" answers 12.
    if (lua_isnumber(_state, -1))
        ret = static_cast<int>(lua_tointeger(_state, -1));
    else if (lua_isboolean(_state, -1))
        ret = lua_toboolean(_state, -1) ? 1 : 0;
    lua_pop(_state, 2);  // the result and the message handler
    return ret;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    // Only the arguments are consumed. A binding whose engine call ends up
    // here still has its own arguments below them (self among them), and
    // emptying the whole stack would take those away from it.
    int base = lua_gettop(_state) - (numArgs > 0 ? numArgs : 0);
    if (base < 0) base = 0;
    int ret = 0;
    if (pushFunctionByHandler(handler)) {
        // Moves the function below its arguments, the layout lua_pcall needs: a, b, f becomes f,
        // a, b with the insert at -3.
        if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
        ret = executeFunction(numArgs);
    }
    lua_settop(_state, base);
    return ret;
}

// Results are taken from the top of the stack, so they enter the array last first: a handler
// returning 1, 2 fills it with 2, 1. An unknown handler counts as success and adds nothing; a
// failed call, or numResults of zero or less, answers false.
bool LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray) {
    int top = lua_gettop(_state);
    if (!pushFunctionByHandler(handler)) {
        lua_settop(_state, top);
        return true;
    }
    if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        lua_settop(_state, top);
        return false;
    }
    int error = protectedCall(functionIndex, numArgs, numResults);
    if (error) {
        lua_pop(_state, 2);
        lua_settop(_state, top);
        return false;
    }
    if (numResults <= 0) {
        lua_settop(_state, top);
        return false;
    }

    for (int i = 0; i < numResults; ++i) {
        // The tests compare the exact type, because lua_isnumber would also accept the text "5"
        // and turn it into a number.
        if (lua_type(_state, -1) == LUA_TBOOLEAN) {
            resultArray.addObject(__Bool::create(lua_toboolean(_state, -1) != 0));
        } else if (lua_type(_state, -1) == LUA_TNUMBER) {
            resultArray.addObject(__Double::create(lua_tonumber(_state, -1)));
        } else if (lua_type(_state, -1) == LUA_TSTRING) {
            resultArray.addObject(__String::create(lua_tostring(_state, -1)));
        } else if (lua_type(_state, -1) == LUA_TUSERDATA) {
            // Only userdata of bound engine classes hold an object; nil,
            // tables, functions and foreign userdata add nothing.
            // tolua++ pushes while testing, so it needs an absolute index.
            int index = lua_gettop(_state);
            tolua_Error err;
            if (tolua_isusertype(_state, index, "cc.Ref", 0, &err)) {
                Ref* object = static_cast<Ref*>(tolua_tousertype(_state, index, nullptr));
                if (object) resultArray.addObject(object);
            }
        }
        lua_pop(_state, 1);
    }
    // The results are gone by now; this takes away the message handler that protectedCall left
    // below them.
    lua_pop(_state, 1);
    lua_settop(_state, top);
    return true;
}

// The callback runs with its results on top of the stack and has to pop them itself, because the
// single pop after it is meant for the message handler underneath. An unknown handler answers true
// without calling func.
bool LuaStack::executeFunctionWithResults(int handler, int numArgs, int numResults,
                                          const std::function<void(lua_State*, int)>& func) {
    if (!pushFunctionByHandler(handler)) return true;
    if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return false;
    }
    int error = protectedCall(functionIndex, numArgs, numResults);
    if (error) {
        lua_pop(_state, 2);
        return false;
    }
    if (numResults >= 1 && func) func(_state, numResults);
    lua_pop(_state, 1);
    return true;
}

// Expects a negative functionIndex, counted from the top before the handler is pushed. With two
// arguments it is -3; the handler goes in at -4, below the function, and -4 is still its index
// when lua_pcall runs. The handler stays on the stack below the results or the error value, and
// removing it is the caller's task.
int LuaStack::protectedCall(int functionIndex, int numArgs, int numResults) {
    // The message handler reports the error (the scripts' own
    // __G__TRACKBACK__ first) and logs it with the Lua traceback.
    lua_pushcfunction(_state, luaStackMessageHandler);
    lua_insert(_state, functionIndex - 1);
    LuaStackRunningCall running(_state);
    // handleAssert reads this depth. An error raised in the script ends in lua_pcall, which
    // returns normally, so the count goes down on failure too.
    ++_callDepth;
    const int status = lua_pcall(_state, numArgs, numResults, functionIndex - 1);
    --_callDepth;
    return status;
}

// One observer serves all stacks, and a new one replaces the old. Null turns the reports off.
void LuaStack::setErrorObserver(ErrorObserver observer) { g_luaStackErrorObserver = observer; }

// Meant to be called from a signal handler, so it touches nothing but the atomics and the hook.
// False means that no counted call was under way.
bool LuaStack::interruptRunningScript() {
    if (g_luaStackRunningCalls.load() == 0) return false;
    lua_State* L = g_luaStackRunningState.load();
    if (!L) return false;
    // Raised before the hook is set, so that the ending of the interrupted call finds the flag and
    // passes the interruption outwards or clears it.
    g_luaStackInterrupting.store(true);
    // LuaJIT's lua_sethook is written to be called from a signal handler.
    lua_sethook(L, luaStackInterruptHook, kLuaStackInterruptMask, 1);
    return true;
}

// Takes the function and its arguments off the stack in every case and returns the lua_pcall
// status, 0 for success. The results callback runs only after a successful call that left at least
// one value, and it need not pop anything.
int LuaStack::callFunction(int numArgs, int numResults, const std::function<void(lua_State*, int)>& results,
                           CallReport report) {
    if (numArgs < 0) numArgs = 0;
    // Where the function lies; everything from there up is the call's.
    const int base = lua_gettop(_state) - numArgs - 1;
    if (base < 0) {
        lua_settop(_state, 0);
        return LUA_ERRRUN;
    }
    const bool quiet = report == CallReport::Quiet;
    int status;
    if (quiet) {
        LuaStackRunningCall running(_state);
        // A quiet call has no message handler: its error is neither logged nor shown to
        // __G__TRACKBACK__, and only the status tells of it. It still counts as a running call, so
        // it can be interrupted.
        status = lua_pcall(_state, numArgs, numResults, 0);
    } else {
        status = protectedCall(-(numArgs + 1), numArgs, numResults);
    }
    if (status == 0 && results) {
        // A reported call's results lie above the message handler, which
        // sits where the function was.
        const int count = lua_gettop(_state) - (quiet ? base : base + 1);
        if (count > 0) results(_state, count);
    }
    // Drops the results, or the error value, together with the message handler if there is one.
    lua_settop(_state, base);
    return status;
}

// Turns a failed native assertion into a Lua error while a call made by protectedCall is running.
// Without such a call there is nothing to catch the error, so it answers false and leaves the
// assertion to the caller.
bool LuaStack::handleAssert(const char* msg) {
    if (_callDepth == 0) return false;
    lua_pushfstring(_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
    // Unwinds to the innermost running protected call. LuaJIT unwinds C++
    // frames on the way, so the caller's destructors run.
    lua_error(_state);
    // lua_error does not return; this line only completes the signature.
    return true;
}

// Key and sign are copied by length, so they may hold zero bytes and the caller keeps its own
// buffers. Both must be non-empty; otherwise deciphering is switched off, and an earlier pair is
// dropped either way.
void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    cleanupXXTEAKeyAndSign();
    if (key && keyLen > 0 && sign && signLen > 0) {
        _xxteaKey = static_cast<char*>(std::malloc(keyLen));
        _xxteaSign = static_cast<char*>(std::malloc(signLen));
        if (!_xxteaKey || !_xxteaSign) {
            cleanupXXTEAKeyAndSign();
            return;
        }
        std::memcpy(_xxteaKey, key, keyLen);
        _xxteaKeyLength = keyLen;
        std::memcpy(_xxteaSign, sign, signLen);
        _xxteaSignLength = signLen;
        _xxteaEnabled = true;
    } else {
        _xxteaEnabled = false;
    }
}

// Pointers and lengths are reset as well, so it can be called repeatedly, by the setter and again
// by the destructor.
void LuaStack::cleanupXXTEAKeyAndSign() {
    if (_xxteaKey) {
        // The key is a secret: do not leave it in freed memory.
        std::memset(_xxteaKey, 0, _xxteaKeyLength);
        std::free(_xxteaKey);
        _xxteaKey = nullptr;
    }
    _xxteaKeyLength = 0;
    if (_xxteaSign) {
        std::free(_xxteaSign);
        _xxteaSign = nullptr;
    }
    _xxteaSignLength = 0;
    _xxteaEnabled = false;
}

bool LuaStack::hasSign(const char* chunk, int chunkSize) const {
    // The length is compared before the bytes, so memcmp does not read past a chunk shorter than
    // the sign.
    return _xxteaEnabled && chunk && chunkSize >= _xxteaSignLength &&
           std::memcmp(chunk, _xxteaSign, _xxteaSignLength) == 0;
}

// Takes the bytes after the sign and returns a buffer that the caller must release with std::free.
// Null means failure, which includes a chunk consisting of the sign alone, where the length is 0.
unsigned char* LuaStack::decipher(const unsigned char* data, int length, int* outLength) const {
    *outLength = 0;
    if (length <= 0) return nullptr;
    uint32_t len = 0;
    unsigned char* result =
        xxtea_decrypt_wrapper(data, static_cast<uint32_t>(length), reinterpret_cast<const unsigned char*>(_xxteaKey),
                              static_cast<uint32_t>(_xxteaKeyLength), &len);
    if (!result) return nullptr;
    if (len > INT_MAX) {
        std::free(result);
        return nullptr;
    }
    *outLength = static_cast<int>(len);
    return result;
}

// Compiles a chunk without running it and returns the Lua status. One value is left on the stack
// in every case: the function on 0, an error message otherwise. A chunk without the sign is loaded
// as it is, even when a key is set.
int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
    if (!chunk || chunkSize < 0) chunkSize = 0;
    if (!chunk) chunk = "";
    if (!chunkName) chunkName = "";

    if (hasSign(chunk, chunkSize)) {
        int len = 0;
        unsigned char* buffer = decipher(reinterpret_cast<const unsigned char*>(chunk) + _xxteaSignLength,
                                         chunkSize - _xxteaSignLength, &len);
        if (!buffer) {
            log("[LUA ERROR] cannot decipher script chunk %s", chunkName);
            lua_pushfstring(L, "cannot decipher script chunk %s", chunkName);
            return LUA_ERRSYNTAX;
        }
        const char* text = reinterpret_cast<const char*>(buffer);
        size_t size = static_cast<size_t>(len);
        if (luaStackHasBom(text, size)) {
            text += 3;
            size -= 3;
        }
        int r = luaL_loadbuffer(L, text, size, chunkName);
        // Freed only after the load, which reads from it, and through the original pointer, since
        // text may have moved three bytes forward.
        std::free(buffer);
        return r;
    }

    // A chunk shorter than the sign that starts like it is a truncated
    // enciphered chunk: compiling its bytes as source would only produce
    // a confusing message.
    if (_xxteaEnabled && chunkSize > 0 && chunkSize < _xxteaSignLength &&
        std::memcmp(chunk, _xxteaSign, chunkSize) == 0) {
        log("[LUA ERROR] truncated enciphered script chunk %s", chunkName);
        lua_pushfstring(L, "truncated enciphered script chunk %s", chunkName);
        return LUA_ERRSYNTAX;
    }

    size_t size = static_cast<size_t>(chunkSize);
    if (luaStackHasBom(chunk, size)) {
        chunk += 3;
        size -= 3;
    }
    return luaL_loadbuffer(L, chunk, size, chunkName);
}

// Hands the name over on the Lua stack, as a script would. The function called here empties that
// stack, so values a caller still needs must not be on it.
int LuaStack::loadChunksFromZIP(const char* zipFilePath) {
    pushString(zipFilePath);
    luaLoadChunksFromZIP(_state);
    bool ret = lua_toboolean(_state, -1) != 0;
    lua_pop(_state, 1);
    return ret;
}

// Compiles each module of the package and stores it in package.preload, where require looks first;
// a module runs only when it is required. The boolean left for Lua says whether the package could
// be opened, not whether each entry compiled.
int LuaStack::luaLoadChunksFromZIP(lua_State* L) {
    if (lua_gettop(L) < 1) return 0;
    const char* name = lua_tostring(L, -1);
    std::string zipFilename = name ? name : "";
    // The name has been copied by now, because emptying the stack may let Lua collect the string.
    lua_settop(L, 0);

    FileUtils* utils = FileUtils::getInstance();
    std::string fullPath = utils->fullPathForFilename(zipFilename);
    Data data = utils->getDataFromFile(fullPath);
    const char* bytes = reinterpret_cast<const char*>(data.getBytes());
    int64_t size = data.getSize();

    unsigned char* deciphered = nullptr;
    ZipFile* zip = nullptr;
    if (size > 0 && size <= INT_MAX && hasSign(bytes, static_cast<int>(size))) {
        int len = 0;
        deciphered = decipher(reinterpret_cast<const unsigned char*>(bytes) + _xxteaSignLength,
                              static_cast<int>(size) - _xxteaSignLength, &len);
        if (!deciphered) {
            log("[LUA ERROR] cannot decipher script package %s", zipFilename.c_str());
            lua_pushboolean(L, 0);
            return 1;
        }
        zip = ZipFile::createWithBuffer(deciphered, static_cast<uint64_t>(len));
    } else {
        if (data.isNull()) {
            lua_pushboolean(L, 0);
            return 1;
        }
        zip = ZipFile::createWithBuffer(bytes, static_cast<uint64_t>(size));
    }
    if (!zip) {
        // deciphered is null for a plain package, and std::free accepts that.
        std::free(deciphered);
        lua_pushboolean(L, 0);
        return 1;
    }

    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    for (std::string entry = zip->getFirstFilename(); !entry.empty(); entry = zip->getNextFilename()) {
        ssize_t entrySize = 0;
        unsigned char* entryBytes = zip->getFileData(entry, &entrySize);
        if (entryBytes && entrySize > 0 && entrySize <= INT_MAX) {
            // The entry "app/main.lua" becomes the module "app.main". Only the two script
            // extensions are cut off, so another ending stays part of the name.
            std::string moduleName = entry;
            size_t dot = moduleName.rfind('.');
            if (dot != std::string::npos) {
                std::string ext = moduleName.substr(dot);
                if (ext == kLuaStackSourceExt || ext == kLuaStackBytecodeExt) moduleName.erase(dot);
            }
            for (char& c : moduleName) {
                if (c == '\\' || c == '/') c = '.';
            }
            if (luaLoadBuffer(L, reinterpret_cast<const char*>(entryBytes), static_cast<int>(entrySize),
                              moduleName.c_str()) == 0) {
                // The preload table is just below the compiled function, which this call pops.
                lua_setfield(L, -2, moduleName.c_str());
            } else {
                // Drops the error message, so that the preload table is on top again for the next
                // entry.
                lua_pop(L, 1);
            }
        }
        std::free(entryBytes);
    }
    lua_pop(L, 2);
    lua_pushboolean(L, 1);
    // The zip object goes before the buffer it was created from.
    delete zip;
    std::free(deciphered);
    return 1;
}

}  // namespace cairn

// Called by require with the module name. Each template of package.path is tried with the
// extensions in a fixed order; if none gives a non-empty file, the name is looked up through
// Decrypt. Returning 0 sends require on to its next loader.
int cairn_lua_loader(lua_State* L) {
    static const std::string bytecodeExt(kLuaStackBytecodeExt);
    static const std::string jpgExt(kLuaStackJpgExt);
    static const std::string sourceExt(kLuaStackSourceExt);

    std::string filename(luaL_checkstring(L, 1));
    // The extension is removed before dots become slashes; otherwise "main.lua" would turn into
    // "main/lua".
    if (luaStackEndsWith(filename, bytecodeExt.c_str()))
        filename.erase(filename.size() - bytecodeExt.size());
    else if (luaStackEndsWith(filename, sourceExt.c_str()))
        filename.erase(filename.size() - sourceExt.size());
    for (char& c : filename) {
        if (c == '.') c = '/';
    }

    cairn::LuaStack* stack = luaStackFromState(L);
    if (!stack) return 0;

    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* pathText = lua_tostring(L, -1);
    std::string searchpath = pathText ? pathText : "";
    lua_pop(L, 1);

    cairn::FileUtils* utils = cairn::FileUtils::getInstance();
    cairn::Data chunk;
    std::string chunkName;
    size_t begin = 0;
    while (begin < searchpath.size()) {
        size_t next = searchpath.find(';', begin);
        if (next == std::string::npos) next = searchpath.size();
        std::string prefix = searchpath.substr(begin, next - begin);
        begin = next + 1;

        // For "app.main", the template "./scripts/?.lua" becomes "scripts/?" and then
        // "scripts/app/main", to which the extensions are added in turn.
        if (prefix.compare(0, 2, "./") == 0) prefix.erase(0, 2);
        if (luaStackEndsWith(prefix, bytecodeExt.c_str()))
            prefix.erase(prefix.size() - bytecodeExt.size());
        else if (luaStackEndsWith(prefix, sourceExt.c_str()))
            prefix.erase(prefix.size() - sourceExt.size());
        size_t q = prefix.find('?');
        while (q != std::string::npos) {
            prefix.replace(q, 1, filename);
            // The search goes on behind the inserted name, so a question mark within the name is
            // not expanded again.
            q = prefix.find('?', q + filename.size() + 1);
        }

        bool found = false;
        // The null entry stands for the path without an extension, tried last.
        for (const std::string* ext : {&bytecodeExt, &jpgExt, &sourceExt, static_cast<const std::string*>(nullptr)}) {
            std::string candidate = ext ? prefix + *ext : prefix;
            // The directory test matters most for the bare path: a folder may bear the same name
            // as the module.
            if (utils->isFileExist(candidate) && !utils->isDirectoryExist(candidate)) {
                chunkName = candidate;
                chunk = utils->getDataFromFile(candidate);
                found = true;
                break;
            }
        }
        if (found) break;
    }

    if (chunk.getSize() > 0 && chunk.getSize() <= INT_MAX) {
        stack->luaLoadBuffer(L, reinterpret_cast<const char*>(chunk.getBytes()), static_cast<int>(chunk.getSize()),
                             chunkName.c_str());
        // The loading status is not needed here: after a failure the value on top is the message,
        // and require adds a string returned by a loader to its own error text.
        return 1;
    }

    std::string fullPath = utils->fullPathForFilename(filename);
    cairn::Data stored = cairn::Decrypt::getInstance()->getFileData(fullPath, false);
    // Nothing stored under this name, or more bytes than an int can count, leaves the module to
    // the remaining loaders.
    if (stored.getSize() <= 0 || stored.getSize() > INT_MAX) return 0;
    stack->luaLoadBuffer(L, reinterpret_cast<const char*>(stored.getBytes()), static_cast<int>(stored.getSize()),
                         fullPath.c_str());
    return 1;
}
