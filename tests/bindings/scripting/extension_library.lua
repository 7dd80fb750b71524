-- The extension library of the scripts: cc.Crypto's ciphers, digests and
-- encodings, the modules preloaded for require, cc.Native's alerts and
-- activity indicator, and cc.Network's status. The fixture
-- (ExtensionLibraryTest.cpp) makes `dir`, a fresh temporary folder ending
-- with "/", and gives visible_alert(), tap_alert_button(index), has_alert(),
-- activity_shown() and use_interfaces(list).

local function unhex(hex)
    return (hex:gsub("%x%x", function(byte) return string.char(tonumber(byte, 16)) end))
end

case("AesMatchesTheNistEcbVectorsAndPadsWithPkcs7", function()
    -- NIST SP 800-38A, F.1.5 (ECB-AES256), four blocks.
    local key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4")
    local plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51" ..
                        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710")
    local cipher = unhex("f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870" ..
                         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7")
    local enc = cc.Crypto:encryptAES256(plain, #plain, key, #key)
    if not expect_eq(#enc, 80, "a whole block of padding follows") then return end
    expect_eq(enc:sub(1, 64), cipher)
    expect_eq(cc.Crypto:decryptAES256(enc, #enc, key, #key), plain)

    expect_eq(#cc.Crypto:encryptAES256(string.rep("x", 16), 16, "k", 1), 32)
    expect_eq(#cc.Crypto:encryptAES256("", 0, "k", 1), 16)
    -- Only a whole number of blocks with good padding decrypts.
    expect_eq(cc.Crypto:decryptAES256(enc:sub(1, 15), 15, key, #key), nil)
    expect_eq(cc.Crypto:decryptAES256(enc, #enc, "other", 5), nil)

    -- Keys: only the first 32 bytes count; a short key is zero-padded.
    local long = key .. "tail"
    expect_eq(cc.Crypto:encryptAES256(plain, #plain, long, #long), enc)
    expect_eq(cc.Crypto:encryptAES256("data", 4, "abc", 3),
              cc.Crypto:encryptAES256("data", 4, "abc" .. string.rep("\0", 29), 32))
    expect_eq(cc.Crypto.getAES256KeyLength(), 32)
    expect_eq(cc.Crypto:getAES256KeyLength(), 32)
end)

case("LengthsPastTheirStringsAreCut", function()
    -- Under ASan a read past the Lua string would stop the test here.
    expect_eq(cc.Crypto:encryptAES256("abc", 100000, "key", 100000), cc.Crypto:encryptAES256("abc", 3, "key", 3))
    expect_eq(cc.Crypto:encodeBase64("abc", 100000), "YWJj")
    expect_eq(cc.Crypto:encodeBase64("abc", 2), "YWI=")
    expect_eq(cc.Crypto:encryptXXTEA("abc", 100000, "k", 100000), cc.Crypto:encryptXXTEA("abc", 3, "k", 1))
    expect_eq(cc.Crypto:encryptAES256("abc", -5, "k", 0 / 0), cc.Crypto:encryptAES256("", 0, "", 0))
end)

case("XxteaRoundTripsAndBadCiphertextGivesNil", function()
    local e = cc.Crypto:encryptXXTEA("hello world", 11, "secret", 6)
    expect_true(e ~= "hello world", "the text is enciphered")
    expect_eq(cc.Crypto:decryptXXTEA(e, #e, "secret", 6), "hello world")
    expect_eq(cc.Crypto:decryptXXTEA("short", 5, "secret", 6), nil)
end)

case("Base64FollowsRfc4648AndStopsAtTheFirstForeignCharacter", function()
    for _, v in ipairs({{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}}) do
        expect_eq(cc.Crypto:encodeBase64(v[1], #v[1]), v[2], v[1])
        expect_eq(cc.Crypto:decodeBase64(v[2]), v[1], v[2])
    end
    expect_eq(cc.Crypto:encodeBase64("", 0), nil)
    expect_eq(cc.Crypto:decodeBase64(""), nil)
    expect_eq(cc.Crypto:decodeBase64("Zm9v\nYmFy"), "foo")
    expect_eq(cc.Crypto:decodeBase64("Zm9v\0YmFy"), "foo")
    expect_eq(cc.Crypto:decodeBase64("Z"), nil, "one character carries no byte")
    expect_eq(cc.Crypto:encodeBase64("\0\255", 2), "AP8=")
    expect_eq(cc.Crypto:decodeBase64("AP8="), "\0\255")
end)

case("Md5OfTexts", function()
    -- RFC 1321, appendix A.5.
    for _, v in ipairs({
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {string.rep("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    }) do
        expect_eq(cc.Crypto:MD5(v[1]), v[2], v[1])
    end
    -- Only the part before a zero byte is digested.
    expect_eq(cc.Crypto:MD5("abc\0def"), "900150983cd24fb0d6963f7d28e17f72")
    expect_eq(cc.Crypto:MD5("abc", true), unhex("900150983cd24fb0d6963f7d28e17f72"))
    expect_eq(cc.Crypto:MD5(nil), "d41d8cd98f00b204e9800998ecf8427e")
end)

case("Md5OfFiles", function()
    local function write(name, bytes)
        local f = assert(io.open(dir .. name, "wb"))
        f:write(bytes)
        f:close()
        return dir .. name
    end
    -- More than one read chunk.
    local big = write("big.bin", string.rep("a", 3000))
    local abc = write("abc.txt", "abc")
    expect_eq(cc.Crypto:MD5File(abc), "900150983cd24fb0d6963f7d28e17f72")
    expect_eq(cc.Crypto:MD5File(big), cc.Crypto:MD5(string.rep("a", 3000)))

    local missing = dir .. "missing.txt"
    local log = logged(function() expect_eq(cc.Crypto:MD5File(missing), string.rep("0", 32)) end)
    expect_true(log:find(missing, 1, true), log)
end)

case("ModulesArePreloadedNotLoaded", function()
    for _, name in ipairs({"cjson", "zlib", "pack", "lfs", "lsqlite3"}) do
        expect_eq(package.loaded[name], nil, name)
        expect_eq(type(package.preload[name]), "function", name)
        expect_true(require(name) ~= nil, name)
        expect_true(package.loaded[name] ~= nil, name)
    end
    expect_eq(require("cjson").encode({1, 2}), "[1,2]")
    expect_eq(type(string.pack), "function")
end)

case("AlertButtonsAndTheListener", function()
    local got
    cc.Native:createAlert("Title", "Message", "Cancel")
    expect_eq(cc.Native:addAlertButton("One"), 1)
    expect_eq(cc.Native:addAlertButton(), 2)
    cc.Native:showAlert(function(e) got = e.action .. ":" .. e.buttonIndex end)
    local alert = visible_alert()
    assert(alert, "no alert on screen")
    expect_eq(alert.title, "Title")
    expect_eq(alert.message, "Message")
    expect_eq(alert.buttons[1], "Cancel")
    expect_eq(alert.buttons[3], "Button", "a button without a title")

    assert(tap_alert_button(2), "no button 2 to tap")
    expect_eq(got, "clicked:3")
    -- The tapped alert is gone; a new one can be made.
    expect_eq(has_alert(), false)
    expect_eq(cc.Native:addAlertButton("x"), 0)

    cc.Native:createAlert(nil, nil, "Cancel")
    cc.Native:showAlert(function(e) got = e.buttonIndex end)
    assert(tap_alert_button(0), "no button 0 to tap")
    expect_eq(got, 1)

    -- No cancel title, no cancel button.
    cc.Native:createAlert("t", "m")
    expect_eq(cc.Native:addAlertButton("Only"), 0)
    cc.Native:cancelAlert()
    expect_eq(has_alert(), false)
end)

case("AlertsThatDoNotExistDoNothing", function()
    local called = false
    cc.Native:showAlert(function() called = true end)
    expect_eq(visible_alert(), nil)
    expect_eq(tap_alert_button(0), false)
    cc.Native:cancelAlert()

    -- A second create keeps the first alert.
    cc.Native:createAlert("first", "", "")
    cc.Native:createAlert("second", "", "c")
    cc.Native:showAlert(42)
    local alert = visible_alert()
    assert(alert, "no alert on screen")
    expect_eq(alert.title, "first")
    -- A listener that is not a function: the tap reaches nobody.
    cc.Native:addAlertButton("b")
    expect_eq(tap_alert_button(0), true)
    expect_eq(called, false)

    -- A listener that cancels its own alert and opens the next keeps the
    -- next one.
    cc.Native:createAlert("a", "", "ok")
    cc.Native:showAlert(function()
        cc.Native:cancelAlert()
        cc.Native:createAlert("b", "", "ok")
    end)
    assert(tap_alert_button(0), "no button 0 to tap")
    expect_eq(has_alert(), true)

    cc.Native:showActivityIndicator()
    cc.Native:showActivityIndicator()
    expect_eq(activity_shown(), true)
    cc.Native:hideActivityIndicator()
    cc.Native:hideActivityIndicator()
    expect_eq(activity_shown(), false)
end)

case("NetworkStatusFromTheInterfaces", function()
    for _, c in ipairs({
        -- interfaces, status, Wi-Fi, internet
        {"Wi-Fi", {{"en0", "192.168.1.20"}}, 1, true, true},
        {"cellular", {{"pdp_ip0", "10.20.30.40"}}, 2, false, true},
        {"none", {{"lo0", "127.0.0.1"}}, 0, false, false},
    }) do
        use_interfaces(c[2])
        expect_eq(cc.Network:getInternetConnectionStatus(), c[3], c[1])
        expect_eq(cc.Network:isLocalWiFiAvailable(), c[4], c[1])
        expect_eq(cc.Network:isInternetConnectionAvailable(), c[5], c[1])
        expect_eq(cc.Network:isHostNameReachable("example.org"), c[5], c[1])
    end
    expect_eq(cc.kCCNetworkStatusReachableViaWiFi .. cc.kCCNetworkStatusReachableViaWWAN ..
              cc.kCCNetworkStatusNotReachable, "120")
end)
