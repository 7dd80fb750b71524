// The extension library of the scripts: cc.Crypto, cc.Native, cc.Network,
// cc.HelperFunc and the preloaded modules.
#include <zip.h>

#include <fstream>
#include <string>
#include <vector>

#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/os/AppLifecycleTesting.h"
#include "platform/os/DeviceServicesTesting.h"
#include "platform/os/NativeDialogsTesting.h"
#include "platform/os/NetworkInfoTesting.h"
#include "script_libs/extensions/Native.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace luatest {
namespace {

// Runs Lua snippets against the extension library in the base fixture's Lua state and compares the
// results with published vectors, faked platform services and files in a temporary directory. Raw
// bytes enter Lua as globals through setBytes, run executes statements, and eval brings one result
// back as a string, so numbers and booleans are compared as text. SetUp registers the extensions
// on an empty stack, which eval relies on. TearDown clears the state that is reached through
// static calls, so a test that installs an override, a hook or a natives object leaves that to it.
std::string unhex(const std::string& hex) {
    std::string out;
    // The test on i + 1 drops an odd last digit instead of converting it alone: "6bc" gives the
    // single byte 0x6b.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class ExtensionLibraryTest : public LuaEngineTest {
protected:
    // The base SetUp comes first because the extensions are registered into its L.
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_extra_lua_extensions(L);
        // eval reads its result at stack index 1, so a value left over from registration would be
        // taken for the result of the first expression.
        ASSERT_EQ(lua_gettop(L), 0);
    }
    // The singleton, the overrides, the hook and the natives object are not members of the fixture
    // and would carry over into the next test if they stayed set. The base TearDown comes last,
    // after everything that was set on top of it.
    void TearDown() override {
        NativeIOS::destroyInstance();
        os::setInterfaceAddressesOverride(std::nullopt);
        os::setReachabilityFlagsOverride(std::nullopt);
        // The hook from DeviceQueriesAndUrls holds a reference to a local vector of that test,
        // which is already destroyed here, so it must not stay installed.
        os::AppLifecycleTesting::setOpenURLHook(nullptr);
        GameGlobalsNatives::set(nullptr);
        LuaEngineTest::TearDown();
    }

