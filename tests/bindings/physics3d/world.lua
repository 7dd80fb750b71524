-- 3D physics through the bindings: the world of a physics scene, bodies
-- from description tables falling and colliding, constraints, ray casts,
-- shapes from arrays, collision callbacks, and the argument errors. The test
-- lends `fixtures`, the fixture folder.

local function translation(x, y, z)
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}
end
local identity = translation(0, 0, 0)
-- The world of case one as it stands after its steps: a box resting on a
-- static ground, both in the world.
local function prepared()
    local scene = cc.Scene:createWithPhysics()
    local world = scene:getPhysics3DWorld()
    world:setGravity({x = 0, y = -10, z = 0})
    local groundShape = cc.Physics3DShape:createBox({x = 20, y = 2, z = 20})
    local ground = cc.Physics3DRigidBody:create({mass = 0, shape = groundShape, originalTransform = translation(0, -1, 0)})
    local box = cc.Physics3DRigidBody:create({
        mass = 1, localInertia = {x = 0.2, y = 0.2, z = 0.2}, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),
        originalTransform = translation(0, 5, 0), disableSleep = true,
    })
    box:setCollisionCallback(function() end)
    world:addPhysics3DObject(ground)
    world:addPhysics3DObject(box)
    for _ = 1, 240 do world:stepSimulate(1 / 60) end
    return scene, world, groundShape, ground, box
end

