-- The older layer style of input from Lua: touch, keypad and accelerometer
-- switches with one handler each. The test puts a running `layer` and an
-- empty `log` in place, and lends a hand with what only native code does:
-- touch(phase, id, x, y) through the GL view (phases began, moved, ended),
-- key(name, pressed) (back, menu, a), accelerate(x, y, z, timestamp), and
-- storedListener(key), the kind of listener the layer's settings hold under
-- a key ("one by one" and whether it swallows, "all at once"), or nil.

step("Stage", function()
    local scene = cc.Scene:create()
    layer = cc.Layer:create()
    scene:addChild(layer)
    cc.Director:getInstance():runWithScene(scene)
    log = {}
end)

case("TouchHandlerAndSettings", function()
    expect_eq(select("#", layer:getTouchMode()), 0, "nothing stored yet")
    layer:registerScriptTouchHandler(function(phase, x, y)
        log[#log + 1] = phase .. " " .. math.floor(x + 0.5) .. "," .. math.floor(y + 0.5)
        return true
    end)
    expect_eq(layer:getTouchMode() .. tostring(layer:isSwallowsTouches()) .. tostring(layer:isTouchEnabled()),
              "1truefalse")
    expect_eq(storedListener("touchListenerOneByOne"), nil, "touch stays off until enabled")

    layer:setTouchEnabled(true)
    local kind, swallows = storedListener("touchListenerOneByOne")
    expect_eq(kind, "one by one")
    expect_eq(swallows, true)
    touch("began", 1, 40, 300)
    touch("moved", 1, 50, 300)
    touch("ended", 1, 60, 300)
    expect_eq(table.concat(log, ";"), "began 40,20;moved 50,20;ended 60,20")

    -- Switching the mode while touch is on replaces the listener at once.
    log = {}
    layer:setTouchMode(0)
    expect_eq(storedListener("touchListenerOneByOne"), nil)
    expect_eq(storedListener("touchListenerAllAtOnce"), "all at once")
    layer:registerScriptTouchHandler(function(phase, points)
        log[#log + 1] = phase .. " " .. #points .. " " .. math.floor(points[1] + 0.5) .. " " .. points[3]
    end, true)
    touch("began", 4, 30, 300)
    touch("ended", 4, 30, 300)
    expect_eq(table.concat(log, ";"), "began 3 30 0;ended 3 30 0", "a flat table of x, y, id")

    layer:setTouchEnabled(false)
    expect_eq(layer:getTouchMode() .. tostring(layer:isTouchEnabled()), "0false")
    expect_eq(storedListener("touchListenerAllAtOnce"), nil)
end)

case("KeypadNamesTheBackAndMenuKeys", function()
    layer:registerScriptKeypadHandler(function(name) log[#log + 1] = name end)
    layer:setKeyboardEnabled(true)
    layer:setKeyboardEnabled(true)
    key("back", true)
    expect_eq(#log, 0, "pressing does nothing")
    key("back", false)
    key("menu", false)
    key("a", false)
    expect_eq(table.concat(log, " "), "backClicked menuClicked", "one listener, two named keys")
    expect_eq(layer:isKeyboardEnabled(), true)

    layer:unregisterScriptKeypadHandler()
    key("back", false)
    expect_eq(#log, 2)
end)

case("AccelerometerSamplesReachTheHandler", function()
    layer:registerScriptAccelerateHandler(function(x, y, z, t) log[#log + 1] = x .. " " .. y .. " " .. z .. " " .. t end)
    layer:setAccelerometerEnabled(true)
    layer:setAccelerometerInterval(0.5)
    accelerate(0.5, 0.25, -1, 3)
    expect_eq(table.concat(log, ";"), "0.5 0.25 -1 3")
    layer:setAccelerometerEnabled(false)
    accelerate(0.5, 0.25, -1, 3)
    expect_eq(#log .. tostring(layer:isAccelerometerEnabled()), "1false")
end)

case("WrongCounts", function()
    expect_error("cc.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n",
                 function() layer:registerScriptTouchHandler() end)
    expect_error("cc.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n",
                 function() layer:registerScriptTouchHandler(print, true, 0, true, 5) end)
    expect_error("cc.Layer:setTouchEnabled has wrong number of arguments: 0, was expecting 1\n",
                 function() layer:setTouchEnabled() end)
    expect_error("cc.Layer:isKeyboardEnabled has wrong number of arguments: 1, was expecting 0\n",
                 function() layer:isKeyboardEnabled(1) end)
end)
