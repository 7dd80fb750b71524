// The whole-file reads, and the FileUtils functions that pair a synchronous
// form with an asynchronous one. Their results differ (a value, or the object itself), so they are
// written here instead of in the class table. The asynchronous forms take
// any value as the callback, never call it and return at once; the engine
// still carries the operation out on its worker.
#include <cstdint>
#include <string>

#include "base/Data.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {
namespace lua_cairn_fileutils_manual {

class FileUtilsAccess : public FileUtils {
public:
    static FileUtils* current() { return s_sharedFileUtils; }
};

bool toStrings(lua_State* L, int first, int count, std::string* out, const char* message) {
    for (int i = 0; i < count; ++i)
        if (!luaval_to_std_string(L, first + i, &out[i], message)) return false;
    return true;
}

void pushResult(lua_State* L, bool value) { tolua_pushboolean(L, value); }
void pushResult(lua_State* L, int64_t value) { tolua_pushnumber(L, static_cast<lua_Number>(value)); }
void pushResult(lua_State* L, const std::string& value) { bindings::pushString(L, value); }

// (path) gives the synchronous result; (path, callback) runs the
// asynchronous form and returns self. No form that converts: the
// wrong-number error.
template <class Sync, class Async>
int pathOperation(lua_State* L, const char* message, const char* wrapper, Sync sync, Async async) {
    auto* files = bindings::self<FileUtils>(L, "cc.FileUtils", wrapper);
    int argc = lua_gettop(L) - 1;
    std::string path;
    if ((argc == 1 || argc == 2) && luaval_to_std_string(L, 2, &path, message)) {
        if (argc == 1) {
            pushResult(L, sync(files, path));
        } else {
            async(files, path);
            lua_settop(L, 1);
        }
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, message, argc, 1);
}

// (value, full path) gives the synchronous result; (value, full path,
// callback) hands the engine its own copy of the value and returns self.
template <class V, class Convert, class Sync, class Async>
int writeOperation(lua_State* L, const char* message, const char* wrapper, Convert convert, Sync sync, Async async) {
    auto* files = bindings::self<FileUtils>(L, "cc.FileUtils", wrapper);
    int argc = lua_gettop(L) - 1;
    V value;
    std::string path;
    if ((argc == 2 || argc == 3) && convert(L, 2, &value, message) && luaval_to_std_string(L, 3, &path, message)) {
        if (argc == 2) {
            tolua_pushboolean(L, sync(files, value, path));
        } else {
            async(files, std::move(value), path);
            lua_settop(L, 1);
        }
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, message, argc, 2);
}

}  // namespace lua_cairn_fileutils_manual
}  // namespace cairn

namespace fm = cairn::lua_cairn_fileutils_manual;
using cairn::FileUtils;

// The two whole-file reads take exactly one name, a string (a number reads
// as its text); they act on the shared instance, whatever the receiver.
namespace cairn {
namespace lua_cairn_fileutils_manual {
bool wholeFileName(lua_State* L, const char* message, std::string* name) {
    int argc = lua_gettop(L) - 1;
    if (argc != 1 || !lua_isstring(L, 2) || !luaval_to_std_string(L, 2, name, message)) {
        bindings::wrongCount(L, bindings::CountText::Plain, message, argc, 1);
        return false;
    }
    return true;
}
}  // namespace lua_cairn_fileutils_manual
}  // namespace cairn

// The text of the file up to its first zero byte, as a C string would read
// it; the empty string for a file that cannot be read.
int lua_cairn_FileUtils_getStringFromFile(lua_State* L) {
    std::string name;
    if (!fm::wholeFileName(L, "cc.FileUtils:getStringFromFile", &name)) return 0;
    FileUtils* files = FileUtils::getInstance();
    const std::string text = files->getStringFromFile(files->fullPathForFilename(name));
    lua_pushstring(L, text.c_str());
    return 1;
}

// The file's bytes as they are, zero bytes kept; nil when there are none.
int lua_cairn_FileUtils_getDataFromFile(lua_State* L) {
    std::string name;
    if (!fm::wholeFileName(L, "cc.FileUtils:getDataFromFile", &name)) return 0;
    const cairn::Data data = FileUtils::getInstance()->getDataFromFile(name);
    if (data.isNull())
        lua_pushnil(L);
    else
        lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    return 1;
}

int lua_cairn_FileUtils_isFileExist(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:isFileExist", "lua_cairn_FileUtils_isFileExist",
        [](FileUtils* f, const std::string& p) { return f->isFileExist(p); },
        [](FileUtils* f, const std::string& p) { f->isFileExist(p, nullptr); });
}

int lua_cairn_FileUtils_isDirectoryExist(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:isDirectoryExist", "lua_cairn_FileUtils_isDirectoryExist",
        [](FileUtils* f, const std::string& p) { return f->isDirectoryExist(p); },
        [](FileUtils* f, const std::string& p) { f->isDirectoryExist(p, nullptr); });
}

