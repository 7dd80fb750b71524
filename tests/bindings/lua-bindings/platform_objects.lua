-- The platform objects from Lua: the packed store on the fixture store made
-- by tools/pack_resources.py (the test puts it on the search path), the
-- application and device objects and the platform GL view.

case("PackedStoreFromScripts", function()
    local store = cc.Decrypt:getInstance()
    expect_eq(tolua.type(store), "cc.Decrypt")
    expect_eq(cc.Decrypt:getInstance(), store)
    expect_eq(store:getFileFullPath("plain.txt"), "kwoDecrypt-plain.txt")
    expect_eq(store:getFileFullPath("kwoDecrypt-plain.txt"), "kwoDecrypt-plain.txt")
    expect_eq(store:getFileFullPath("not/packed.txt"), "")
    expect_eq(cc.FileUtils:getInstance():fullPathForFilename("plain.txt"), "kwoDecrypt-plain.txt")
    expect_eq(store:isFileExist("ui/menu.plist"), true)
    expect_eq(store:isFileExist("kwoDecrypt-ui/menu.plist"), true)
    -- Sounds live only in their own index.
    expect_eq(store:isFileExist("click.mp3"), false)
    expect_eq(store:isFileExist("nothing"), false)

    -- A destroyed store's userdata is refused; the next one is a new object.
    cc.Decrypt:destroyInstance()
    expect_error(true, function() store:isFileExist("plain.txt") end)
    expect_eq(cc.Decrypt:getInstance():isFileExist("plain.txt"), true)
end)

case("ApplicationDeviceAndView", function()
    -- No application object runs in this test program.
    expect_eq(cc.Application:getInstance(), nil)
    expect_true(cc.Device:getDPI() == cc.Device:getDPI() and cc.Device:getDPI() > 0, "a steady, positive DPI")
    expect_eq(cc.Device:vibrate(0.5), cc.Device)
    expect_eq(cc.Device:setKeepScreenOn(true), cc.Device)
    expect_eq(rawget(cc.Device, "new"), nil)

    local v = cc.GLViewImpl:createWithRect("v", {x = 0, y = 0, width = 32, height = 16})
    expect_eq(tolua.type(v), "cc.GLViewImpl")
    expect_eq(v:getFrameZoomFactor(), 1)
    expect_true(v:getFrameSize().width > 0, "a frame of some width")
    expect_error("invalid arguments in function 'lua_cairn_GLViewImpl_createWithRect'",
                 function() cc.GLViewImpl:createWithRect("v", 5) end)
    expect_error_with("was expecting 2", function() cc.GLViewImpl:createWithRect("v") end)
end)
