-- 2D physics as scripts drive it: bodies from every creator in a physics
-- scene stepped by hand, a joint, contact and ray-cast handlers, and the
-- defaults scripts rely on.

local function physicsScene()
    local scene = cc.Scene:createWithPhysics()
    local world = scene:getPhysicsWorld()
    world:setAutoStep(false)
    world:setGravity({x = 0, y = -200})
    return scene, world
end

local function place(scene, body, x, y)
    local node = cc.Node:create()
    node:setPosition(x, y)
    scene:addChild(node)
    node:setPhysicsBody(body)
    return node
end

local function steps(world, n)
    for _ = 1, n do world:step(1 / 60) end
end

-- Every creator gives a body; the dynamic ones fall, the edges stay.
case("EveryCreatorMakesABodyAndTheWorldStepsThem", function()
    local scene, world = physicsScene()
    expect_true(world == scene:getPhysicsWorld(), "one userdata per world")
    expect_true(world:getScene() == scene, "the world knows its scene")
    expect_true(not world:isAutoStep(), "auto step off")
    local square = {{x = -5, y = -5}, {x = 5, y = -5}, {x = 5, y = 5}, {x = -5, y = 5}}
    local dynamic = {
        cc.PhysicsBody:create(),
        cc.PhysicsBody:create(1),
        cc.PhysicsBody:create(1, 100),
        cc.PhysicsBody:createCircle(5),
        cc.PhysicsBody:createBox({width = 10, height = 10}),
        cc.PhysicsBody:createPolygon(square),
    }
    local edges = {
        cc.PhysicsBody:createEdgeSegment({x = 0, y = 0}, {x = 10, y = 0}),
        cc.PhysicsBody:createEdgeBox({width = 10, height = 10}),
        cc.PhysicsBody:createEdgePolygon(square),
        cc.PhysicsBody:createEdgeChain(square),
    }
    local nodes = {}
    for i, body in ipairs(dynamic) do
        expect_true(tolua.type(body) == "cc.PhysicsBody", "creator " .. i .. " makes a body")
        nodes[i] = place(scene, body, i * 40, 300)
    end
    for i, body in ipairs(edges) do
        expect_true(tolua.type(body) == "cc.PhysicsBody", "edge creator " .. i .. " makes a body")
        expect_true(not body:isDynamic(), "edge body " .. i .. " is static")
        place(scene, body, i * 40, 100)
    end
    expect_true(#world:getAllBodies() == 0 or #world:getAllBodies() == #dynamic + #edges, "bodies join the world")

    local a, b = dynamic[4], dynamic[5]
    local pin = cc.PhysicsJointPin:construct(a, b, {x = 0, y = 0})
    expect_true(tolua.type(pin) == "cc.PhysicsJointPin", "a pin joint")
    expect_true(pin:getWorld() == nil, "not in a world before addJoint")
    expect_true(world:addJoint(pin) == world, "addJoint returns the world")

    steps(world, 30)
    expect_true(#world:getAllBodies() == #dynamic + #edges, "every body is in the world")
    expect_true(pin:getWorld() == world, "the joint is in the world")
    expect_true(pin:getBodyA() == a and pin:getBodyB() == b, "the joint's bodies")
    for i, body in ipairs(dynamic) do
        local p = body:getPosition()
        expect_true(p.y < 300, "body " .. i .. " fell: " .. p.y)
        expect_true(near(nodes[i]:getPositionY(), p.y, 0.01), "node " .. i .. " follows its body")
    end
    for i, body in ipairs(edges) do
        expect_true(near(body:getPosition().y, 100, 0.01), "edge body " .. i .. " stays")
    end

    -- Joint lists are dense arrays.
    local gear = cc.PhysicsJointGear:construct(a, dynamic[6], 0, 2)
    world:addJoint(gear)
    steps(world, 1)
    expect_true(gear:getRatio() == 2, "gear ratio once built")
    local joints = a:getJoints()
    expect_true(#joints == 2 and joints[1] ~= nil and joints[2] ~= nil, "two joints, keys 1 and 2")
    expect_true(#dynamic[1]:getJoints() == 0 and next(dynamic[1]:getJoints()) == nil, "no joints: empty table")

    -- Shape lists too.
    local body = cc.PhysicsBody:create()
    for i = 1, 3 do
        local shape = body:addShape(cc.PhysicsShapeCircle:create(2, {}, {x = i * 5, y = 0}))
        expect_true(tolua.type(shape) == "cc.PhysicsShapeCircle", "addShape gives the shape")
    end
    local shapes = body:getShapes()
    expect_true(#shapes == 3, "three shapes")
    for i = 1, 3 do expect_true(tolua.type(shapes[i]) == "cc.PhysicsShapeCircle", "shape " .. i) end
    expect_true(next(cc.PhysicsBody:create():getShapes()) == nil, "no shapes: empty table")
end)

-- A begin handler that answers nothing rejects the contact: that box falls
-- through the floor; the box that reports no contacts rests on it.
case("BeginHandlerThatAnswersNothingRejectsTheContact", function()
    local scene, world = physicsScene()
    local floor = cc.PhysicsBody:createEdgeSegment({x = -1000, y = 0}, {x = 1000, y = 0})
    -- A pair reports contacts only when each side tests for the other.
    floor:setContactTestBitmask(-1)
    place(scene, floor, 0, 0)
    local through = cc.PhysicsBody:createBox({width = 20, height = 20})
    through:setContactTestBitmask(-1)
    local rests = cc.PhysicsBody:createBox({width = 20, height = 20})
    local throughNode = place(scene, through, -100, 40)
    local restsNode = place(scene, rests, 100, 40)

    local begins = 0
    local listener = cc.EventListenerPhysicsContact:create()
    listener:registerScriptHandler(function(contact)
        begins = begins + 1
        expect_true(tolua.type(contact) == "cc.PhysicsContact", "the handler gets the contact")
        expect_true(contact:getEventCode() == 1, "begin code")
        local data = contact:getContactData()
        expect_true(data == nil or data.POINT_MAX == 4, "contact data keeps POINT_MAX")
    end, 53)
    expect_true(listener:registerScriptHandler(function() end, 57) == nil, "kind 57 returns nothing")
    cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

    steps(world, 90)
    expect_true(begins > 0, "the begin handler ran")
    expect_true(throughNode:getPositionY() < -20, "rejected contact: fell through, y = " .. throughNode:getPositionY())
    expect_true(restsNode:getPositionY() > 0, "kept contact: rests, y = " .. restsNode:getPositionY())
    cc.Director:getInstance():getEventDispatcher():removeEventListener(listener)
end)

-- A ray-cast handler sees one hit when it answers nothing and every hit
-- when it answers true.
case("RayCastHandlerAnswers", function()
    local scene, world = physicsScene()
    world:setGravity({x = 0, y = 0})
    for i = 1, 2 do
        local body = cc.PhysicsBody:createBox({width = 10, height = 10})
        body:setDynamic(false)
        place(scene, body, i * 50, 0)
    end
    steps(world, 1)
    local function cast(answer)
        local hits = 0
        local r = world:rayCast(function(w, info)
            hits = hits + 1
            expect_true(w == world, "the handler gets the world")
            expect_true(tolua.type(info.shape) == "cc.PhysicsShapeBox", "the hit's shape")
            expect_true(info.fraction >= 0 and info.fraction <= 1, "fraction in range")
            expect_true(info.start.x == 0 and info.ended.x == 200, "the ray's ends")
            return answer
        end, {x = 0, y = 0}, {x = 200, y = 0})
        expect_true(r == world, "rayCast returns the world")
        return hits
    end
    expect_true(cast(nil) == 1, "nothing answered: one hit")
    expect_true(cast(true) == 2, "true answered: every hit")

    local found = 0
    world:queryRect(function(_, shape)
        found = found + 1
        return true
    end, {x = 0, y = -20, width = 200, height = 40})
    expect_true(found == 2, "queryRect finds both boxes")
    expect_true(next(world:getShapes({x = 500, y = 500})) == nil, "no shapes at an empty point")
    expect_true(world:getShape({x = 500, y = 500}) == nil, "no shape at an empty point")
    expect_true(#world:getShapes({x = 50, y = 0}) == 1, "one shape under a box")
end)

-- Defaults: shape creates use the all-zero material, body creates their
-- own; the shape's edge box has no border, the body's a border of 1.
case("ShapeAndBodyDefaults", function()
    local m = cc.PhysicsShapeBox:create({width = 10, height = 10}):getMaterial()
    expect_true(m.density == 0 and m.restitution == 0 and m.friction == 0, "shape material is zero")
    m = cc.PhysicsBody:createBox({width = 10, height = 10}):getFirstShape():getMaterial()
    expect_true(near(m.density, 0.1) and near(m.restitution, 0.5) and near(m.friction, 0.5), "body material")
    m = cc.PhysicsShapePolygon:create({{x = 0, y = 0}, {x = 10, y = 0}, {x = 0, y = 10}}):getMaterial()
    expect_true(m.density == 0 and m.friction == 0, "polygon shape material is zero")
    m = cc.PhysicsBody:createPolygon({{x = 0, y = 0}, {x = 10, y = 0}, {x = 0, y = 10}}):getFirstShape():getMaterial()
    expect_true(near(m.density, 0.1), "polygon body material")

    -- A point half a unit outside the box's edge lies inside a border of 1
    -- and outside a border of 0.
    local scene, world = physicsScene()
    local size = {width = 100, height = 50}
    local shaped = cc.PhysicsBody:create()
    shaped:addShape(cc.PhysicsShapeEdgeBox:create(size))
    shaped:setDynamic(false)
    place(scene, shaped, 0, 0)
    local bodied = cc.PhysicsBody:createEdgeBox(size)
    place(scene, bodied, 500, 0)
    steps(world, 1)
    expect_true(world:getShape({x = 50.5, y = 0}) == nil, "shape edge box: border 0")
    expect_true(world:getShape({x = 550.5, y = 0}) ~= nil, "body edge box: border 1")

    expect_true(#cc.PhysicsShapeBox:create({width = 4, height = 2}):getPoints() == 4, "a box has four points")
    local pts = {{x = 0, y = 0}, {x = 4, y = 0}, {x = 4, y = 4}, {x = 0, y = 4}}
    local c1, c2 = cc.PhysicsShape:getPolygonCenter(pts), cc.PhysicsShape:getPolyonCenter(pts)
    expect_true(c1.x == 2 and c1.y == 2 and c2.x == c1.x and c2.y == c1.y, "both centre names agree")
    local moved = cc.PhysicsShape:recenterPoints(pts)
    expect_true(moved[1].x == -2 and moved[3].y == 2, "points recentred around the origin")
    expect_true(cc.PhysicsShapePolygon:calculateArea(pts) == 16, "polygon area")
    expect_true(PHYSICS_INFINITY > 3e38, "PHYSICS_INFINITY")
    expect_true(cc.PhysicsWorld.DEBUGDRAW_ALL == 7 and cc.PhysicsWorld.DEBUGDRAW_CONTACT == 4, "debug-draw masks")
end)