int lua_cairn_FileUtils_createDirectory(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:createDirectory", "lua_cairn_FileUtils_createDirectory",
        [](FileUtils* f, const std::string& p) { return f->createDirectory(p); },
        [](FileUtils* f, const std::string& p) { f->createDirectory(p, nullptr); });
}

int lua_cairn_FileUtils_removeDirectory(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:removeDirectory", "lua_cairn_FileUtils_removeDirectory",
        [](FileUtils* f, const std::string& p) { return f->removeDirectory(p); },
        [](FileUtils* f, const std::string& p) { f->removeDirectory(p, nullptr); });
}

int lua_cairn_FileUtils_removeFile(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:removeFile", "lua_cairn_FileUtils_removeFile",
        [](FileUtils* f, const std::string& p) { return f->removeFile(p); },
        [](FileUtils* f, const std::string& p) { f->removeFile(p, nullptr); });
}

int lua_cairn_FileUtils_getFileSize(lua_State* L) {
    return fm::pathOperation(
        L, "cc.FileUtils:getFileSize", "lua_cairn_FileUtils_getFileSize",
        [](FileUtils* f, const std::string& p) { return static_cast<int64_t>(f->getFileSize(p)); },
        [](FileUtils* f, const std::string& p) { f->getFileSize(p, nullptr); });
}

// (old, new): two full paths. (dir, old name, new name) is tried first with
// three arguments; a third argument the string conversion refuses makes it
// the asynchronous two-path form. (dir, old, new, callback): asynchronous.
int lua_cairn_FileUtils_renameFile(lua_State* L) {
    const char* message = "cc.FileUtils:renameFile";
    auto* files = cairn::bindings::self<FileUtils>(L, "cc.FileUtils", "lua_cairn_FileUtils_renameFile");
    int argc = lua_gettop(L) - 1;
    std::string s[3];
    if (argc == 2 && fm::toStrings(L, 2, 2, s, message)) {
        tolua_pushboolean(L, files->renameFile(s[0], s[1]));
        return 1;
    }
    if (argc == 3) {
        if (fm::toStrings(L, 2, 3, s, message)) {
            tolua_pushboolean(L, files->renameFile(s[0], s[1], s[2]));
            return 1;
        }
        if (fm::toStrings(L, 2, 2, s, message)) {
            files->renameFile(s[0], s[1], std::function<void(bool)>());
            lua_settop(L, 1);
            return 1;
        }
    }
    if (argc == 4 && fm::toStrings(L, 2, 3, s, message)) {
        files->renameFile(s[0], s[1], s[2], std::function<void(bool)>());
        lua_settop(L, 1);
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, message, argc, 3);
}

int lua_cairn_FileUtils_writeStringToFile(lua_State* L) {
    return fm::writeOperation<std::string>(
        L, "cc.FileUtils:writeStringToFile", "lua_cairn_FileUtils_writeStringToFile", luaval_to_std_string,
        [](FileUtils* f, const std::string& v, const std::string& p) { return f->writeStringToFile(v, p); },
        [](FileUtils* f, std::string v, const std::string& p) { f->writeStringToFile(std::move(v), p, nullptr); });
}

int lua_cairn_FileUtils_writeValueMapToFile(lua_State* L) {
    return fm::writeOperation<cairn::ValueMap>(
        L, "cc.FileUtils:writeValueMapToFile", "lua_cairn_FileUtils_writeValueMapToFile", luaval_to_ccvaluemap,
        [](FileUtils* f, const cairn::ValueMap& v, const std::string& p) { return f->writeValueMapToFile(v, p); },
        [](FileUtils* f, cairn::ValueMap v, const std::string& p) {
            f->writeValueMapToFile(std::move(v), p, nullptr);
        });
}

int lua_cairn_FileUtils_writeValueVectorToFile(lua_State* L) {
    return fm::writeOperation<cairn::ValueVector>(
        L, "cc.FileUtils:writeValueVectorToFile", "lua_cairn_FileUtils_writeValueVectorToFile", luaval_to_ccvaluevector,
        [](FileUtils* f, const cairn::ValueVector& v, const std::string& p) { return f->writeValueVectorToFile(v, p); },
        [](FileUtils* f, cairn::ValueVector v, const std::string& p) {
            f->writeValueVectorToFile(std::move(v), p, nullptr);
        });
}

// The userdata scripts hold of the destroyed instance is emptied: calls
// through it are refused, and getInstance pushes the next instance afresh.
int lua_cairn_FileUtils_destroyInstance(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.FileUtils:destroyInstance", argc,
                                           0);
    FileUtils* old = fm::FileUtilsAccess::current();
    FileUtils::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, old, "cc.FileUtils");
    lua_settop(L, 1);
    return 1;
}
