-- Node positions and child enumeration, events built by scripts, the
-- dispatcher, the task pool, property files, cc.utils and the math helpers.
-- `fixtures` is tests/fixtures/.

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

-- A property file a script opens itself (tests/fixtures/settings/
-- game.properties): namespaces and ids, inheritance, variables and the
-- typed getters, then what its collector leaves behind.
case("PropertiesFromLua", function()
    local file = fixtures .. "settings/game.properties"
    local p = cc.Properties:createNonRefCounted(file)
    expect_eq(tolua.type(p), "cc.Properties")
    expect_eq(p:getNamespace() .. "|" .. p:getId(), "|", "the root has no name and no id")
    expect_eq(p:getVariable("speed"), "2.5")

    local names = {}
    p:rewind()
    for _ = 1, 4 do
        local ns = p:getNextNamespace()
        names[#names + 1] = ns and (ns:getNamespace() .. " " .. ns:getId()) or "nil"
    end
    expect_eq(table.concat(names, ","), "level forest,level defaults,physics world,nil")
    expect_eq(p:getNextNamespace():getId(), "forest", "the walk starts again after its end")

    local forest = p:getNamespace("forest")
    expect_eq(forest:getString("title") .. "|" .. forest:getInt("lives") .. "|" .. forest:getString("music"),
              "Dark Forest|3|theme.ogg", "its own values over those it inherits")
    expect_eq(tostring(forest:getBool("hard")) .. tostring(forest:getBool("title")) ..
              tostring(forest:getBool("missing", true)), "truefalsetrue")
    expect_eq(forest:getFloat("lives") .. " " .. forest:getLong("lives"), "3 3")
    local types = {}
    for _, key in ipairs({"missing", "title", "lives", "spawn", "camera", "turn", "view"}) do
        types[#types + 1] = forest:getType(key)
    end
    expect_eq(table.concat(types, ","), "0,1,2,3,4,5,6")
    expect_eq(forest:getString("missing", "fallback") .. tostring(forest:getString("missing")), "fallbacknil")
    expect_eq(tostring(forest:exists("tint")) .. tostring(forest:exists("nope")), "truefalse")
    expect_eq(forest:getNamespace("bear"):getInt("hp") .. " " .. tostring(forest:getNamespace("enemy", true):getId()),
              "40 wolf", "by id, and by namespace name")
    expect_eq(tostring(p:getNamespace("wolf", false, false)) .. " " .. p:getNamespace("wolf"):getInt("hp"), "nil 12",
              "only the direct children unless it recurses")

    local world = p:getNamespace("world")
    local crate = world:getNamespace("crate")
    expect_eq(world:getString("fall") .. " " .. crate:getString("pace") .. " " .. crate:getString("drop"),
              "-9.8 2.5 -9.8", "variables are found outward")
    crate:setVariable("gravity", "-1.6")
    expect_eq(world:getString("fall") .. " " .. tostring(crate:getVariable("gravity")), "-1.6 -1.6",
              "a set changes the nearest definition")
    expect_eq(tostring(forest:setString("title", "Bright")) .. " " .. forest:getString("title"), "true Bright")

    local names2 = {}
    forest:rewind()
    while true do
        local name = forest:getNextProperty()
        if not name then break end
        names2[#names2 + 1] = name
    end
    expect_eq(table.concat(names2, ","), "lives,music,title,hard,spawn,camera,tint,glow,turn,view")

    expect_eq(forest:getVec2("spawn", nil), false, "no output: refused, not written")
    expect_error("invalid arguments in function 'lua_cairn_Properties_getVec2'",
                 function() forest:getVec2("p", {x = 0, y = 0}) end)
    expect_error("cc.Properties:getColor has wrong number of arguments: 2, was expecting 2 \n",
                 function() forest:getColor("c", {}) end)
    expect_error("invalid arguments in function 'lua_cairn_Properties_getPath'",
                 function() forest:getPath("p", "x") end)

    -- A path after '#' reaches one namespace, which comes on its own.
    local bear = cc.Properties:createNonRefCounted(file .. "#forest/bear")
    expect_eq(bear:getNamespace() .. " " .. bear:getId() .. " " .. bear:getInt("hp"), "enemy bear 40")
    expect_eq(cc.Properties:createNonRefCounted(file .. "#forest/fox"), nil)
    expect_eq(cc.Properties:createNonRefCounted(""), nil)
    local missing = cc.Properties:createNonRefCounted("no/such/file.properties")
    expect_eq(tostring(missing:getNextNamespace()), "nil", "a missing file is an empty root")

    -- Collected, the object goes with its tree: a child kept longer is
    -- refused, not read from freed memory. Only the object createNonRefCounted
    -- made is deleted; its children and second handles are not.
    local kept, deeper = forest, crate
    p, forest, world, crate = nil, nil, nil, nil
    collectgarbage()
    collectgarbage()
    expect_error_with("invalid 'cobj'", function() kept:getId() end)
    expect_error_with("invalid 'cobj'", function() deeper:getString("pace") end)
    local again = cc.Properties:createNonRefCounted(file .. "#physics")
    expect_eq(again, nil, "ids, not namespace names, make the path")
    again = cc.Properties:createNonRefCounted(file .. "#world")
    local child = again:getNamespace("crate")
    local same = again:getNamespace("crate")
    expect_true(rawequal(child, same), "one handle per object")
    child, same = nil, nil
    collectgarbage()
    expect_eq(again:getNamespace("crate"):getInt("mass"), 5, "a collected child handle deletes nothing")
    expect_eq(tostring(again:getNamespace("crate"):getString("pace")), "nil", "a namespace on its own has no variables")
end)

case("PropertiesCreateTexts", function()
    local cases = {
        {function() cc.Properties:createNonRefCounted() end,
         "cc.Properties:createNonRefCounted has wrong number of arguments: 0, was expecting 1\n "},
        {function() cc.Properties:createNonRefCounted("a", "b") end,
         "cc.Properties:createNonRefCounted has wrong number of arguments: 2, was expecting 1\n "},
        {function() cc.Properties:createNonRefCounted({}) end,
         "invalid arguments in function 'lua_cairn_Properties_createNonRefCounted'"},
        {function() cc.Properties:createNonRefCounted(nil) end,
         "invalid arguments in function 'lua_cairn_Properties_createNonRefCounted'"},
        {function() cc.Properties:createNonRefCounted(cc.Node:create()) end,
         "invalid arguments in function 'lua_cairn_Properties_createNonRefCounted'"},
    }
    for _, c in ipairs(cases) do
        expect_error(c[2], c[1])
    end
end)

-- Every name the manual registration of the core module puts into a class
-- table is in that table itself, not inherited from a base.
case("ManualRegistrationNamesAreInTheirClassTables", function()
    local names = {
        ["cc.Node"] = "registerScriptHandler unregisterScriptHandler scheduleUpdateWithPriorityLua unscheduleUpdate " ..
            "getPosition setContentSize setAnchorPoint enumerateChildren setAdditionalTransform setRotationQuat",
        ["cc.Scene"] = "getPhysics3DWorld setPhysics3DDebugCamera setNavMeshDebugCamera setNavMesh getNavMesh",
        ["cc.Layer"] = "registerScriptTouchHandler unregisterScriptTouchHandler registerScriptKeypadHandler " ..
            "unregisterScriptKeypadHandler registerScriptAccelerateHandler unregisterScriptAccelerateHandler " ..
            "setTouchEnabled isTouchEnabled setTouchMode getTouchMode setSwallowsTouches isSwallowsTouches " ..
            "setKeyboardEnabled isKeyboardEnabled setAccelerometerEnabled isAccelerometerEnabled setAccelerometerInterval",
        ["cc.MenuItem"] = "registerScriptTapHandler unregisterScriptTapHandler",
        ["cc.MenuItemImage"] = "create",
        ["cc.MenuItemLabel"] = "create",
        ["cc.MenuItemFont"] = "create",
        ["cc.MenuItemSprite"] = "create",
        ["cc.MenuItemToggle"] = "create",
        ["cc.Menu"] = "create alignItemsInRows alignItemsInColumns",
        ["cc.Scheduler"] = "scheduleScriptFunc unscheduleScriptEntry",
        ["cc.Sequence"] = "create",
        ["cc.CallFunc"] = "create",
        ["cc.Spawn"] = "create",
        ["cc.CardinalSplineBy"] = "create",
        ["cc.CatmullRomBy"] = "create",
        ["cc.CatmullRomTo"] = "create",
        ["cc.BezierBy"] = "create",
        ["cc.BezierTo"] = "create",
        ["cc.DrawNode"] = "drawPolygon drawSolidPoly drawPoly drawCardinalSpline drawCatmullRom drawPoints setBlendFunc",
        ["cc.Sprite"] = "setBlendFunc initWithPolygon setPolygonInfo create",
        ["cc.LayerColor"] = "setBlendFunc",
        ["cc.LayerMultiplex"] = "create",
        ["cc.ParticleSystem"] = "setBlendFunc",
        ["cc.FileUtils"] = "getStringFromFile getDataFromFile",
        ["cc.UserDefault"] = "getInstance",
        ["cc.GLProgram"] = "create getProgram setUniformLocationF32 getUniform setUniformLocationWithMatrix2fv " ..
            "setUniformLocationWithMatrix3fv setUniformLocationWithMatrix4fv setUniformLocationWith2iv " ..
            "setUniformLocationWith3iv setUniformLocationWith4iv getVertexAttrib",
        ["cc.Texture2D"] = "setTexParameters",
        ["cc.SpriteBatchNode"] = "getDescendants setBlendFunc",
        ["cc.EventListenerKeyboard"] = "create registerScriptHandler clone",
        ["cc.EventListenerTouchOneByOne"] = "create registerScriptHandler clone",
        ["cc.EventListenerTouchAllAtOnce"] = "create registerScriptHandler clone",
        ["cc.EventListenerMouse"] = "create registerScriptHandler clone",
        ["cc.EventListenerCustom"] = "create",
        ["cc.EventListenerAcceleration"] = "create",
        ["cc.ActionCamera"] = "reverse",
        ["cc.GridAction"] = "reverse",
        ["cc.MotionStreak"] = "setBlendFunc",
        ["cc.AtlasNode"] = "setBlendFunc",
        ["cc.ParticleBatchNode"] = "setBlendFunc",
        ["cc.Label"] = "createWithTTF",
        ["cc.TMXTiledMap"] = "getPropertiesForGID",
        ["cc.Console"] = "wait send addCommand",
        ["cc.GLProgramState"] = "setVertexAttribPointer",
        ["cc.OrbitCamera"] = "sphericalRadius",
        ["cc.TMXLayer"] = "getTileGIDAt setTiles",
        ["cc.Application"] = "isIOS64bit is64BitIOSDevice",
        ["cc.TextureCache"] = "addImageAsync",
        ["cc.GLView"] = "getAllTouches",
        ["cc.Camera"] = "unproject",
        ["cc.Properties"] = "createNonRefCounted .collector",
        ["cc.AutoPolygon"] = "generatePolygon .collector",
        ["cc.PolygonInfo"] = ".collector",
    }
    local registry = debug.getregistry()
    local missing = {}
    for class, list in pairs(names) do
        local mt = registry[class]
        if type(mt) ~= "table" then
            missing[#missing + 1] = class
        else
            for name in list:gmatch("%S+") do
                if type(rawget(mt, name)) ~= "function" then missing[#missing + 1] = class .. ":" .. name end
            end
        end
    end
    -- The polygon record's two fields are variables: a getter and a setter each.
    local info = registry["cc.PolygonInfo"]
    for _, field in ipairs({"rect", "filename"}) do
        local get, set = rawget(info, ".get"), rawget(info, ".set")
        if not (get and rawget(get, field) and set and rawget(set, field)) then
            missing[#missing + 1] = "cc.PolygonInfo." .. field
        end
    end
    table.sort(missing)
    expect_eq(table.concat(missing, " "), "")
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
