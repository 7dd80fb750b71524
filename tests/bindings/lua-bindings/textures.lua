-- Images and the texture cache from Lua: decoding and saving images, loading
-- textures by path and from images, keys, and loading on the cache's loader
-- thread with a Lua function called back on the main thread. The test
-- writes red.png (4 x 2) and green.png (2 x 2) into the folder `dir`; `tc`
-- is the Director's texture cache. It lends writePng(path, width, height,
-- r, g, b), an opaque image of one colour, and sleepMs(n).

-- The colour type byte of a PNG file's header: 2 RGB, 6 RGBA.
local function pngColourType(path)
    local f = io.open(path, "rb")
    if not f then return -1 end
    local header = f:read(26)
    f:close()
    if not header or #header < 26 then return -1 end
    return header:byte(26)
end

case("ImagesDecodeAndSave", function()
    local img = cc.Image:new()
    expect_eq(img:initWithImageFile(dir .. "red.png"), true)
    expect_eq(img:getWidth() .. "x" .. img:getHeight() .. " " .. img:getBitPerPixel(), "4x2 32")
    expect_eq(tostring(img:hasAlpha()) .. tostring(img:isCompressed()) .. img:getFileType(), "truefalse1")
    expect_eq(img:getFilePath() == dir .. "red.png", true)
    expect_eq(type(img:getNumberOfMipmaps()) .. type(img:getRenderFormat()), "numbernumber")
    expect_eq(cc.Image:new():initWithImageFile(dir .. "missing.png"), false)

    -- One argument saves without alpha; false keeps it.
    expect_eq(img:saveToFile(dir .. "rgb.png"), true)
    expect_eq(img:saveToFile(dir .. "rgba.png", false), true)
    expect_eq(pngColourType(dir .. "rgb.png"), 2)
    expect_eq(pngColourType(dir .. "rgba.png"), 6)
    expect_error("invalid arguments in function 'lua_cairn_Image_saveToFile'", function() img:saveToFile({}) end)
    expect_error("cc.Image:saveToFile has wrong number of arguments: 0, was expecting 1 \n",
                 function() img:saveToFile() end)
    expect_error("cc.Image:Image has wrong number of arguments: 1, was expecting 0 \n", function() cc.Image:new(1) end)
    expect_eq(cc.Image.setPNGPremultipliedAlphaEnabled(cc.Image, true) == cc.Image, true)
end)

case("TexturesByPathAndByImage", function()
    local t = tc:addImage(dir .. "red.png")
    expect_eq(t == tc:addImage(dir .. "red.png"), true)
    expect_eq(t:getPixelsWide() .. "x" .. t:getPixelsHigh(), "4x2")
    expect_eq(tc:getTextureForKey(dir .. "red.png") == t, true)
    expect_eq(tc:getTextureFilePath(t) == dir .. "red.png", true)
    expect_eq(tc:getTextureFilePath(cc.Texture2D:new()), "")
    expect_eq(tc:addImage(dir .. "missing.png"), nil)
    expect_eq(tc:reloadTexture(dir .. "red.png"), true)

    -- An image under a key; a second image under the same key is ignored.
    local img = cc.Image:new()
    img:initWithImageFile(dir .. "green.png")
    local k = tc:addImage(img, "key")
    local other = cc.Image:new()
    other:initWithImageFile(dir .. "red.png")
    expect_eq(k:getPixelsWide() .. tostring(tc:addImage(other, "key") == k), "2true")
    expect_eq(tc:addImage(nil, "absent"), nil)
    -- Renaming loads the texture again from the file of the new name.
    writePng(dir .. "wide.png", 8, 1, 0, 0, 255)
    tc:renameTextureWithKey("key", dir .. "wide.png")
    expect_eq(tostring(tc:getTextureForKey("key")) .. k:getPixelsWide() ..
              tostring(tc:getTextureForKey(dir .. "wide.png") == k), "nil8true")
    tc:removeTextureForKey(dir .. "green.png")
    expect_eq(tc:getTextureForKey(dir .. "green.png"), nil)
    tc:removeTexture(nil)
    tc:removeTexture(t)
    expect_eq(tc:getTextureForKey(dir .. "red.png"), nil)

    local wrong = "cc.TextureCache:addImage has wrong number of arguments: "
    expect_error(wrong .. "0, was expecting 1 \n", function() tc:addImage() end)
    expect_error(wrong .. "2, was expecting 1 \n", function() tc:addImage(5, "key") end)
    expect_error(wrong .. "3, was expecting 1 \n", function() tc:addImage(1, 2, 3) end)

    -- A cache of its own holds nothing; the alpha suffix is shared by all.
    tc:addImage(dir .. "red.png")
    expect_eq(cc.TextureCache:new():getTextureForKey(dir .. "red.png"), nil)
    expect_eq(cc.TextureCache:getETC1AlphaFileSuffix(), "@alpha")
    cc.TextureCache:setETC1AlphaFileSuffix("@a")
    expect_eq(cc.TextureCache:getETC1AlphaFileSuffix(), "@a")
    expect_true(tc:getCachedTextureInfo():find("red.png", 1, true) ~= nil)
end)

case("AsynchronousLoadsCallLuaOnce", function()
    -- A cached texture is handed over before addImageAsync returns.
    local t = tc:addImage(dir .. "red.png")
    local calls, got, green = 0, nil, nil
    tc:addImageAsync(dir .. "red.png", function(tex)
        calls = calls + 1
        got = tex
    end)
    expect_eq(got == t and calls, 1)

    -- Otherwise the loader thread decodes it and a later frame calls back.
    tc:addImageAsync(dir .. "green.png", function(tex)
        calls = calls + 1
        green = tex
    end)
    expect_eq(green, nil)
    local director = cc.Director:getInstance()
    for _ = 1, 400 do
        if green ~= nil then break end
        director:mainLoop(1 / 60)
        sleepMs(5)
    end
    expect_eq(green:getPixelsWide() .. " " .. calls, "2 2")
    expect_eq(tc:getTextureForKey(dir .. "green.png") == green, true)
    for _ = 1, 5 do director:mainLoop(1 / 60) end
    expect_eq(calls, 2)

    expect_error("cc.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was " ..
                 "expecting 2\n", function() tc:addImageAsync(dir .. "red.png") end)
    -- Not a function: the texture still loads, and nothing is called.
    tc:addImageAsync(dir .. "red.png", 5)
end)
