-- The demo's physics corner: a few discs and squares of the sheet fall into
-- an edge box on the scene's own physics world; a contact handler tints
-- whatever a contact touches. The world is stepped ahead with fixed steps
-- before the first frame, so the first frames already show the bodies at
-- rest, the same on every run.
local M = {}

local TINT = {r = 255, g = 150, b = 60}

local function tint(shape)
    local body = shape and shape:getBody()
    local node = body and body:getNode()
    if node then node:setColor(TINT) end
end

function M.add(scene, cx, cy, width, height)
    local world = scene:getPhysicsWorld()
    if not world then return end
    world:setGravity({x = 0, y = -300})

    local box = cc.Node:create()
    box:setPosition(cx, cy)
    scene:addChild(box)
    local edge = cc.PhysicsBody:createEdgeBox({width = width, height = height})
    edge:setContactTestBitmask(-1)
    box:setPhysicsBody(edge)
    local outline = cc.DrawNode:create()
    outline:drawRect({x = -width / 2, y = -height / 2}, {x = width / 2, y = height / 2}, {r = 1, g = 1, b = 1, a = 0.9})
    box:addChild(outline)

    local names = {"disc.png", "square.png", "disc.png", "square.png", "disc.png"}
    for i, name in ipairs(names) do
        local sprite = cc.Sprite:createWithSpriteFrameName(name)
        sprite:setScale(0.45)
        local size = sprite:getContentSize()
        local body
        if name == "disc.png" then
            body = cc.PhysicsBody:createCircle(size.width / 2)
        else
            body = cc.PhysicsBody:createBox(size)
        end
        -- Only the first three report their contacts: the other two stay
        -- untinted.
        if i <= 3 then body:setContactTestBitmask(-1) end
        sprite:setPosition(cx - width / 2 + width * i / (#names + 1), cy + height / 2 - 12 - (i % 2) * 8)
        sprite:setRotation(i * 17)
        scene:addChild(sprite)
        sprite:setPhysicsBody(body)
    end

    local listener = cc.EventListenerPhysicsContact:create()
    listener:registerScriptHandler(function(contact)
        tint(contact:getShapeA())
        tint(contact:getShapeB())
        return true
    end, 53)
    -- Fixed priority, so that it hears the steps taken before the scene
    -- runs; it goes with the box.
    local dispatcher = scene:getEventDispatcher()
    dispatcher:addEventListenerWithFixedPriority(listener, 1)
    box:registerScriptHandler(function(event)
        if event == "cleanup" then dispatcher:removeEventListener(listener) end
    end)

    world:setAutoStep(false)
    for _ = 1, 90 do world:step(1 / 60) end
    world:setAutoStep(true)
end

return M