    // The one result of `expr`, a string as its bytes and nil as "<nil>".
    std::string eval(const std::string& expr) {
        // The expression becomes a whole chunk. It may leave several results on the stack, of
        // which only the first is read.
        const std::string code = "return " + expr;
        if (luaL_dostring(L, code.c_str()) != 0) {
            // The message is copied before the stack is cleared, because Lua may free the string
            // once nothing refers to it.
            std::string e = lua_tostring(L, -1);
            lua_settop(L, 0);
            // Records the failure but lets the test go on. The marker returned next differs from
            // the values the tests expect.
            ADD_FAILURE() << expr << ": " << e;
            return "<error>";
        }
        std::string out = "<nil>";
        // No result and a nil result look the same here. A test that must tell them apart counts
        // with select('#', ...) in Lua.
        if (lua_isnoneornil(L, 1)) {
        } else if (lua_type(L, 1) == LUA_TSTRING) {
            // The length comes from Lua, so a result with zero bytes inside, such as "\0\xff",
            // arrives whole.
            size_t n = 0;
            const char* s = lua_tolstring(L, 1, &n);
            out.assign(s, n);
        } else {
            // Other types go through Lua's own tostring: the number 32 becomes "32" and a boolean
            // "true" or "false".
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            out = lua_tostring(L, -1);
        }
        // Also drops any further results, so the next call finds index 1 free again.
        lua_settop(L, 0);
        return out;
    }
    // Sets global `name` to raw bytes.
    void setBytes(const char* name, const std::string& bytes) {
        // The explicit length keeps zero bytes, and passing the data as a value avoids escaping it
        // inside Lua source.
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    test::TempDir dir;
};

TEST_F(ExtensionLibraryTest, AesMatchesTheNistEcbVectorsAndPadsWithPkcs7) {
    // NIST SP 800-38A, F.1.5 (ECB-AES256), four blocks.
    const std::string key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string plain = unhex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher = unhex(
        "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
        "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
    setBytes("key", key);
    setBytes("plain", plain);
    // The 64 bytes of plain text fill four blocks exactly, the case in which PKCS#7 adds a fifth
    // block made of padding only: 64 + 16 = 80.
    run("enc = cc.Crypto:encryptAES256(plain, #plain, key, #key)");
    const std::string enc = eval("enc");
    ASSERT_EQ(enc.size(), 80u);  // a whole block of padding follows
    // ECB encrypts each block on its own, so the added padding block cannot change the first four,
    // and these must equal the published cipher text.
    EXPECT_EQ(enc.substr(0, 64), cipher);
    EXPECT_EQ(eval("cc.Crypto:decryptAES256(enc, #enc, key, #key)"), plain);

    // Padding adds between 1 and 16 bytes, so 16 bytes grow to 32 and even empty input gives one
    // block of 16.
    EXPECT_EQ(eval("#cc.Crypto:encryptAES256(string.rep('x', 16), 16, 'k', 1)"), "32");
    EXPECT_EQ(eval("#cc.Crypto:encryptAES256('', 0, 'k', 1)"), "16");
    // Only a whole number of blocks with good padding decrypts.
    EXPECT_EQ(eval("cc.Crypto:decryptAES256(string.sub(enc, 1, 15), 15, key, #key)"), "<nil>");
    // The length is a whole number of blocks, so it is the padding check that fails after
    // decrypting with another key. The inputs are fixed, so the outcome does not vary between
    // runs.
    EXPECT_EQ(eval("cc.Crypto:decryptAES256(enc, #enc, 'other', 5)"), "<nil>");

    // Keys: only the first 32 bytes count; a short key is zero-padded.
    run("long = key .. 'tail'; short = 'abc'; padded = 'abc' .. string.rep('\\0', 29)");
    // The long key has 32 + 4 bytes, and its tail must make no difference.
    EXPECT_EQ(eval("cc.Crypto:encryptAES256(plain, #plain, long, #long) == enc"), "true");
    // The short key has 3 bytes; with 29 zero bytes after it, it is the 32-byte key on the other
    // side.
    EXPECT_EQ(eval("cc.Crypto:encryptAES256('data', 4, short, 3) == cc.Crypto:encryptAES256('data', 4, padded, 32)"),
              "true");
    EXPECT_EQ(eval("cc.Crypto.getAES256KeyLength()"), "32");
    // The colon passes cc.Crypto itself as an extra first argument, so the function has to give
    // the same answer with and without it.
    EXPECT_EQ(eval("cc.Crypto:getAES256KeyLength()"), "32");
}

// Scripts pass each length apart from its string. A length beyond the end is cut to the real size,
// for data and keys alike, while a smaller one is honoured.
TEST_F(ExtensionLibraryTest, LengthsPastTheirStringsAreCut) {
    // Under ASan a read past the Lua string would stop the test here.
    EXPECT_EQ(eval("cc.Crypto:encryptAES256('abc', 100000, 'key', 100000) == cc.Crypto:encryptAES256('abc', 3, "
                   "'key', 3)"),
              "true");
    EXPECT_EQ(eval("cc.Crypto:encodeBase64('abc', 100000)"), "YWJj");
    // Only "ab" is encoded, hence the one padding character.
    EXPECT_EQ(eval("cc.Crypto:encodeBase64('abc', 2)"), "YWI=");
    EXPECT_EQ(eval("cc.Crypto:encryptXXTEA('abc', 100000, 'k', 100000) == cc.Crypto:encryptXXTEA('abc', 3, 'k', 1)"),
              "true");
    // A negative length and the NaN from 0/0 both count as zero, so this equals encrypting empty
    // data with an empty key.
    EXPECT_EQ(eval("cc.Crypto:encryptAES256('abc', -5, 'k', 0/0) == cc.Crypto:encryptAES256('', 0, '', 0)"), "true");
}

// The lengths are those of the literals: 11 bytes of text and 6 of key.
TEST_F(ExtensionLibraryTest, XxteaRoundTripsAndBadCiphertextGivesNil) {
    run("e = cc.Crypto:encryptXXTEA('hello world', 11, 'secret', 6)");
    EXPECT_NE(eval("e"), "hello world");
    EXPECT_EQ(eval("cc.Crypto:decryptXXTEA(e, #e, 'secret', 6)"), "hello world");
    // XXTEA works on 32-bit words, and 5 bytes are not a whole number of them.
    EXPECT_EQ(eval("cc.Crypto:decryptXXTEA('short', 5, 'secret', 6)"), "<nil>");
}

TEST_F(ExtensionLibraryTest, Base64FollowsRfc4648AndStopsAtTheFirstForeignCharacter) {
    // Lengths 1 to 6 meet each remainder modulo 3 twice, so two, one and no padding characters all
    // occur in both directions.
    const std::vector<std::pair<std::string, std::string>> vectors = {{"f", "Zg=="},         {"fo", "Zm8="},
                                                                      {"foo", "Zm9v"},       {"foob", "Zm9vYg=="},
                                                                      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        setBytes("plain", v.first);
        setBytes("text", v.second);
        EXPECT_EQ(eval("cc.Crypto:encodeBase64(plain, #plain)"), v.second) << v.first;
        EXPECT_EQ(eval("cc.Crypto:decodeBase64(text)"), v.first) << v.second;
    }
    // Empty input gives nil in both directions, not an empty string.
    EXPECT_EQ(eval("cc.Crypto:encodeBase64('', 0)"), "<nil>");
    EXPECT_EQ(eval("cc.Crypto:decodeBase64('')"), "<nil>");
    // The first four characters decode to "foo"; the line break ends the decoding, and the valid
    // group after it is ignored without an error.
    EXPECT_EQ(eval("cc.Crypto:decodeBase64('Zm9v\\nYmFy')"), "foo");
    EXPECT_EQ(eval("cc.Crypto:decodeBase64('Zm9v\\0YmFy')"), "foo");
    EXPECT_EQ(eval("cc.Crypto:decodeBase64('Z')"), "<nil>");  // one character carries no byte
    EXPECT_EQ(eval("cc.Crypto:encodeBase64('\\0\\255', 2)"), "AP8=");
    // The expected string needs its explicit length, since a plain literal would end at the
    // leading zero byte.
    EXPECT_EQ(eval("cc.Crypto:decodeBase64('AP8=')"), std::string("\0\xff", 2));
}

TEST_F(ExtensionLibraryTest, Md5OfTextsAndFiles) {
    // RFC 1321, appendix A.5.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        setBytes("text", v.first);
        EXPECT_EQ(eval("cc.Crypto:MD5(text)"), v.second) << v.first;
    }
    // Only the part before a zero byte is digested.
    EXPECT_EQ(eval("cc.Crypto:MD5('abc\\0def')"), "900150983cd24fb0d6963f7d28e17f72");
    // With true as second argument the digest comes back as 16 raw bytes instead of 32 hex digits.
    EXPECT_EQ(eval("cc.Crypto:MD5('abc', true)"), unhex("900150983cd24fb0d6963f7d28e17f72"));
    // nil is digested like an empty text, giving the first vector of the table.
    EXPECT_EQ(eval("cc.Crypto:MD5(nil)"), "d41d8cd98f00b204e9800998ecf8427e");

    // More than one read chunk.
    ASSERT_TRUE(dir.write("big.bin", std::string(3000, 'a')));
    ASSERT_TRUE(dir.write("abc.txt", "abc"));
    setBytes("big", dir.file("big.bin"));
    setBytes("abc", dir.file("abc.txt"));
    EXPECT_EQ(eval("cc.Crypto:MD5File(abc)"), "900150983cd24fb0d6963f7d28e17f72");
    // The file digest is checked against the in-memory one, which the vectors above have already
    // covered.
    EXPECT_EQ(eval("cc.Crypto:MD5File(big) == cc.Crypto:MD5(string.rep('a', 3000))"), "true");

    // The capture must exist before the failing call, because the log line naming the path is part
    // of what is tested.
    test::LogCapture log;
    setBytes("missing", dir.file("missing.txt"));
    EXPECT_EQ(eval("cc.Crypto:MD5File(missing)"), "<nil>");
    EXPECT_TRUE(log.contains(dir.file("missing.txt")));
}

TEST_F(ExtensionLibraryTest, AlertButtonsAndTheListener) {
    // The literals join with nothing between them, as in "'Cancel')first = ...", which Lua reads
    // as two statements.
    run("cc.Native:createAlert('Title', 'Message', 'Cancel')"
        "first = cc.Native:addAlertButton('One'); second = cc.Native:addAlertButton()"
        "cc.Native:showAlert(function(e) got = e.action .. ':' .. e.buttonIndex end)");
    // Button indexes count from 0 and the cancel button holds 0, so the added buttons get 1 and 2.
    EXPECT_EQ(globalNumber("first"), 1);
    EXPECT_EQ(globalNumber("second"), 2);
    os::AlertView* alert = os::AlertView::visible();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "Message");
    EXPECT_EQ(alert->buttonTitle(0), "Cancel");
    // The button added without a title shows "Button".
    EXPECT_EQ(alert->buttonTitle(2), "Button");

