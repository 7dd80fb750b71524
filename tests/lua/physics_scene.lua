-- A scene with a physics world and a node's body as the core bindings
-- give them. Run by cairn-app --test.
-- A failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local plain = cc.Scene:create()
check(plain:getPhysicsWorld() == nil, "a plain scene has no world")
check(plain:initWithPhysics() == true, "a scene takes a world")
check(tolua.type(plain:getPhysicsWorld()) == "cc.PhysicsWorld", "the world reaches scripts")

local scene = cc.Scene:createWithPhysics()
check(scene ~= nil, "createWithPhysics makes a scene")
scene:stepPhysicsAndNavigation(1 / 60)

local node = cc.Node:create()
scene:addChild(node)
check(node:getPhysicsBody() == nil, "no body yet")
node:setPhysicsBody(nil)
check(not pcall(node.setPhysicsBody, node, "box"), "a string is no body")
check(not pcall(node.setPhysicsBody, node, cc.Node:create()), "a node is no body")
