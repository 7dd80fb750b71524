// Finding, deciphering and loading scripts: files along the search paths,
// package.path templates for require, zipped script packages, the cipher.
#include <zip.h>

#include <string>
#include <vector>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "base/xxtea.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"

namespace cairn {
namespace luatest {
namespace {

// Test-only key and sign; the real ones are settings of the shell.
const std::string kLoaderKey = "test-key-123";
// Stands in front of the enciphered bytes and tells the loader that a chunk needs deciphering.
const std::string kLoaderSign = "TESTSIGN";

// Builds a chunk as the loader expects it: the plain sign, then the enciphered text. The wrapper
// returns a buffer that the caller frees, so it is copied into the result first.
std::string encipher(const std::string& plain) {
    uint32_t len = 0;
    unsigned char* out = xxtea_encrypt_wrapper(
        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<uint32_t>(plain.size()),
        reinterpret_cast<const unsigned char*>(kLoaderKey.data()), static_cast<uint32_t>(kLoaderKey.size()), &len);
    std::string result = kLoaderSign + std::string(reinterpret_cast<char*>(out), len);
    free(out);
    return result;
}

// Entry names go in unchanged, backslashes included, which lets a test imitate archives packed
// elsewhere.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    for (const auto& e : entries) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zf, e.second.data(), static_cast<unsigned>(e.second.size()));
        zipCloseFileInZip(zf);
    }
    // The archive's directory is written on closing, so the file is complete only if this
    // succeeds.
    return zipClose(zf, nullptr) == ZIP_OK;
}

// Gives each test an empty bundle and data directory. Tests write scripts with put() and switch
// deciphering on with cipherOn(); until then chunks are taken as plain.
class LuaLoaderTest : public LuaEngineTest {
protected:
    void SetUp() override {
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
        os::Bundle::setMainBundlePath(bundle.path());
        os::setAppDataDirectory(data.path());
        // Creates the file utilities now, after the paths are set, so the engine's start finds
        // them bound to the temporary directories.
        ASSERT_NE(FileUtils::getInstance(), nullptr);
        LuaEngineTest::SetUp();
    }
    void TearDown() override {
        LuaEngineTest::TearDown();
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
    }
    // The purge makes a file visible that was looked up before it was written or replaced. A
    // failed assertion leaves only this helper, not the test that called it.
    void put(const std::string& name, const std::string& content) {
        ASSERT_TRUE(bundle.write(name, content));
        FileUtils::getInstance()->purgeCachedEntries();
    }
    void cipherOn() {
        _stack->setXXTEAKeyAndSign(kLoaderKey.data(), static_cast<int>(kLoaderKey.size()), kLoaderSign.data(),
                                   static_cast<int>(kLoaderSign.size()));
    }