    // The tap takes an index from 0 but the listener sees one from 1, so tapping button 2 reports
    // "clicked:3".
    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(2));
    EXPECT_EQ(globalString("got"), "clicked:3");
    // The tapped alert is gone; a new one can be made.
    EXPECT_FALSE(NativeIOS::sharedInstance()->hasAlert());
    // Without an alert the call returns 0. That is also the index of the first button of an alert
    // without a cancel button, as seen further down, so the number alone does not tell a script
    // that an alert exists.
    EXPECT_EQ(eval("cc.Native:addAlertButton('x')"), "0");

    // nil as title and message is accepted, and the cancel button reaches the listener like the
    // others, as index 0 + 1.
    run("cc.Native:createAlert(nil, nil, 'Cancel'); cc.Native:showAlert(function(e) got = e.buttonIndex end)");
    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_EQ(globalNumber("got"), 1);

    // No cancel title, no cancel button.
    run("cc.Native:createAlert('t', 'm'); only = cc.Native:addAlertButton('Only')");
    EXPECT_EQ(globalNumber("only"), 0);
    // This alert was made but not shown; cancelling must discard it all the same.
    run("cc.Native:cancelAlert()");
    EXPECT_FALSE(NativeIOS::sharedInstance()->hasAlert());
}

TEST_F(ExtensionLibraryTest, AlertsThatDoNotExistDoNothing) {
    // With no alert made, the listener must not be kept for later: the global stays unset and is
    // checked again after the tap on the next alert.
    run("cc.Native:showAlert(function() called = true end)");
    EXPECT_EQ(os::AlertView::visible(), nullptr);
    EXPECT_FALSE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    run("cc.Native:cancelAlert()");

    // A second create keeps the first alert.
    run("cc.Native:createAlert('first', '', ''); cc.Native:createAlert('second', '', 'c'); cc.Native:showAlert(42)");
    ASSERT_NE(os::AlertView::visible(), nullptr);
    EXPECT_EQ(os::AlertView::visible()->title(), "first");
    // A listener that is not a function: the tap reaches nobody.
    run("cc.Native:addAlertButton('b')");
    // The tap itself succeeds, as the alert and its button exist. It also ends this alert, so that
    // the next create is not ignored.
    EXPECT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_EQ(globalString("called"), "<nil>");

    // A listener that cancels its own alert and opens the next keeps the
    // next one.
    run("cc.Native:createAlert('a', '', 'ok');"
        "cc.Native:showAlert(function() cc.Native:cancelAlert(); cc.Native:createAlert('b', '', 'ok') end)");
    // The alert changes while the tap is still being handled. If the tap dropped whatever alert is
    // current after the listener has run, "b" would be lost and hasAlert would be false.
    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_TRUE(NativeIOS::sharedInstance()->hasAlert());

    // Each call is made twice in a row, and the indicator must end up shown after the first pair
    // and hidden after the second.
    run("cc.Native:showActivityIndicator(); cc.Native:showActivityIndicator()");
    EXPECT_TRUE(os::ActivityIndicator::isShown());
    run("cc.Native:hideActivityIndicator(); cc.Native:hideActivityIndicator()");
    EXPECT_FALSE(os::ActivityIndicator::isShown());
}

