-- The demo bundle's entry script. It builds what the bindings reach so far
-- and grows as more of the engine becomes reachable from Lua.

release_print("cairn demo: language " .. getCurrentLanguage() .. ", model " .. getPhoneName())

local function buildScene()
    if not (cc and cc.Director and cc.Scene and cc.LayerColor) then
        release_print("cairn demo: the scene classes are not bound yet; the frame shows the clear colour")
        return
    end
    local director = cc.Director:getInstance()
    local size = director:getWinSize()
    local scene = cc.Scene:create()
    -- A warm background with a darker band across the middle.
    scene:addChild(cc.LayerColor:create(cc.c4b(40, 90, 160, 255)))
    local band = cc.LayerColor:create(cc.c4b(230, 140, 40, 255), size.width, size.height / 4)
    band:setPosition(0, size.height * 3 / 8)
    scene:addChild(band)
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
end

local ok, err = pcall(buildScene)
if not ok then
    release_print("cairn demo: scene failed: " .. tostring(err))
end