    test::TempDir bundle;
    test::TempDir data;
};

// What the loaded scripts print: tests/bindings/scripting/loader.lua.
CAIRN_LUA_SCENARIOS(LuaLoaderTest, "scripting/loader.lua");

// Each script stores its own file name in ran, so the test sees which candidate was loaded and not
// just that one was. The last case cuts "a.luac.bak" at ".luac" to "a" and then finds a.lua.
TEST_F(LuaLoaderTest, ScriptFileProbesLuacThenJpgThenLua) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* name;
        const char* expected;
    } cases[] = {
        {"only .jpg present", {"src/main.jpg"}, "src/main.lua", "src/main.jpg"},
        {".luac wins over .lua", {"src/main.luac", "src/main.lua"}, "src/main.lua", "src/main.luac"},
        {".jpg wins over .lua", {"src/main.jpg", "src/main.lua"}, "src/main", "src/main.jpg"},
        {"none: the bare name", {"src/main"}, "src/main.lua", "src/main"},
        {"cut at the last .luac", {"a.lua"}, "a.luac.bak", "a.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        os::Bundle::setMainBundlePath(dir.path());
        // The old instance could still answer with paths from the previous case's directory.
        FileUtils::destroyInstance();
        for (const auto& f : c.files) ASSERT_TRUE(dir.write(f, "ran = '" + f + "'; return 5"));
        run("ran = nil");
        EXPECT_EQ(_engine->executeScriptFile(c.name), 5);
        EXPECT_EQ(globalString("ran"), c.expected);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // The cases' directories are gone, so the fixture's own bundle is put back before the last
    // lookup.
    FileUtils::destroyInstance();
    os::Bundle::setMainBundlePath(bundle.path());
    EXPECT_EQ(_engine->executeScriptFile("src/missing.lua"), 0);
}

TEST_F(LuaLoaderTest, EncipheredScriptRunsAndBadChunksFailCleanly) {
    cipherOn();
    test::LogCapture log;
    // The byte order mark is inside the cipher, so it can only be stripped after deciphering.
    put("src/good.lua", encipher("\xEF\xBB\xBFran = 'deciphered'; return 3"));
    put("src/plain.lua", "ran = 'plain'; return 4");
    std::string tampered = encipher("ran = 'tampered'; return 6");
    // The sign at the front stays whole, so the chunk still takes the cipher path and fails there,
    // not as plain text.
    tampered[tampered.size() - 2] ^= 0x5A;
    put("src/tampered.lua", tampered);
    put("src/stub.lua", kLoaderSign + "abc");  // body too short to decipher
    put("src/signonly.lua", kLoaderSign);
    // Three letters of the sign are not the sign: the chunk is compiled as plain text, and a lone
    // name is no Lua statement.
    put("src/short.lua", kLoaderSign.substr(0, 3));

    EXPECT_EQ(_engine->executeScriptFile("src/good.lua"), 3);
    EXPECT_EQ(globalString("ran"), "deciphered");
    EXPECT_EQ(_engine->executeScriptFile("src/plain.lua"), 4) << "a chunk without the sign loads as plain";
    EXPECT_EQ(globalString("ran"), "plain");

    for (const char* bad : {"src/tampered.lua", "src/stub.lua", "src/signonly.lua", "src/short.lua"}) {
        SCOPED_TRACE(bad);
        // Clearing ran shows that no part of a bad chunk was run, since the result 0 alone could
        // also come from a script that returns nothing.
        run("ran = nil");
        EXPECT_EQ(_engine->executeScriptFile(bad), 0);
        EXPECT_EQ(globalString("ran"), "<nil>");
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_TRUE(log.contains("cannot decipher script chunk")) << "a chunk that does not decipher is logged";
    EXPECT_TRUE(log.contains("truncated enciphered script chunk"));
    // Error messages about bad chunks must not carry the key or the sign.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kLoaderKey), std::string::npos) << line;
        EXPECT_EQ(line.find(kLoaderSign), std::string::npos) << line;
    }
}

TEST_F(LuaLoaderTest, LoadBufferHonoursTheCipherSwitch) {
    std::string signedChunk = encipher("return 1");
    // Cipher off: the signed bytes are compiled as they are, and fail.
    EXPECT_NE(_stack->luaLoadBuffer(L, signedChunk.data(), static_cast<int>(signedChunk.size()), "c"), 0);
    // Drops the error message that the failed load left on the stack.
    lua_settop(L, 0);
    std::string bom = "\xEF\xBB\xBFreturn 2";
    ASSERT_EQ(_stack->luaLoadBuffer(L, bom.data(), static_cast<int>(bom.size()), "bom"), 0);
    EXPECT_EQ(_stack->executeFunction(0), 2);

    cipherOn();
    // From here on the very same bytes that failed above load and run.
    EXPECT_TRUE(_stack->isXXTEAEnabled());
    ASSERT_EQ(_stack->luaLoadBuffer(L, signedChunk.data(), static_cast<int>(signedChunk.size()), "c"), 0);
    EXPECT_EQ(_stack->executeFunction(0), 1);
    std::string empty;
    // A chunk of no bytes is valid Lua and loads as a function that does nothing, with the cipher
    // on too.
    ASSERT_EQ(_stack->luaLoadBuffer(L, empty.data(), 0, "empty"), 0);
    lua_settop(L, 0);

    // An empty sign switches the cipher off and keeps no key.
    _stack->setXXTEAKeyAndSign(kLoaderKey.data(), static_cast<int>(kLoaderKey.size()), "", 0);
    EXPECT_FALSE(_stack->isXXTEAEnabled());
}

// The deciphered buffer is padded to whole words and ends with a zero
// byte: LuaJIT gets exactly the deciphered length, or it would compile the
// padding as source.
TEST_F(LuaLoaderTest, DecipheredChunksLoadAtTheirExactLength) {
    cipherOn();
    // The lengths run from 8 to 12 bytes, so they cover each remainder of a 4-byte word: 0, 1, 2,
    // 3 and 0 again. Padding taken as source would fail to compile or change the number.
    const char* const sources[] = {"return 1", "return 12", "return 123", "return 1234", "return 12345"};
    const int values[] = {1, 12, 123, 1234, 12345};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(sources[i]);
        const std::string chunk = encipher(sources[i]);
        ASSERT_EQ(_stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "exact"), 0)
            << lua_tostring(L, -1);
        EXPECT_EQ(_stack->executeFunction(0), values[i]);
        lua_settop(L, 0);
    }
}

