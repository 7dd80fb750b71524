-- Scene switches of the demo: from the scene on stage to the other one (the
-- demo scene or a second, plain scene) through one transition of a kind.
--
--   local transitions = require("transitions")
--   transitions.init(buildDemoScene, addMenu)  -- makes the demo scene; adds
--                                              -- the menu to the second one
--   transitions.switchScene("pageturn")  -- "fade", "slide", "pageturn", "tiles"
--
-- Scripts hold no reference on a scene, so each switch builds the scene it
-- goes to afresh.

local M = {}

M.DURATION = 0.8

local KINDS = {
    fade = function(d, scene) return cc.TransitionFade:create(d, scene, {r = 255, g = 255, b = 255}) end,
    slide = function(d, scene) return cc.TransitionSlideInR:create(d, scene) end,
    pageturn = function(d, scene) return cc.TransitionPageTurn:create(d, scene, false) end,
    tiles = function(d, scene) return cc.TransitionTurnOffTiles:create(d, scene) end,
}

local buildDemo, addMenu

local function buildSecond()
    local size = cc.Director:getInstance():getWinSize()
    local scene = cc.Scene:create()
    local back = cc.LayerGradient:create({r = 120, g = 40, b = 30, a = 255}, {r = 240, g = 180, b = 60, a = 255},
                                         {x = 0, y = 1})
    back:changeWidthAndHeight(size.width, size.height)
    scene:addChild(back)
    if addMenu then addMenu(scene) end
    scene.demoSecond = true
    return scene
end

function M.init(makeDemoScene, addMenuTo)
    buildDemo = makeDemoScene
    addMenu = addMenuTo
end

-- The transition handed to the Director, or nil (logged) for an unknown kind
-- or a scene that could not be made.
function M.switchScene(kind)
    local make = KINDS[kind]
    if not make then
        release_print("cairn demo: no scene transition named " .. tostring(kind))
        return nil
    end
    local director = cc.Director:getInstance()
    local running = director:getRunningScene()
    local target
    if running and running.demoSecond then
        target = buildDemo and buildDemo()
    else
        target = buildSecond()
    end
    local transition = target and make(M.DURATION, target)
    if not transition then
        release_print("cairn demo: the " .. kind .. " transition could not be made")
        return nil
    end
    director:replaceScene(transition)
    return transition
end

return M
