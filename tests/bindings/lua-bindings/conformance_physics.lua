-- The family's rules on the physics classes.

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

case("ANumericStringTakesTheTagTry", function()
    -- No value converts both as a tag and as a body; "3" reads as tag 3.
    local w, scene = world()
    w:setAutoStep(false)
    local kept
    for _, tag in ipairs({3, 4}) do
        local node, body = cc.Node:create(), cc.PhysicsBody:createBox({width = 4, height = 4})
        body:setTag(tag)
        scene:addChild(node)
        node:setPhysicsBody(body)
        if tag == 4 then kept = body end
    end
    w:step(1 / 60)
    expect_eq(#w:getAllBodies(), 2)
    expect_eq(w:removeBody("3"), w)
    w:step(1 / 60)
    local left = w:getAllBodies()
    expect_eq(#left, 1)
    expect_true(left[1] == kept, "the body tagged 4 stays")
    scene:release()
end)

case("CountTextsAreTheTables", function()
    local w, scene = world()
    expect_eq(error_of(function() w:removeBody() end), member("cc.PhysicsWorld:removeBody", 0, 1))
    expect_eq(error_of(function() w:removeBody({}) end), member("cc.PhysicsWorld:removeBody", 1, 1))
    scene:release()
end)
