-- 2D physics classes from Lua on the test's scene: refused calls and their
-- exact texts, accepted forms and the engine's guards, and inputs that
-- Chipmunk would abort on. The test lends a physics scene `scene` with its
-- `world`, two circle bodies `a` and `b` placed in it, `shape` (a's first
-- shape), `p` (the origin) and place(body, x, y).

case("RefusedCallsRaiseTheirExactTexts", function()
    for i, c in ipairs({
        -- Static overload sets carry no line break.
        {function() cc.PhysicsBody:create(1, 2, 3) end, wrong_count("cc.PhysicsBody:create", 3, 2)},
        {function() cc.PhysicsBody:create('a') end, wrong_count("cc.PhysicsBody:create", 1, 2)},
        {function() cc.PhysicsShapeCircle:create() end, static("cc.PhysicsShapeCircle:create", 0, 1)},
        {function() cc.PhysicsShapeEdgeSegment:create(p) end, static("cc.PhysicsShapeEdgeSegment:create", 1, 2)},
        {function() cc.PhysicsShapeCircle:create('r') end, "invalid arguments in function 'lua_cairn_physics_PhysicsShapeCircle_create'"},
        {function() cc.PhysicsBody:createBox(5) end, "invalid arguments in function 'lua_cairn_physics_PhysicsBody_createBox'"},
        {function() a:getCPBody(1) end, member("cc.PhysicsBody:getCPBody", 1, 0)},
        {function() a:removeShape({}) end, member("cc.PhysicsBody:removeShape", 1, 1)},
        {function() a:removeShape(1, 5) end, member("cc.PhysicsBody:removeShape", 2, 1)},
        {function() world:removeBody({}) end, member("cc.PhysicsWorld:removeBody", 1, 1)},
        {function() world:removeBody(nil) end, ""},
        {function() world:removeJoint('j') end, "invalid arguments in function 'lua_cairn_physics_PhysicsWorld_removeJoint'"},
        {function() world:getShapes() end, member("cc.PhysicsWorld:getShapes", 0, 1)},
        {function() world:rayCast(function() end, p) end, member("rayCast", 2, 4)},
        {function() world:queryPoint(function() end) end, member("queryPoint", 1, 3)},
        {function() a:getJoints(1) end, member("getJoints", 1, 0)},
        {function() cc.PhysicsBody:createPolygon() end, static("createPolygon", 0, 2)},
        {function() cc.PhysicsShapePolygon:calculateMoment(1) end, static("calculateMoment", 1, 3)},
        {function() cc.EventListenerPhysicsContact:create():registerScriptHandler(print) end, "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
        {function() cc.EventListenerPhysicsContact:create(1) end, static("cc.EventListenerPhysicsContact:create", 1, 0)},
        -- Joint constructs: single forms, and overload sets whose only
        -- matching form failed.
        {function() cc.PhysicsJointFixed:construct(a, b) end, static("cc.PhysicsJointFixed:construct", 2, 3)},
        {function() cc.PhysicsJointFixed:construct(a, nil, p) end, ""},
        {function() cc.PhysicsJointLimit:construct(a, b, p, p, 5) end, wrong_count("cc.PhysicsJointLimit:construct", 5, 4)},
        {function() cc.PhysicsJointPin:construct(a, b, 'x') end, wrong_count("cc.PhysicsJointPin:construct", 3, 3)},
        {function() cc.PhysicsJointPin:construct(nil, b, p) end, ""},
        {function() cc.PhysicsJointRotaryLimit:construct(a, b, 1) end, wrong_count("cc.PhysicsJointRotaryLimit:construct", 3, 4)},
        -- The filters read the shapes they are given; nil passes null, which
        -- matches nothing.
        {function() cc.EventListenerPhysicsContactWithBodies:create(a, b):hitTest(nil, shape) end, ""},
        {function() cc.EventListenerPhysicsContactWithGroup:create(1):hitTest(shape, nil) end, ""},
        {function() cc.EventListenerPhysicsContactWithGroup:create('g') end, "invalid arguments in function 'lua_cairn_physics_EventListenerPhysicsContactWithGroup_create'"},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "call " .. i)
    end
end)

-- In order: some cases change the bodies and the world the next ones read.
case("AcceptedFormsAndEngineGuards", function()
    for _, c in ipairs({
        {"cc.PhysicsJointRotaryLimit:construct(a, b):getMax()", function() return cc.PhysicsJointRotaryLimit:construct(a, b):getMax() end, "0"},
        {"cc.PhysicsJointLimit:construct(a, b, p, p, 1, 2):getMax()", function() return cc.PhysicsJointLimit:construct(a, b, p, p, 1, 2):getMax() end, "2"},
        {"tolua.type(cc.PhysicsJointPin:construct(a, b, p, p))", function() return tolua.type(cc.PhysicsJointPin:construct(a, b, p, p)) end, "cc.PhysicsJointPin"},
        {"cc.PhysicsJointSpring:construct(a, b, p, p, 1, 2):getWorld()", function() return cc.PhysicsJointSpring:construct(a, b, p, p, 1, 2):getWorld() end, "nil"},
        {"a:getCPBody() == a", function() return a:getCPBody() == a end, "true"},
        {"a:setCategoryBitmask(-1) / a:getCategoryBitmask()", function() a:setCategoryBitmask(-1) return a:getCategoryBitmask() end, "-1"},
        {"shape:setCategoryBitmask(-1) / shape:getCategoryBitmask()", function() shape:setCategoryBitmask(-1) return shape:getCategoryBitmask() end, "-1"},
        {"shape:setMass(2) == shape", function() return shape:setMass(2) == shape end, "true"},
        {"cc.PhysicsShapeBox:create({width = 10}):getSize().height", function() return cc.PhysicsShapeBox:create({width = 10}):getSize().height end, "0"},
        {"cc.PhysicsShapeCircle:create(1):getBody()", function() return cc.PhysicsShapeCircle:create(1):getBody() end, "nil"},
        {"cc.PhysicsBody:create():getFirstShape()", function() return cc.PhysicsBody:create():getFirstShape() end, "nil"},
        {"cc.PhysicsBody:create():getNode()", function() return cc.PhysicsBody:create():getNode() end, "nil"},
        {"a:addShape(nil)", function() return a:addShape(nil) end, "nil"},
        {"a:removeShape(nil) == a", function() return a:removeShape(nil) == a end, "true"},
        {"s2 = cc.PhysicsShapeCircle:create(1); s2:setTag(3); a:addShape(s2) / #a:getShapes()", function() s2 = cc.PhysicsShapeCircle:create(1); s2:setTag(3); a:addShape(s2) return #a:getShapes() end, "2"},
        {"a:removeShape(3) / #a:getShapes()", function() a:removeShape(3) return #a:getShapes() end, "1"},
        {"world:setSpeed(-1) / world:getSpeed()", function() world:setSpeed(-1) return world:getSpeed() end, "1"},
        {"world:setSpeed(0) / world:getSpeed()", function() world:setSpeed(0) return world:getSpeed() end, "0"},
        {"world:setUpdateRate(0); world:setFixedUpdateRate(-5) / world:getUpdateRate() .. world:getFixedUpdateRate()", function() world:setUpdateRate(0); world:setFixedUpdateRate(-5) return world:getUpdateRate() .. world:getFixedUpdateRate() end, "10"},
        {"world:setSubsteps(0); world:setFixedUpdateRate(120) / world:getSubsteps() .. world:getFixedUpdateRate()", function() world:setSubsteps(0); world:setFixedUpdateRate(120) return world:getSubsteps() .. world:getFixedUpdateRate() end, "1120"},
        {"b:setTag(7); world:step(1/60); world:removeBody('7'); world:step(1/60) / #world:getAllBodies()", function() b:setTag(7); world:step(1/60); world:removeBody('7'); world:step(1/60) return #world:getAllBodies() end, "1"},
        {"tolua.type(cc.EventListenerPhysicsContactWithGroup:create(-1))", function() return tolua.type(cc.EventListenerPhysicsContactWithGroup:create(-1)) end, "cc.EventListenerPhysicsContactWithGroup"},
        {"l = cc.EventListenerPhysicsContactWithBodies:create(a, b) / l:hitTest(shape, b:getFirstShape())", function() l = cc.EventListenerPhysicsContactWithBodies:create(a, b) return l:hitTest(shape, b:getFirstShape()) end, "true"},
        {"cc.PhysicsShapePolygon:create({{x = 0, y = 0}}, {}, p)", function() return cc.PhysicsShapePolygon:create({{x = 0, y = 0}}, {}, p) end, "nil"},
        -- Chipmunk aborts on these: the engine refuses them.
        {"shape:setFriction(-1); shape:setRestitution(0 / 0) / shape:getFriction() >= 0", function() shape:setFriction(-1); shape:setRestitution(0 / 0) return shape:getFriction() >= 0 end, "true"},
        {"j = cc.PhysicsJointGear:construct(a, b, 0, 2); j:setMaxForce(-1) / j:getMaxForce() > 0", function() j = cc.PhysicsJointGear:construct(a, b, 0, 2); j:setMaxForce(-1) return j:getMaxForce() > 0 end, "true"},
        {"cc.PhysicsShapeBox:create({width = 2, height = 2}):getPoint(99).x", function() return cc.PhysicsShapeBox:create({width = 2, height = 2}):getPoint(99).x end, "0"},
    }) do
        expect_eq(tostring(c[2]()), c[3], c[1])
    end
end)

-- Chipmunk's debug build aborts the process on NaN motion, unsolvable
-- constraints and corrupted constraint lists: none of these may reach it.
case("ExtremeInputsNeverReachChipmunksAborts", function()
    for i, script in ipairs({
        function() world:step(0 / 0); world:step(1 / 0); world:setSpeed(1 / 0); world:step(1/60) end,
        function() world:setGravity({x = 0 / 0, y = 0}); world:step(1/60); assert(world:getGravity().x == 0) end,
        function() world:addJoint(cc.PhysicsJointSpring:construct(a, b, p, p, -1e30, -1e30)) end,
        function() world:addJoint(cc.PhysicsJointPin:construct(a, b, {x = 1e30, y = 1e30})) end,
        function() s1 = cc.PhysicsBody:createEdgeBox({width = 5, height = 5}); place(s1, 0, 0)
            s2 = cc.PhysicsBody:createEdgeBox({width = 5, height = 5}); place(s2, 20, 0)
            world:addJoint(cc.PhysicsJointPin:construct(s1, s2, p)); world:addJoint(cc.PhysicsJointSpring:construct(s1, s2, p, p, 1, 1)) end,
        function() world:addJoint(cc.PhysicsJointGear:construct(a, b, 0, 1)); world:step(1/60); a:setDynamic(false); b:setDynamic(false) end,
        function() assert(cc.PhysicsJointDistance:construct(a, a, p, {x = 1, y = 0}) == nil) end,
        function() cc.PhysicsBody:createBox({width = 1e38, height = 1e38}); a:applyImpulse({x = 1e38, y = 1e38}) end,
        function() place(cc.PhysicsBody:create(1 / 0, 1 / 0), 0, 0); a:setMass(1 / 0); a:addMass(1 / 0) end,
    }) do
        expect_eq(error_of(script), nil, "script " .. i)
        expect_eq(error_of(function() for _ = 1, 20 do world:step(1 / 60) end end), nil, "steps after script " .. i)
    end
    expect_error("cc.PhysicsWorld:setSubsteps: argument #1 is out of range (-2147483648 to 1000)",
                 function() world:setSubsteps(2 ^ 31 - 1) end)
    expect_error("cc.PhysicsJointRatchet:construct: argument #3 is out of range (-3.4028234663852886e+38 to "
                 .. "3.4028234663852886e+38)", function() cc.PhysicsJointRatchet:construct(a, b, 0 / 0, 1) end)
end)

-- A point list that gives the engine nothing to build is logged and gives
-- one nil; an argument that is no table gives no result at all.
case("EmptyPointListsBuildNothing", function()
    for i, call in ipairs({
        function() return cc.PhysicsBody:createPolygon({}) end,
        function() return cc.PhysicsBody:createEdgeChain({}) end,
        function() return cc.PhysicsBody:createEdgePolygon({}) end,
        function() return cc.PhysicsShapePolygon:create({}) end,
        function() return cc.PhysicsShapeEdgeChain:create({}) end,
        function() return cc.PhysicsShapeEdgePolygon:create({}) end,
    }) do
        local got
        local lines = logged(function() got = select('#', call()) .. tostring(call()) end)
        expect_eq(got, "1nil", "call " .. i)
        expect_true(lines:find("Invalid Native Object", 1, true), "call " .. i .. ": " .. lines)
    end
    local count
    local lines = logged(function() count = select('#', cc.PhysicsBody:createPolygon(5)) end)
    expect_eq(count, 0)
    expect_true(lines:find("Invalid Native Object", 1, true), lines)
end)

-- The pre- and post-solve views a handler gets are dead once it returned.
case("SolveViewsDieWithTheirHandlerCall", function()
    floor = cc.PhysicsBody:createEdgeSegment({x = -100, y = 0}, {x = 100, y = 0})
    floor:setContactTestBitmask(-1)
    place(floor, 0, 0)
    box = cc.PhysicsBody:createBox({width = 10, height = 10})
    box:setContactTestBitmask(-1)
    place(box, 0, 10)
    listener = cc.EventListenerPhysicsContact:create()
    listener:registerScriptHandler(function() return true end, 53)
    listener:registerScriptHandler(function(c, s)
        kept = s
        friction = s:getFriction()
        chained = s:setFriction(0.2) == s
        return true
    end, 54)
    listener:registerScriptHandler(function(c, s) post = s end, 55)
    cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)
    stepped = world:step(1/60)
    for i = 1, 30 do world:step(1/60) end
    expect_eq(tostring(chained) .. tostring(stepped == world), "truetrue")
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPreSolve_getFriction'",
                 function() kept:getFriction() end)
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPostSolve_getRestitution'",
                 function() post:getRestitution() end)
    cc.Director:getInstance():getEventDispatcher():removeEventListener(listener)
end)

case("JointsAndWorldsUsedAfterDeletionRaiseTheReceiverError", function()
    local joint = cc.PhysicsJointPin:construct(a, b, p)
    world:addJoint(joint)
    world:step(1 / 60)
    assert(joint:getTag() == 0)
    world:removeJoint(joint)
    world:step(1 / 60)
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsJoint_getTag'", function() joint:getTag() end)
    -- A new joint at a reused address is not the dead one's userdata.
    local j2 = cc.PhysicsJointGear:construct(a, b, 0, 1)
    expect_eq(tolua.type(j2) .. tostring(j2 ~= joint), "cc.PhysicsJointGeartrue")

    -- A body's destruction takes its joints with it, also those it had
    -- outside the world when it left the world.
    local j3 = cc.PhysicsJointMotor:construct(a, b, 1)
    world:removeBody(a)
    a:getNode():removeFromParent()
    world:step(1 / 60)
    a = nil
    drainPool()
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsJointMotor_getRate'", function() j3:getRate() end)

    scene:release()
    scene = nil
    drainPool()
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_getGravity'",
                 function() world:getGravity() end)
    expect_error("invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_rayCast'",
                 function() world:rayCast(function() end, p, p) end)
end)
