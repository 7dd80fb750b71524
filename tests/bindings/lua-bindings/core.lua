-- Node positions and child enumeration, events built by scripts, the
-- dispatcher, the task pool, property files, cc.utils and the math helpers.

case("NodePositionAndEnumeration", function()
    local root = cc.Node:create()
    root:setPosition(3, 4)
    for i = 1, 4 do
        local c = cc.Node:create()
        c:setName(i % 2 == 0 and "even" or "odd")
        c:setTag(i)
        root:addChild(c)
    end
    local seen = {}
    local back = root:enumerateChildren("even", function(n)
        seen[#seen + 1] = n:getTag()
        return n:getTag() == 2
    end)
    expect_eq(select("#", root:getPosition()) .. " " .. table.concat({root:getPosition(1, 2)}, ","), "2 3,4")
    expect_error("cc.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n",
                 function() root:getPosition(1, 2, 3) end)
    expect_eq(table.concat(seen, ",") .. " " .. tostring(back == root), "2 true", "stops at the first true")
    expect_error("enumerateChildren has wrong number of arguments: 1, was expecting 2 \n",
                 function() root:enumerateChildren("x") end)
    expect_error("cc.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n",
                 function() root:registerScriptHandler() end)
    expect_eq(#cc.utils:findChildren(root, "odd") .. #cc.utils:findChildren(root, "none") ..
              cc.utils.findChild(root, "even"):getTag(), "202")
    expect_eq(#cc.utils:findChildren(nil, "odd"), 0, "a missing node has no children")
end)

case("EventsBuiltByScripts", function()
    expect_eq(cc.EventCustom:new("x"):getEventName(), "x")
    expect_eq(select(2, pcall(cc.EventCustom.new, cc.EventCustom)),
              "cc.EventCustom:EventCustom has wrong number of arguments: 0, was expecting 1 \n")
    expect_eq(cc.EventListenerKeyboard:new():checkAvailable(), false)
    expect_eq(cc.EventListenerKeyboard:new():init(), true)
    local l = cc.EventListenerMouse:create()
    l:setEnabled(false)
    expect_eq(l:isEnabled(), false)

    local e = cc.EventMouse:new(1)
    local p = e:getLocationInView()
    expect_eq(e:getMouseButton() .. e:getCursorX() .. e:getScrollY() .. p.x .. p.y, "-10000")
    e = cc.EventMouse:new(3)
    e:setCursorPosition(1, 2)
    e:setCursorPosition(3, 4)
    local a, b, c = e:getLocationInView(), e:getStartLocationInView(), e:getPreviousLocationInView()
    expect_eq(e:getCursorX() .. e:getCursorY() .. a.x .. a.y .. b.x .. b.y .. c.x .. c.y, "34341212")

    local ec = cc.EventController:new(0, nil, true)
    expect_eq(ec:getKeyCode() .. tostring(ec:isConnected()), "0true")
    expect_eq(cc.EventController:new(0, nil, nil):isConnected(), false)
    ec = cc.EventController:new(0, nil, 7)
    expect_eq(ec:getKeyCode() .. tostring(ec:isConnected()), "7true")
    expect_eq(select(2, pcall(cc.EventController.new, cc.EventController, 0, nil, "a")),
              "cc.EventController:EventController has wrong number of arguments: 3, was expecting 3 \n")
    expect_eq(cc.EventController:new(0, nil, true):getController(), nil)
    expect_eq(tolua.type(cc.EventListenerTouchOneByOne:create():clone()), "cc.EventListenerTouchOneByOne")
end)

case("DispatcherFromLua", function()
    local director = cc.Director:getInstance()
    local d = director:getEventDispatcher()
    local log = {}
    local l = cc.EventListenerCustom:create("evt", function() log[#log + 1] = "evt" end)
    d:addEventListenerWithFixedPriority(l, 1)
    d:dispatchCustomEvent("evt")
    expect_error("invalid arguments in function 'lua_cairn_EventDispatcher_dispatchCustomEvent'",
                 function() d:dispatchCustomEvent("evt", 1) end)
    expect_eq(#log, 1)
    -- A listener from addCustomEventListener has no callback: never registered.
    local called = false
    local c = d:addCustomEventListener("quiet", function() called = true end)
    expect_eq(tolua.type(c) .. tostring(d:hasEventListener("quiet")), "cc.EventListenerCustomfalse")
    d:dispatchCustomEvent("quiet")
    expect_eq(called, false)

    -- Pausing a node's listeners leaves its children's running unless asked.
    local scene = cc.Scene:create()
    local parent = cc.Node:create()
    local child = cc.Node:create()
    parent:addChild(child)
    scene:addChild(parent)
    director:runWithScene(scene)
    local kb = {}
    for _, n in ipairs({parent, child}) do
        local k = cc.EventListenerKeyboard:create()
        k:registerScriptHandler(function() kb[#kb + 1] = n == parent and "p" or "c" end, 38)
        d:addEventListenerWithSceneGraphPriority(k, n)
    end
    director:mainLoop(1 / 60)
    local function press()
        kb = {}
        d:dispatchEvent(cc.EventKeyboard:new(6, true))
    end
    d:pauseEventListenersForTarget(parent)
    press()
    expect_eq(table.concat(kb), "c")
    d:pauseEventListenersForTarget(parent, true)
    press()
    expect_eq(table.concat(kb), "")
    d:resumeEventListenersForTarget(parent, true)
    press()
    expect_eq(#kb .. tostring(d:hasEventListener("__cc_keyboard")), "2true")
    expect_error("cc.EventDispatcher:pauseEventListenersForTarget has wrong number of arguments: 3, was expecting 1 \n",
                 function() d:pauseEventListenersForTarget(parent, 1, 2) end)
end)

case("TaskPoolFromLua", function()
    local pool = cc.AsyncTaskPool:getInstance()
    expect_error("cc.AsyncTaskPool:enqueue has wrong number of arguments: 4, was expecting 4 \n",
                 function() pool:enqueue(0, print, nil, print) end)
    expect_error("cc.AsyncTaskPool:enqueue has wrong number of arguments: 2, was expecting 4 \n",
                 function() pool:enqueue("x", print) end)
    expect_error("cc.AsyncTaskPool:AsyncTaskPool has wrong number of arguments: 1, was expecting 0 \n",
                 function() cc.AsyncTaskPool:new(1) end)
    pool:enqueue(0, print)  -- nothing runnable: nothing queued
    pool:stopTasks(7)       -- no such queue: refused
    -- A pool made by Lua is collected with its workers joined; a destroyed
    -- singleton's userdata is refused afterwards.
    local p = cc.AsyncTaskPool:new()
    p:stopTasks(1)
    p = nil
    collectgarbage()
    collectgarbage()
    cc.AsyncTaskPool:destroyInstance()
    expect_error("invalid 'cobj' in function 'lua_cairn_AsyncTaskPool_stopTasks'", function() pool:stopTasks(0) end)
    expect_eq(cc.AsyncTaskPool:getInstance() ~= nil, true)
end)

-- `props` is a property file read by the test: a material "box" with a size,
-- a name and a technique t1.
step("PropertiesFromLua", function()
    local m = props:getNextNamespace()
    expect_eq(tolua.type(m) .. " " .. m:getNamespace() .. " " .. m:getId(), "cc.Properties material box")
    expect_eq(m:getInt("size") .. m:getString("name") .. tostring(m:exists("x")), "3cratefalse")
    expect_eq(m:getNamespace("t1"):getNamespace() .. " " .. tostring(m:getNamespace("zz")), "technique nil")
    expect_eq(m:getVec2("size", nil), false, "no output: refused, not written")
    expect_error("invalid arguments in function 'lua_cairn_Properties_getVec2'",
                 function() m:getVec2("p", {x = 0, y = 0}) end)
    expect_error("cc.Properties:getColor has wrong number of arguments: 2, was expecting 2 \n",
                 function() m:getColor("c", {}) end)
    expect_error("invalid arguments in function 'lua_cairn_Properties_getPath'", function() m:getPath("p", "x") end)
end)

case("MathHelpers", function()
    local I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    local S = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}
    local v = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    expect_eq(v.x .. v.y .. v.z, "001")
    expect_eq(select("#", mat4_getInversed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})), 0)
    expect_eq(select("#", mat4_decompose(I)), 0)
    local r = mat4_decompose(S, {}, nil, nil)
    expect_eq(r.scale.x .. r.scale.y .. r.scale.z .. tostring(r.rotation) .. tostring(r.translation), "234nilnil")
    r = mat4_decompose(S, nil, {}, nil)
    expect_eq(tostring(r.scale) .. r.rotation.w, "nil1")
    expect_eq(table.concat(mat4_translate(I, {x = 1, y = 2, z = 3}), ",", 13, 16), "1,2,3,1")
    expect_eq(select("#", mat4_translate(I)), 0)
    expect_eq(table.concat(mat4_multiply(S, S), ",", 1, 6), "4,0,0,0,0,9")
    expect_eq(table.concat(mat4_createTranslation(4, 5, 6), ",", 13, 15), "4,5,6")
    expect_eq(table.concat(mat4_setIdentity(S), ",", 1, 2), "1,0")
    v = mat4_transformVector(S, {x = 1, y = 1, z = 1, w = 0})
    expect_eq(v.x .. v.y .. v.z .. v.w, "2340")
    v = mat4_transformVector(S, 1, 1, 1, 1)
    expect_eq(v.x .. v.y .. v.z, "234")
end)
