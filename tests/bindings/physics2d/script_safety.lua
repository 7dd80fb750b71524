-- A body's component hooks called by scripts.

local director = cc.Director:getInstance()

case("HooksWithoutAnOwnerDoNothing", function()
    local b = cc.PhysicsBody:create()
    b:onAdd()
    b:onRemove()
    expect_eq(b:getNode(), nil)
end)

case("BodyWhoseOwnerIsClearedLeavesItsWorld", function()
    local scene = cc.Scene:createWithPhysics()
    director:runWithScene(scene)
    local n = cc.Node:create()
    local b = cc.PhysicsBody:createCircle(5)
    n:setPhysicsBody(b)
    scene:addChild(n)
    director:mainLoop(1 / 60)
    expect_true(b:getWorld() ~= nil, "in the world")
    b:setOwner(nil)
    expect_eq(b:getWorld(), nil)
    for _ = 1, 3 do director:mainLoop(1 / 60) end
end)