case("BodiesFallCollideAndAnswerRays", function()
    -- The world of a physics scene.
    local scene = cc.Scene:createWithPhysics()
    local world = scene:getPhysics3DWorld()
    expect_true(tolua.type(world) == "cc.Physics3DWorld", "a physics scene has a 3D world")
    expect_true(world:setGravity({x = 0, y = -10, z = 0}) == world and world:getGravity().y == -10, "gravity round trip")
    expect_true(world:setGhostPairCallback() == world and world:setGhostPairCallback() == world, "ghost pair callback, twice")

    -- Description tables: "mass" alone has no shape, so no body; a full one falls
    -- onto a static ground box and comes to rest on it.
    expect_true(cc.Physics3DRigidBody:create({mass = 1}) == nil, "a description without a shape makes no body")
    local groundShape = cc.Physics3DShape:createBox({x = 20, y = 2, z = 20})
    expect_true(tolua.type(groundShape) == "cc.Physics3DShape" and groundShape:getShapeType() == 1, "a box shape")
    expect_true(tolua.type(groundShape:getbtShape()) == "btCollisionShape", "the native shape")
    local ground = cc.Physics3DRigidBody:create({mass = 0, shape = groundShape, originalTransform = translation(0, -1, 0)})
    local box = cc.Physics3DRigidBody:create({
        mass = 1, localInertia = {x = 0.2, y = 0.2, z = 0.2}, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),
        originalTransform = translation(0, 5, 0), disableSleep = true,
    })
    expect_true(tolua.type(box) == "cc.Physics3DRigidBody" and tolua.type(box:getRigidBody()) == "btRigidBody",
        "a created body has its native body")
    expect_true(box:getInvMass() == 1 and ground:getInvMass() == 0, "mass from the table")
    -- Callbacks set before the body joins: the world refreshes its cached
    -- "anyone wants contacts" answer only when objects come and go.
    local contacts, replaced = {}, 0
    local first = function() replaced = replaced + 1 end
    local weak = setmetatable({[first] = true}, {__mode = "k"})
    box:setCollisionCallback(first)
    first = nil
    box:setCollisionCallback(function(info) contacts[#contacts + 1] = info end)
    collectgarbage()
    collectgarbage()
    expect_true(next(weak) == nil, "a replaced callback's function is let go")
    expect_true(box:needCollisionCallback() and not ground:needCollisionCallback(), "needCollisionCallback")
    world:addPhysics3DObject(ground)
    world:addPhysics3DObject(box)
    expect_true(box:getPhysicsWorld() == nil, "adding leaves the body's world pointer alone")
    for _ = 1, 240 do world:stepSimulate(1 / 60) end
    local m = box:getWorldTransform()
    expect_true(#m == 16 and m[16] == 1, "the transform is 16 numbers")
    expect_true(near(m[13], 0, 1e-2) and near(m[14], 0.5, 5e-2) and near(m[15], 0, 1e-2),
        "the box rests on the ground: " .. m[13] .. ", " .. m[14] .. ", " .. m[15])

    -- The collision table: the two objects as their own userdata, five vectors
    -- per contact point.
    expect_true(#contacts > 0 and replaced == 0, "the last callback set runs, the one it replaced does not")
    local info = contacts[#contacts]
    expect_true((info.objA == box and info.objB == ground) or (info.objA == ground and info.objB == box), "objA and objB")
    local point = info.collisionPointList and info.collisionPointList[1]
    expect_true(point ~= nil, "a contact point")
    for _, key in ipairs({"localPositionOnA", "worldPositionOnA", "localPositionOnB", "worldPositionOnB", "worldNormalOnB"}) do
        expect_true(type(point[key]) == "table" and type(point[key].y) == "number", "point field " .. key)
    end
    expect_true(near(math.abs(point.worldNormalOnB.y), 1, 1e-3), "the contact normal is vertical")

    -- Ray casts: a hit with its object and position, a miss with nil.
    local hit, result = world:rayCast({x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}, {})
    expect_true(hit == true and result.hitObj == box and near(result.hitPosition.y, 1, 5e-2), "a ray hits the box top")
    expect_true(near(result.hitNormal.y, 1, 1e-3), "the hit normal")
    local miss, none = world:rayCast({x = 50, y = 10, z = 50}, {x = 50, y = -10, z = 50}, {hitObj = box})
    expect_true(miss == false and none.hitObj == nil and type(none.hitPosition) == "table", "a miss has no object")
end)

case("ConstraintsShapesComponentsAndErrors", function()
    local scene, world, groundShape, ground, box = prepared()
    -- Hinges between the two bodies, added with and without the collision flag.
    local hinge = cc.Physics3DHingeConstraint:create(box, ground, {x = 0, y = -0.5, z = 0}, {x = 0, y = 1, z = 0},
        {x = 1, y = 0, z = 0}, {x = 1, y = 0, z = 0})
    expect_true(tolua.type(hinge) == "cc.Physics3DHingeConstraint" and hinge:getConstraintType() == 2, "a hinge")
    expect_true(hinge:getBodyA() == box and hinge:getBodyB() == ground, "the bodies are the scripts' own userdata")
    expect_true(tolua.type(hinge:getbtContraint()) == "btTypedConstraint", "the native constraint")
    world:addPhysics3DConstraint(hinge)
    local framed = cc.Physics3DHingeConstraint:create(box, identity, true)
    expect_true(framed ~= nil and framed:getBodyB() == nil, "the frame form after the pivot form failed on the flag")
    world:addPhysics3DConstraint(framed, false)
    expect_true(box:getConstraintCount() == 2 and ground:getConstraintCount() == 1, "both hinges are listed")
    expect_true(box:getConstraint(0) == hinge and box:getConstraint(2) == nil, "getConstraint past the count is nil")
    expect_true(box:removeConstraint(5) == box and box:getConstraintCount() == 2, "removing past the count does nothing")
    expect_true(hinge:setLimit(-1, 1) == hinge and near(hinge:getLowerLimit(), -1) and near(hinge:getUpperLimit(), 1), "setLimit")
    expect_true(type(hinge:getHingeAngle()) == "number" and type(hinge:getHingeAngle(identity, identity)) == "number",
        "both getHingeAngle forms")
    box:removeConstraint(framed)
    box:removeConstraint(0)
    expect_true(box:getConstraintCount() == 0 and ground:getConstraintCount() == 0, "removal by pointer and by index")
    for _ = 1, 5 do world:stepSimulate(1 / 60) end

    -- The other kinds from their creates.
    local slider = cc.Physics3DSliderConstraint:create(box, ground, identity, identity, true)
    expect_true(slider:setLowerLinLimit(-1) == slider and slider:getLowerLinLimit() == -1, "a slider's limit")
    local dof = cc.Physics3D6DofConstraint:create(box, identity, true)
    expect_true(dof:getBodyA() == nil and dof:getBodyB() == box, "the one-body 6DoF form joins body B")
    local cone = cc.Physics3DConeTwistConstraint:create(box, identity)
    expect_true(cone:setLimit(0.5, 0.5, 1.0) == cone and near(cone:getTwistSpan(), 1.0), "cone-twist limits")
    expect_true(cc.Physics3DPointToPointConstraint:create(box, {x = 0, y = 0, z = 0}):getConstraintType() == 1, "point to point")
    for name, code in pairs({Physics3DPointToPointConstraint = 1, Physics3DHingeConstraint = 2,
        Physics3DSliderConstraint = 3, Physics3DConeTwistConstraint = 4, Physics3D6DofConstraint = 5}) do
        local c = cc[name]:new()
        expect_true(c:getConstraintType() == code and c:getbtContraint() == nil and c:getBodyA() == nil, name .. ":new")
    end

    -- A shape made by "new" has no native shape until an init succeeds, once.
    local fresh = cc.Physics3DShape:new()
    expect_true(fresh:getbtShape() == nil and fresh:getShapeType() == 0, "a new shape is empty")
    expect_true(fresh:initSphere(1) == true and tolua.type(fresh:getbtShape()) == "btCollisionShape"
        and fresh:getShapeType() == 2 and fresh:initBox({x = 1, y = 1, z = 1}) == false, "init once")

    -- Debug lines go to the director's renderer.
    expect_true(world:setDebugDrawEnable(true) == world and world:isDebugDrawEnabled(), "debug drawing on")
    expect_true(world:debugDraw(cc.Director:getInstance():getRenderer()) == world, "debugDraw into the renderer")
    world:setDebugDrawEnable(false)

    -- Shapes from arrays.
    local hf8 = cc.Physics3DShape:createHeightfield(2, 2, {0, 1, 2, 3}, 1, 0, 3, true, false)
    local hf9 = cc.Physics3DShape:createHeightfield(3, 2, {0, 1, 2, 3, 4, 5}, 1, 0, 5, false, false, true)
    expect_true(hf8 and hf8:getShapeType() == 7 and hf9 and hf9:getShapeType() == 7, "height fields of 8 and 9 arguments")
    local tri = {{x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 1}}
    expect_true(cc.Physics3DShape:createMesh(tri, 1):getShapeType() == 6, "a mesh of one triangle")
    local compound = cc.Physics3DShape:createCompoundShape({{groundShape, identity},
        {cc.Physics3DShape:createSphere(1), translation(0, 2, 0)}, "skipped"})
    expect_true(compound:getShapeType() == 8, "a compound of two shapes")

    -- Components and physics sprites.
    local comp = cc.Physics3DComponent:create(box)
    expect_true(tolua.type(comp:getPhysics3DObject()) == "cc.Physics3DRigidBody", "the component's body under its own class")
    expect_true(comp:setPhysics3DObject(nil) == comp and comp:getPhysics3DObject() == nil, "setPhysics3DObject(nil) clears")
    expect_true(cc.Physics3DComponent:getPhysics3DComponentName() == "___Physics3DComponent___", "the component name")
    expect_true(cc.Physics3DComponent:create() ~= nil, "a default component")
    local sprite = cc.PhysicsSprite3D:create(fixtures .. "3d/cube.c3b",
        {mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})}, {x = 0, y = 0, z = 0})
    expect_true(tolua.type(sprite) == "cc.PhysicsSprite3D" and tolua.type(sprite:getPhysicsObj()) == "cc.Physics3DRigidBody",
        "a physics sprite carries its body")
    expect_true(cc.PhysicsSprite3D:new():getPhysicsObj() == nil, "a sprite made by new has no body")

    -- Identities and inherited functions.
    expect_true(box:setMask(0xffffffff) == box and box:getMask() == 4294967295, "an all-ones mask is unsigned")
    expect_true(cc.Physics3DRigidBody.getMask == cc.Physics3DObject.getMask, "getMask is inherited")
    expect_true(cc.Physics3DRigidBody:new():getRigidBody() == nil, "a body made by new has no native body")
    expect_true(box:getUserData() == box, "getUserData returns the object")
    local loose = cc.Physics3DRigidBody:create({mass = 1, shape = cc.Physics3DShape:createSphere(1)})
    expect_true(loose:getPhysicsWorld() == nil and loose:setPhysicsWorld(world) == loose and loose:getPhysicsWorld() == world
        and loose:setPhysicsWorld(nil) == loose and loose:getPhysicsWorld() == nil, "setPhysicsWorld(nil) clears")
    expect_true(loose:setAngularFactor(0.5) == loose and near(loose:getAngularFactor().y, 0.5), "setAngularFactor by number")
    expect_true(loose:setAngularFactor({x = 1, y = 0, z = 1}) == loose and loose:getAngularFactor().y == 0, "by vector")

    -- Exact error texts; "new" objects have no Bullet part and say so.
    local newBody = cc.Physics3DRigidBody:new()
    local newWorld = cc.Physics3DWorld:new()
    local noBullet = ": the object has no Bullet part (made by new)"
    local invalid = function(w) return "invalid arguments in function 'lua_cairn_physics3d_" .. w .. "'" end
    local shape = cc.Physics3DShape:new()
    local errors = {
        {"cc.Physics3DShape:createSphere has wrong number of arguments: 0, was expecting 1\n ",
            function() cc.Physics3DShape:createSphere() end},
        {"cc.Physics3DShape:initSphere has wrong number of arguments: 0, was expecting 1 \n", function() shape:initSphere() end},
        {"cc.Physics3DHingeConstraint:create has wrong number of arguments: 1, was expecting 4",
            function() cc.Physics3DHingeConstraint:create(box) end},
        {"cc.Physics3DConeTwistConstraint:create has wrong number of arguments: 3, was expecting 2",
            function() cc.Physics3DConeTwistConstraint:create(box, ground, identity) end},
        {"cc.Physics3DRigidBody:setAngularFactor has wrong number of arguments: 1, was expecting 1 \n",
            function() box:setAngularFactor(true) end},
        {"cc.Physics3DHingeConstraint:setLimit has wrong number of arguments: 1, was expecting 2 \n",
            function() hinge:setLimit(-1) end},
        {"cc.Physics3DWorld:addPhysics3DConstraint has wrong number of arguments: 0, was expecting 1 \n",
            function() world:addPhysics3DConstraint() end},
        {"cc.Physics3DWorld:rayCast has wrong number of arguments: 1, was expecting 3 \n", function() world:rayCast({}) end},
        {"cc.Physics3DShape:createHeightfield has wrong number of arguments: 2, was expecting 8\n ",
            function() cc.Physics3DShape:createHeightfield(2, 2) end},
        {"cc.Physics3DComponent:create has wrong number of arguments: 1, was expecting 0",
            function() cc.Physics3DComponent:create(5) end},
        {"cc.Physics3DShape:Physics3DShape has wrong number of arguments: 1, was expecting 0 \n",
            function() cc.Physics3DShape:new(1) end},
        {invalid("Physics3DShape_initBox"), function() shape:initBox(5) end},
        {invalid("Physics3DHingeConstraint_setLimit"), function() hinge:setLimit(-1, 1, "x") end},
        {invalid("Physics3DWorld_addPhysics3DConstraint"), function() world:addPhysics3DConstraint(hinge, "x") end},
        {invalid("Physics3DObject_setUserData"), function() box:setUserData(1) end},
        {invalid("Physics3DConstraint_setUserData"), function() hinge:setUserData(1) end},
        {invalid("Physics3DRigidBody_init"), function() box:init({}) end},
        {invalid("Physics3DRigidBody_create"), function() cc.Physics3DRigidBody:create(5) end},
        {invalid("Physics3DObject_setCollisionCallback"), function() box:setCollisionCallback(5) end},
        -- Objects made by "new" never reach the engine.
        {"lua_cairn_physics3d_Physics3DRigidBody_applyImpulse" .. noBullet,
            function() newBody:applyImpulse({x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 0}) end},
        {"lua_cairn_physics3d_Physics3DRigidBody_getLinearVelocity" .. noBullet, function() newBody:getLinearVelocity() end},
        {"lua_cairn_physics3d_Physics3DObject_getWorldTransform" .. noBullet, function() newBody:getWorldTransform() end},
        {"lua_cairn_physics3d_Physics3DHingeConstraint_setLimit" .. noBullet,
            function() cc.Physics3DHingeConstraint:new():setLimit(-1, 1) end},
        {"lua_cairn_physics3d_Physics3DHingeConstraint_getHingeAngle" .. noBullet,
            function() cc.Physics3DHingeConstraint:new():getHingeAngle() end},
        {"lua_cairn_physics3d_Physics3DConstraint_setEnabled" .. noBullet,
            function() cc.Physics3DSliderConstraint:new():setEnabled(true) end},
        {"lua_cairn_physics3d_Physics3DWorld_stepSimulate" .. noBullet, function() newWorld:stepSimulate(0.1) end},
        {"lua_cairn_physics3d_Physics3DWorld_addPhysics3DObject" .. noBullet, function() newWorld:addPhysics3DObject(box) end},
        {"lua_cairn_physics3d_Physics3DWorld_rayCast" .. noBullet, function() newWorld:rayCast({}, {}, {}) end},
        {"lua_cairn_physics3d_Physics3DComponent_addToPhysicsWorld" .. noBullet,
            function() cc.Physics3DComponent:create(loose):addToPhysicsWorld(newWorld) end},
        -- Points the engine would read past the arrays, or through null.
        {invalid("Physics3DShape_createConvexHull"), function() cc.Physics3DShape:createConvexHull(nil, 3) end},
        {invalid("Physics3DShape_createMesh"), function() cc.Physics3DShape:createMesh(tri, 2) end},
        {invalid("Physics3DShape_createMesh"), function() cc.Physics3DShape:createMesh(tri, -1) end},
        {invalid("Physics3DShape_createHeightfield"),
            function() cc.Physics3DShape:createHeightfield(4, 4, {0, 1, 2}, 1, 0, 3, true, false) end},
        {invalid("Physics3DShape_createCompoundShape"), function() cc.Physics3DShape:createCompoundShape({{groundShape}}) end},
        {invalid("Physics3DShape_createCompoundShape"),
            function() cc.Physics3DShape:createCompoundShape({{cc.Physics3DShape:new(), identity}}) end},
        -- A null world has no Bullet part either.
        {"lua_cairn_physics3d_Physics3DComponent_addToPhysicsWorld" .. noBullet, function() comp:addToPhysicsWorld(nil) end},
    }
    -- nil passes null, which the engine answers without a script error.
    local nils = {
        function() box:addConstraint(nil) end,
        function() world:addPhysics3DObject(nil) end,
        function() world:addPhysics3DConstraint(nil) end,
        function() world:debugDraw(nil) end,
        function() expect_true(cc.Physics3DSliderConstraint:create(box, nil, identity, identity, true) == nil, "a slider needs its second body") end,
    }
    for i, f in ipairs(nils) do
        local ok, err = pcall(f)
        expect_true(ok, ("nil case %d: %s"):format(i, tostring(err)))
    end
    -- The text must end the message exactly (trailing blanks and line ends
    -- included); only the caller's position may come before it.
    for i, case in ipairs(errors) do
        local ok, err = pcall(case[2])
        local at = not ok and type(err) == "string" and #err >= #case[1] and err:sub(-#case[1]) == case[1]
            and err:sub(1, #err - #case[1])
        if not at or not (at == "" or at:match("^%[string .-%]:%d+: $") or at:match("^[^:]*%.lua:%d+: $")) then
            expect_true(false, ("error case %d: expected %q, got %s"):format(i, case[1], ok and "no error" or ("%q"):format(err)))
        end
    end
end)
