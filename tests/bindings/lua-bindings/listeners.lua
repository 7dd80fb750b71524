-- Listeners made and fed from Lua: touches injected through the GL view,
-- keys, custom events, copies of listeners with their handlers, and a
-- handler that fails. The test lends a hand with what only native code does:
-- touch(phase, id, x, y) through the GL view (480 x 320, design alike),
-- key(name, pressed), accelerate(x, y, z, timestamp), handlerId(object,
-- kind) from the handler registry (0 for none), and drainPool(), which
-- empties the autorelease pool.

local TOUCH_ENDED, TOUCH_MOVED = 42, 41

local function dispatcher() return cc.Director:getInstance():getEventDispatcher() end

case("TouchThroughTheViewReachesAOneByOneListener", function()
    local log = {}
    local function r(v) return math.floor(v + 0.5) end
    local l = cc.EventListenerTouchOneByOne:create()
    l:registerScriptHandler(function(t, e)
        local p = t:getLocation()
        log[#log + 1] = "began " .. r(p.x) .. "," .. r(p.y) .. " " .. tolua.type(e)
        return true
    end, 40)
    l:registerScriptHandler(function(t) log[#log + 1] = "moved " .. r(t:getLocation().x) end, 41)
    l:registerScriptHandler(function(t) log[#log + 1] = "ended " .. r(t:getLocation().x) end, 42)
    dispatcher():addEventListenerWithFixedPriority(l, 1)
    expect_eq(l:checkAvailable(), true)
    touch("began", 3, 100, 20)
    touch("moved", 3, 110, 20)
    touch("ended", 3, 120, 20)
    -- Locations are in GL coordinates: y grows upwards from the bottom.
    expect_eq(table.concat(log, ";"), "began 100,300 cc.EventTouch;moved 110;ended 120")
end)

case("ABeganHandlerReturningFalseGetsNoMoreOfThatTouch", function()
    local log = {}
    local claim = false
    local l = cc.EventListenerTouchOneByOne:create()
    l:registerScriptHandler(function(t) log[#log + 1] = "began" .. t:getId() return claim end, 40)
    l:registerScriptHandler(function(t) log[#log + 1] = "moved" .. t:getId() end, 41)
    l:registerScriptHandler(function(t) log[#log + 1] = "ended" .. t:getId() end, 42)
    dispatcher():addEventListenerWithFixedPriority(l, 1)
    touch("began", 1, 10, 10)
    touch("moved", 1, 12, 10)
    touch("ended", 1, 14, 10)
    claim = true
    touch("began", 2, 10, 10)
    touch("moved", 2, 12, 10)
    touch("ended", 2, 14, 10)
    expect_eq(table.concat(log, " "), "began0 began0 moved0 ended0")
end)

case("KeyboardHandlersByKind", function()
    local log = {}
    local l = cc.EventListenerKeyboard:create()
    l:registerScriptHandler(function(code) log[#log + 1] = "first" .. code end, 38)
    l:registerScriptHandler(function(code) log[#log + 1] = "pressed" .. code end, 38)
    l:registerScriptHandler(function(code) log[#log + 1] = "touch" end, TOUCH_MOVED)  -- not a keyboard kind
    l:registerScriptHandler(function(code, e) log[#log + 1] = "released" .. code .. tolua.type(e) end, 39)
    dispatcher():addEventListenerWithFixedPriority(l, 1)
    key("back", true)
    key("back", false)
    expect_eq(table.concat(log, " "), "pressed6 released6cc.EventKeyboard")
    expect_eq(handlerId(l, TOUCH_MOVED), 0)
end)

case("ClonesOwnTheirHandlersAndTheSwallowFlag", function()
    local log = {}
    local source = cc.EventListenerTouchOneByOne:create()
    source:setSwallowTouches(true)
    source:registerScriptHandler(function() return true end, 40)
    source:registerScriptHandler(function(t) log[#log + 1] = "ended" end, TOUCH_ENDED)
    local copy = source:clone()
    expect_eq(tolua.type(copy) .. tostring(copy:isSwallowTouches()) .. tostring(copy ~= source),
              "cc.EventListenerTouchOneByOnetruetrue")
    local sourceEnded, copyEnded = handlerId(source, TOUCH_ENDED), handlerId(copy, TOUCH_ENDED)
    expect_true(sourceEnded ~= 0)
    expect_true(copyEnded ~= 0)
    expect_true(copyEnded ~= sourceEnded, "each listener owns an id of its own")
    expect_eq(handlerId(copy, TOUCH_MOVED), 0, "only the kinds the source had")

    -- The copy keeps working after the source is gone.
    dispatcher():addEventListenerWithFixedPriority(copy, 1)
    copy:retain()
    source = nil
    drainPool()  -- the source dies
    touch("began", 1, 5, 5)
    touch("ended", 1, 5, 5)
    expect_eq(table.concat(log, " "), "ended")
    copy:release()
end)

step("ListenForGameOver", function()
    log = {}
    local l = cc.EventListenerCustom:create("game_over", function(e)
        log[#log + 1] = tolua.type(e) .. " " .. e:getEventName()
        inspect(e)
    end)
    dispatcher():addEventListenerWithFixedPriority(l, 1)
end)

step("AddAFailingHandler", function()
    log = {}
    local d = dispatcher()
    local function explode() error("handler exploded") end
    local bad = cc.EventListenerCustom:create("tick", function(e) log[#log + 1] = "bad" explode() end)
    local good = cc.EventListenerCustom:create("tick", function(e) log[#log + 1] = "good" end)
    d:addEventListenerWithFixedPriority(bad, 1)
    d:addEventListenerWithFixedPriority(good, 2)
    -- A touch listener that fails while claiming does not claim.
    local t = cc.EventListenerTouchOneByOne:create()
    t:registerScriptHandler(function() log[#log + 1] = "began" error("no claim") end, 40)
    t:registerScriptHandler(function() log[#log + 1] = "moved" end, 41)
    d:addEventListenerWithFixedPriority(t, 1)
end)

-- After the failures: later deliveries, additions and removals behave.
step("DeliverAfterTheFailure", function()
    touch("began", 1, 5, 5)
    touch("moved", 1, 6, 5)
    touch("ended", 1, 6, 5)
    local d = dispatcher()
    local late = cc.EventListenerCustom:create("tick", function() log[#log + 1] = "late" end)
    d:addEventListenerWithFixedPriority(late, 3)
    d:dispatchCustomEvent("tick")
    d:removeCustomEventListeners("tick")
    d:dispatchCustomEvent("tick")
    expect_eq(table.concat(log, " "), "bad good began bad good late")
    expect_eq(d:hasEventListener("tick"), false)
end)

case("AccelerationAndMouseListeners", function()
    local log = {}
    local d = dispatcher()
    local acc = cc.EventListenerAcceleration:create(function(e, x, y, z, t)
        log[#log + 1] = ("acc %s %g %g %g %g"):format(tolua.type(e), x, y, z, t)
    end)
    d:addEventListenerWithFixedPriority(acc, 1)
    local mouse = cc.EventListenerMouse:create()
    mouse:registerScriptHandler(function(e) log[#log + 1] = "down" .. e:getMouseButton() end, 48)
    mouse:registerScriptHandler(function(e) log[#log + 1] = "scroll" .. e:getScrollY() end, 51)
    local copy = mouse:clone()
    d:addEventListenerWithFixedPriority(copy, 1)
    local e = cc.EventMouse:new(1)
    e:setMouseButton(2)
    d:dispatchEvent(e)
    local s = cc.EventMouse:new(4)
    s:setScrollData(0, -3)
    d:dispatchEvent(s)
    accelerate(0.5, -1, 0.25, 2)
    expect_eq(table.concat(log, ";"), "down2;scroll-3;acc cc.EventAcceleration 0.5 -1 0.25 2")
end)

case("WrongCountsNameTheFunction", function()
    expect_error("cc.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n",
                 function() cc.EventListenerKeyboard:create(1) end)
    expect_error("cc.EventListenerMouse:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n",
                 function() cc.EventListenerMouse:create():registerScriptHandler(function() end) end)
    expect_error("cc.EventListenerTouchAllAtOnce:clone has wrong number of arguments: 1, was expecting 0\n",
                 function() cc.EventListenerTouchAllAtOnce:create():clone(1) end)
    expect_error("cc.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n",
                 function() cc.EventListenerCustom:create("x") end)
    expect_error("cc.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\n",
                 function() cc.EventListenerAcceleration:create() end)
    expect_error("invalid 'self' in function 'tolua_cairn_EventListenerKeyboard_registerScriptHandler': expected " ..
                 "cc.EventListenerKeyboard, got cc.Node",
                 function() cc.EventListenerKeyboard.registerScriptHandler(cc.Node:create(), function() end, 38) end)
end)