TEST_F(LuaLoaderTest, RequireWalksThePathTemplates) {
    put("src/app/views/Main.jpg", "return 'jpg'");
    put("src/app/views/Main.lua", "return 'lua'");
    put("src/app/views/Other", "return 'bare'");
    put("lib/util.luac", "return 'luac'");
    put("dot/mod.lua", "return 'dot'");
    put("broken.lua", "return (");
    _engine->addSearchPath("src");
    // The templates are tried with the search path. "app.views.Main" becomes app/views/Main, found
    // under src, where .jpg comes before .lua. "util.luac" loses its ending and matches lib/?.lua
    // as lib/util.luac, and "mod" is found through ./dot/?.
    run("package.path = package.path .. ';lib/?.lua;./dot/?;?.lua'");
    run("a = require 'app.views.Main'; b = require 'app.views.Other'; c = require 'util.luac'; d = require 'mod'");
    EXPECT_EQ(globalString("a"), "jpg");
    EXPECT_EQ(globalString("b"), "bare");
    EXPECT_EQ(globalString("c"), "luac");
    EXPECT_EQ(globalString("d"), "dot");

    // A file that is found but does not compile must report its own name and not pass for a
    // missing module.
    run("ok, err = pcall(require, 'broken')");
    EXPECT_NE(globalString("err").find("broken.lua"), std::string::npos) << globalString("err");
    run("ok, err = pcall(require, 'nowhere.at.all')");
    EXPECT_NE(globalString("err").find("not found"), std::string::npos) << globalString("err");

    // The engine's loader sits right after the preload searcher.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // Lua 5.1 has four searchers, so the engine's makes five. At index 2 it comes before Lua's own
    // file searcher, while preloaded modules still win.
    EXPECT_EQ(lua_objlen(L, -1), 5u);
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), &cairn_lua_loader);
    lua_settop(L, 0);
}

TEST_F(LuaLoaderTest, ReloadForgetsAndRequiresAgain) {
    put("counter.lua", "loads = (loads or 0) + 1; return loads");
    // The second require is answered from package.loaded, so the script runs once and loads stays
    // 1.
    run("package.path = '?.lua'; require 'counter'; require 'counter'");
    EXPECT_EQ(globalNumber("loads"), 1);
    // The reload clears that entry and runs the script again, which makes it 2.
    _engine->reload("counter");
    EXPECT_EQ(globalNumber("loads"), 2);
    // An empty or null name gives 1 and no error.
    EXPECT_EQ(_engine->reload(""), 1);
    EXPECT_EQ(_engine->reload(nullptr), 1);
}

TEST_F(LuaLoaderTest, ZippedPackagesBecomePreloadedModules) {
    cipherOn();
    // Module names drop the script ending and turn both kinds of slash into dots, so "lib\x.luac"
    // becomes lib.x, while readme.txt keeps its name. Only one entry is enciphered: plain and
    // enciphered entries may share an archive.
    ASSERT_TRUE(writeZip(bundle.file("pack.zip"), {
                                                      {"src/app/init.lua", "return 'init'"},
                                                      {"lib\\x.luac", "return 'x'"},
                                                      {"readme.txt", "return 'readme'"},
                                                      {"secret.lua", encipher("return 'secret'")},
                                                      {"bad.lua", "return ("},
                                                      {"empty.lua", ""},
                                                  }));
    // The broken and the empty entry are left out of package.preload, but they do not make the
    // whole archive fail.
    EXPECT_TRUE(_stack->loadChunksFromZIP("pack.zip"));
    EXPECT_EQ(lua_gettop(L), 0);
    run("a = require 'src.app.init'; b = require 'lib.x'; c = package.preload['readme.txt']();"
        "d = require 'secret'; bad = package.preload['bad']; empty = package.preload['empty']");
    EXPECT_EQ(globalString("a"), "init");
    EXPECT_EQ(globalString("b"), "x");
    EXPECT_EQ(globalString("c"), "readme");
    EXPECT_EQ(globalString("d"), "secret");
    EXPECT_EQ(globalString("bad"), "<nil>");
    EXPECT_EQ(globalString("empty"), "<nil>");

    // The whole archive may be enciphered too.
    ASSERT_TRUE(writeZip(bundle.file("inner.zip"), {{"z.lua", "return 'z'"}}));
    // The zip is enciphered as one block, so it must be deciphered before its entries can be
    // listed.
    put("whole.zip", encipher(test::readFile(bundle.file("inner.zip"))));
    EXPECT_TRUE(_stack->loadChunksFromZIP("whole.zip"));
    run("z = require 'z'");
    EXPECT_EQ(globalString("z"), "z");

    // Three failures at different steps: bytes that are no zip, a signed body too short to
    // decipher, and a file that is not there.
    put("notazip.zip", "plain text");
    put("badcipher.zip", kLoaderSign + "abc");
    EXPECT_FALSE(_stack->loadChunksFromZIP("notazip.zip"));
    EXPECT_FALSE(_stack->loadChunksFromZIP("badcipher.zip"));
    EXPECT_FALSE(_stack->loadChunksFromZIP("missing.zip"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(_stack->luaLoadChunksFromZIP(L), 0) << "nothing on the stack: no result";
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
