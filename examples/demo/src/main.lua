-- The demo bundle's entry script. It uses what the bindings reach so far
-- and grows as more of the engine becomes reachable from Lua.

release_print("cairn demo: language " .. getCurrentLanguage() .. ", model " .. getPhoneName())

local function buildScene()
    if not (cc and cc.Director and cc.Scene) then
        release_print("cairn demo: the scene classes are not bound yet")
        return
    end
    local director = cc.Director:getInstance()
    local view = director:getOpenGLView()
    -- Laid out for a 320 x 568 portrait screen, whole on any surface.
    view:setDesignResolutionSize(320, 568, 2)
    -- A deep blue background until sprites and labels are reachable.
    director:setClearColor({r = 0.15, g = 0.35, b = 0.62, a = 1.0})

    local scene = cc.Scene:create()
    director:runWithScene(scene)
end

local ok, err = pcall(buildScene)
if not ok then
    release_print("cairn demo: scene failed: " .. tostring(err))
end