// Gives the two device queries fixed answers, so the test does not depend on the machine it runs
// on.
class ExtensionTestNatives : public GameGlobalsNatives {
public:
    std::string getMachineCode() override { return "device-42"; }
    std::string getPhoneName() override { return "Test Phone"; }
};

TEST_F(ExtensionLibraryTest, DeviceQueriesAndUrls) {
    // The test keeps no pointer to the object; TearDown replaces it with null.
    GameGlobalsNatives::set(new ExtensionTestNatives());
    EXPECT_EQ(eval("cc.Native:getOpenUDID()"), "device-42");
    EXPECT_EQ(eval("cc.Native:getDeviceName()"), "Test Phone");
    EXPECT_EQ(eval("cc.Native:getInputText('t', 'm', 'v')"), "");
    std::vector<std::string> opened;
    os::AppLifecycleTesting::setOpenURLHook([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Calls without a string, with no argument or with a table, must neither raise an error nor
    // reach the hook, so a single address is recorded.
    run("cc.Native:openURL('https://example.org/a'); cc.Native:openURL(); cc.Native:openURL({})");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});
    // The list of played sounds is shared by the process, so it is emptied before the calls that
    // are counted.
    os::clearPlayedSystemSounds();
    run("cc.Native:vibrate(); cc.Native:regsiterAccount('a', 'b'); cc.Native:regsiterColck(1, true)");
    // The single entry shows that the two calls after vibrate play nothing.
    EXPECT_EQ(os::playedSystemSounds(), std::vector<int>{4095});
}

