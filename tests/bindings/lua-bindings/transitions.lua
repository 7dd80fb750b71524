-- Scene transitions from Lua: the hand-over between two scenes through the
-- Director with the node events each scene sees, input during and after a
-- transition, the overloaded creators, inherited functions and the errors of
-- the transition bindings. The test lends touch(phase, id, x, y) through the
-- GL view (480 x 320).

local director = cc.Director:getInstance()
local dispatcher = director:getEventDispatcher()

local function watched(name, log)
    local scene = cc.Scene:create()
    scene:registerScriptHandler(function(event) log[#log + 1] = name .. " " .. event end)
    return scene
end

-- Frames of a fixed step until `done` holds (at most `limit` frames).
local function frames(dt, limit, done)
    for _ = 1, limit do
        director:mainLoop(dt)
        if done and done() then return true end
    end
    return done == nil
end

local function startWith(scene)
    director:runWithScene(scene)
    director:mainLoop(0)
end

case("AFadeHandsOverWithEachSceneEventOnceAndNoInputMeanwhile", function()
    local log = {}
    local a = watched("A", log)
    startWith(a)
    log = {}
    a:registerScriptHandler(function(event) log[#log + 1] = "A " .. event end)
    local b = cc.Scene:create()
    b:registerScriptHandler(function(event) log[#log + 1] = "B " .. event end)

    local touches = 0
    local listener = cc.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function() touches = touches + 1 return true end, 40)
    dispatcher:addEventListenerWithFixedPriority(listener, 1)
    local afterSwitch = 0
    local onSwitch = cc.EventListenerCustom:create("director_after_set_next_scene",
                                                   function() afterSwitch = afterSwitch + 1 end)
    dispatcher:addEventListenerWithFixedPriority(onSwitch, 1)

    local fade = cc.TransitionFade:create(1, b)
    director:replaceScene(fade)
    director:mainLoop(0.25)
    expect_eq(director:getRunningScene() == fade, true, "the fade is on stage")
    expect_eq(afterSwitch, 0, "the switch that installs a transition tells no one")
    expect_eq(dispatcher:isEnabled(), false)
    touch("began", 1, 100, 100)
    touch("ended", 1, 100, 100)
    expect_eq(touches, 0, "no touch reaches a listener during the transition")

    expect_true(frames(0.25, 12, function() return director:getRunningScene() == b end), "B takes the stage")
    expect_eq(table.concat(log, ";"), "A exitTransitionStart;B enter;A exit;B enterTransitionFinish;A cleanup")
    expect_eq(dispatcher:isEnabled(), true)
    touch("began", 2, 100, 100)
    expect_eq(touches, 1, "a touch after the transition reaches the listener")
    touch("ended", 2, 100, 100)
    dispatcher:removeEventListener(listener)
    dispatcher:removeEventListener(onSwitch)
end)

case("APushedTransitionLeavesTheOutSceneUncleaned", function()
    local log = {}
    local a = cc.Scene:create()
    startWith(a)
    a:registerScriptHandler(function(event) log[#log + 1] = "A " .. event end)
    local b = cc.Scene:create()
    director:pushScene(cc.TransitionFade:create(0.5, b))
    expect_true(frames(0.25, 12, function() return director:getRunningScene() == b end), "B takes the stage")
    expect_eq(table.concat(log, ";"), "A exitTransitionStart;A exit")
    director:popScene()
    director:mainLoop(0)
    expect_eq(director:getRunningScene() == a, true, "A comes back")
end)

-- Scripts hold no reference: a scene made before a frame is gone after it,
-- so each case makes its scenes after the frame that starts it.
case("CreatorsTakeTheirArgumentForms", function()
    startWith(cc.Scene:create())

    -- The flips' two-argument forms are their fixed orientations: run side
    -- by side, the same in-scene position after the same time.
    local function inSceneTransformAfter(make)
        local scene = cc.Scene:create()
        local t = make(scene)
        director:replaceScene(t)
        frames(0.25, 5)
        local m = scene:getNodeToParentTransform()
        local text = {}
        for i = 1, 16 do text[i] = string.format("%.3f", m[i]) end
        frames(0.25, 8)
        return table.concat(text, ",")
    end
    local flipX2 = inSceneTransformAfter(function(x) return cc.TransitionFlipX:create(1.5, x) end)
    expect_eq(flipX2, inSceneTransformAfter(function(x) return cc.TransitionFlipX:create(1.5, x, 1) end))
    expect_true(flipX2 ~= inSceneTransformAfter(function(x) return cc.TransitionFlipX:create(1.5, x, 0) end),
                "orientation 0 mirrors the flip")
    local flipY2 = inSceneTransformAfter(function(x) return cc.TransitionFlipY:create(1.5, x) end)
    expect_eq(flipY2, inSceneTransformAfter(function(x) return cc.TransitionFlipY:create(1.5, x, 0) end))

    local s = cc.Scene:create()
    local red = cc.TransitionFade:create(2, s, {r = 255, g = 0, b = 0})
    expect_eq(tolua.type(red) .. " " .. red:getDuration(), "cc.TransitionFade 2")
    expect_eq(red:getInScene() == s, true)
    expect_eq(tolua.type(cc.TransitionFade:create(2, s)), "cc.TransitionFade")
    expect_eq(tolua.type(cc.TransitionPageTurn:create(1, s, true)), "cc.TransitionPageTurn")
    expect_eq(tolua.type(cc.TransitionSceneOriented:create(1, s, 0)), "cc.TransitionSceneOriented")

    local cross = cc.TransitionCrossFade:create(1, s)
    expect_eq(tolua.type(cross), "cc.TransitionCrossFade")
    expect_eq(cross:getInScene() == s, true, "the in-scene comes back as the same Lua object")

    -- Functions registered on a base reach the subclass's own version.
    local slide = cc.TransitionSlideInR:create(1, s)
    expect_eq(rawget(cc.TransitionSlideInR, "action"), nil)
    expect_eq(error_of(function() slide:action() end), nil)
    expect_eq(error_of(function() cc.TransitionFadeUp:create(1, s):actionWithSize({width = 4, height = 3}) end), nil)
    for _, class in ipairs({cc.TransitionMoveInB, cc.TransitionSlideInT, cc.TransitionShrinkGrow,
                            cc.TransitionTurnOffTiles, cc.TransitionSplitRows, cc.TransitionFadeDown}) do
        expect_eq(class:create(1, s):easeActionWithAction(nil), nil)
    end

    local fresh = cc.TransitionRotoZoom:new()
    expect_eq(fresh:getDuration(), 0)
    expect_eq(fresh:getInScene(), nil)
    expect_eq(fresh:initWithDuration(0.5, s), true)
    expect_eq(fresh:getDuration() .. tostring(fresh:getInScene() == s), "0.5true")

    expect_eq(cc.TransitionEaseScene.new, nil)
    expect_eq(cc.TransitionEaseScene.create, nil)
    expect_eq(cc.TransitionEaseScene.easeActionWithAction(cc.TransitionShrinkGrow:create(1, s), nil), nil)
end)

case("WrongArgumentsRaiseTheFamilyTexts", function()
    startWith(cc.Scene:create())
    local s = cc.Scene:create()
    local cases = {
        {function() cc.TransitionFlipX:create(1.5) end,
         "cc.TransitionFlipX:create has wrong number of arguments: 1, was expecting 3"},
        {function() cc.TransitionFlipX:create(1.5, 7) end,
         "cc.TransitionFlipX:create has wrong number of arguments: 2, was expecting 3"},
        {function() cc.TransitionFade:create(1) end,
         "cc.TransitionFade:create has wrong number of arguments: 1, was expecting 3"},
        {function() cc.TransitionScene:create(1, s, 0) end,
         "cc.TransitionScene:create has wrong number of arguments: 3, was expecting 2\n "},
        {function() cc.TransitionPageTurn:create(1, s) end,
         "cc.TransitionPageTurn:create has wrong number of arguments: 2, was expecting 3\n "},
        {function() cc.TransitionScene:create(1, 5) end, "invalid arguments in function 'lua_cairn_TransitionScene_create'"},
        {function() cc.TransitionPageTurn:new():initWithDuration(1, s, {}) end,
         "invalid arguments in function 'lua_cairn_TransitionPageTurn_initWithDuration'"},
        {function() cc.TransitionFade:new():initWithDuration(1) end,
         "cc.TransitionFade:initWithDuration has wrong number of arguments: 1, was expecting 3 \n"},
        {function() cc.TransitionScene:new():getDuration(1) end,
         "cc.TransitionScene:getDuration has wrong number of arguments: 1, was expecting 0 \n"},
        {function() cc.TransitionFade:new(1) end,
         "cc.TransitionFade:TransitionFade has wrong number of arguments: 1, was expecting 0 \n"},
        {function() cc.TransitionEaseScene.easeActionWithAction(cc.TransitionShrinkGrow:create(1, s), 5) end,
         "invalid arguments in function 'lua_cairn_TransitionEaseScene_easeActionWithAction'"},
        {function() cc.TransitionEaseScene.easeActionWithAction(cc.TransitionShrinkGrow:create(1, s)) end,
         "cc.TransitionEaseScene:easeActionWithAction has wrong number of arguments: 0, was expecting 1 \n"},
    }
    for i, c in ipairs(cases) do expect_eq(error_of(c[1]), c[2], "case " .. i) end
end)

case("ScenesThatCannotBeShownGiveNil", function()
    local running = cc.Scene:create()
    startWith(running)
    local lines = logged(function()
        expect_eq(cc.TransitionFade:create(1, nil), nil)
        expect_eq(cc.TransitionSlideInL:create(1, running), nil)
        expect_eq(cc.TransitionFlipX:create(1, nil, 1), nil)
    end)
    expect_eq(lines, "TransitionScene: no scene to show\nTransitionScene: the scene to show is already on stage\n"
              .. "TransitionScene: no scene to show\n", "each refusal is logged")
    expect_eq(cc.TransitionFade:new():initWithDuration(1, nil), false)
end)

case("TheEaseInterfaceRefusesTransitionsThatDoNotEase", function()
    startWith(cc.Scene:create())
    local s = cc.Scene:create()
    local err = error_of(function() cc.TransitionEaseScene.easeActionWithAction(cc.TransitionFade:create(1, s), nil) end)
    expect_true(err and err:find("expected an easing transition", 1, true), err)
    expect_true(error_of(function() cc.TransitionEaseScene.easeActionWithAction(s, nil) end), "a plain scene")
    expect_true(error_of(function() cc.TransitionEaseScene.easeActionWithAction(nil, nil) end), "nil")
end)

-- The demo's helper (examples/demo/src/transitions.lua, at demoTransitionsPath)
-- goes back and forth between its two scenes through each of its kinds.
case("TheDemoHelperSwitchesBetweenItsTwoScenes", function()
    local demo = dofile(demoTransitionsPath)
    local built = 0
    demo.init(function()
        built = built + 1
        return cc.Scene:create()
    end)
    startWith(cc.Scene:create())
    for _, kind in ipairs({"fade", "slide", "pageturn", "tiles", "fade"}) do
        local t = demo.switchScene(kind)
        expect_true(t ~= nil, kind)
        local target = t:getInScene()
        expect_true(frames(0.25, 12, function() return director:getRunningScene() == target end), kind)
    end
    expect_eq(built, 2, "every other switch goes back to the demo scene")
    expect_eq(director:getRunningScene().demoSecond, true)
    local lines = logged(function() expect_eq(demo.switchScene("spin"), nil) end)
    expect_eq(lines, "[LUA-print] cairn demo: no scene transition named spin\n")
end)
