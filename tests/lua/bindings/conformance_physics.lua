-- The family's rules on the physics classes.

local function member(name, argc, expected)
    return name .. " has wrong number of arguments: " .. argc .. ", was expecting " .. expected .. " \n"
end

local function world()
    local scene = cc.Scene:createWithPhysics()
    scene:retain()
    return scene:getPhysicsWorld(), scene
end

case("NilForAnObjectParameterPassesNull", function()
    local w, scene = world()
    local body = cc.PhysicsBody:createBox({width = 4, height = 4})
    body:retain()
    -- nil takes the object form of a two-form entry, and removes nothing.
    expect_eq(w:removeBody(nil), w)
    expect_eq(body:removeShape(nil), body)
    expect_eq(body:addShape(nil), nil)
    expect_eq(#body:getShapes(), 1)
    expect_eq(cc.PhysicsJointPin:construct(nil, body, {x = 0, y = 0}), nil, "a joint needs two bodies")
    body:release()
    scene:release()
end)

case("ANumberTakesTheFirstTry", function()
    local w, scene = world()
    -- "3" converts to a tag, not to a body: the tag form answers, where a
    -- table (neither form) is refused.
    expect_eq(w:removeBody("3"), w)
    expect_eq(w:removeBody(3), w)
    scene:release()
end)

case("CountTextsAreTheTables", function()
    local w, scene = world()
    expect_eq(error_of(function() w:removeBody() end), member("cc.PhysicsWorld:removeBody", 0, 1))
    expect_eq(error_of(function() w:removeBody({}) end), member("cc.PhysicsWorld:removeBody", 1, 1))
    scene:release()
end)