TEST_F(ExtensionLibraryTest, NetworkStatusFromTheInterfaces) {
    // The expected values are kept as text because eval returns text.
    struct Case {
        const char* name;
        std::vector<os::InterfaceAddress> interfaces;
        const char* status;
        const char* wifi;
        const char* internet;
    };
    const std::vector<Case> cases = {
        {"Wi-Fi", {os::makeInterfaceAddress("en0", "192.168.1.20")}, "1", "true", "true"},
        {"cellular", {os::makeInterfaceAddress("pdp_ip0", "10.20.30.40")}, "2", "false", "true"},
        {"none", {os::makeInterfaceAddress("lo0", "127.0.0.1")}, "0", "false", "false"},
    };
    for (const Case& c : cases) {
        // Replaces the interface list for one case. The last list stays in force until TearDown
        // removes it.
        os::setInterfaceAddressesOverride(c.interfaces);
        EXPECT_EQ(eval("cc.Network:getInternetConnectionStatus()"), c.status) << c.name;
        EXPECT_EQ(eval("cc.Network:isLocalWiFiAvailable()"), c.wifi) << c.name;
        EXPECT_EQ(eval("cc.Network:isInternetConnectionAvailable()"), c.internet) << c.name;
        // Whether a host can be reached is expected to agree with the internet column in each
        // case.
        EXPECT_EQ(eval("cc.Network:isHostNameReachable('example.org')"), c.internet) << c.name;
    }
    // Joining the constants with .. gives their digits in order, 1, 2 and 0, the same values as
    // the status column above.
    EXPECT_EQ(eval("cc.kCCNetworkStatusReachableViaWiFi .. cc.kCCNetworkStatusReachableViaWWAN .. "
                   "cc.kCCNetworkStatusNotReachable"),
              "120");
}

TEST_F(ExtensionLibraryTest, HelperFileDataAndScriptPackages) {
    ASSERT_TRUE(dir.write("blob.bin", std::string("a\0b", 3)));
    setBytes("blob", dir.file("blob.bin"));
    setBytes("missing", dir.file("none.bin"));
    EXPECT_EQ(eval("cc.HelperFunc:getFileData(blob)"), std::string("a\0b", 3));
    EXPECT_EQ(eval("cc.HelperFunc:getFileData(missing)"), "<nil>");
    EXPECT_EQ(eval("cc.HelperFunc:getFileData()"), "<nil>");

    const std::string zipPath = dir.file("scripts.zip");
    // Builds a real archive with minizip. The entry has to be opened, written and closed before
    // the archive itself is closed.
    zipFile zf = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zf, "pkg/mod.lua", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    const std::string body = "return 'from zip'";
    zipWriteInFileInZip(zf, body.data(), static_cast<unsigned>(body.size()));
    zipCloseFileInZip(zf);
    // Closing writes the central directory at the end of the file, without which the archive could
    // not be read by the load below.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
    setBytes("zip", zipPath);
    // select counts the results, which separates returning nothing from returning nil; eval could
    // not.
    run("results = select('#', cc.HelperFunc:loadScriptZIP(zip))");
    EXPECT_EQ(globalNumber("results"), 0);
    // The entry path pkg/mod.lua becomes the module name pkg.mod, and require hands back what the
    // chunk returns.
    EXPECT_EQ(eval("require 'pkg.mod'"), "from zip");
}

TEST_F(ExtensionLibraryTest, ModulesArePreloadedNotLoaded) {
    for (const char* name : {"cjson", "zlib", "pack", "lfs", "lsqlite3"}) {
        const std::string n = std::string("'") + name + "'";
        // This must be checked before the require below, which fills package.loaded.
        EXPECT_EQ(eval("package.loaded[" + n + "]"), "<nil>") << name;
        EXPECT_EQ(eval("type(package.preload[" + n + "])"), "function") << name;
        EXPECT_NE(eval("require(" + n + ")"), "<nil>") << name;
        EXPECT_NE(eval("package.loaded[" + n + "]"), "<nil>") << name;
    }
    EXPECT_EQ(eval("require('cjson').encode({1, 2})"), "[1,2]");
    // Asked only after the loop has required 'pack'.
    EXPECT_EQ(eval("type(string.pack)"), "function");
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
