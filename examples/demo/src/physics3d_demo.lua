-- The demo's 3D physics: crates (res/crate.c3t, from res/make_crate.py)
-- dropped onto a static slab in the 3D corner, on the scene's 3D physics
-- world; a collision callback tints each crate once it touches something.
-- The world is stepped ahead with fixed steps before the first frame, so the
-- first frames already show the crates at rest, the same on every run.
--
-- The bodies live in the corner's own frame (y up, about ten units across):
-- the sprites do not sync through their components, which would work in the
-- scene's frame; each frame copies a body's transform to its sprite.
--
--   require("physics3d_demo").add(corner, scene)

local M = {}

local MODEL = "res/crate.c3t"
local TINT = {r = 255, g = 150, b = 60}
local CRATE = 0.9

-- Column-major, a rotation of `angle` degrees about the unit axis (x, y, z)
-- then a translation.
local function transform(px, py, pz, x, y, z, angle)
    local a = math.rad(angle)
    local c, s, t = math.cos(a), math.sin(a), 1 - math.cos(a)
    return {
        t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
        t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
        t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
        px, py, pz, 1,
    }
end

-- The body's transform with the crate's size on its axes.
local function follow(sprite, body)
    local m = body:getWorldTransform()
    for i = 1, 12 do
        if i % 4 ~= 0 then m[i] = m[i] * CRATE end
    end
    sprite:setNodeToParentTransform(m)
end

function M.add(corner, scene)
    local world = scene.getPhysics3DWorld and scene:getPhysics3DWorld()
    if not world or not cc.PhysicsSprite3D or not corner.root then return end

    -- The slab: static, just above the highest ground under it.
    local sx, sz, half = 1.6, 1.5, 1.5
    local top = -math.huge
    for _, dx in ipairs({-half, half}) do
        for _, dz in ipairs({-half, half}) do top = math.max(top, corner.ground(sx + dx, sz + dz)) end
    end
    local sy = top + 0.25
    local slab = cc.PhysicsSprite3D:create(MODEL, {mass = 0,
        shape = cc.Physics3DShape:createBox({x = 2 * half, y = 0.5, z = 2 * half}),
        originalTransform = transform(sx, sy, sz, 0, 1, 0, 0)})
    if not slab then return end
    slab:setSyncFlag(0)
    slab:setPosition3D({x = sx, y = sy, z = sz})
    slab:setScaleX(2 * half)
    slab:setScaleY(0.5)
    slab:setScaleZ(2 * half)
    slab:setColor({r = 150, g = 160, b = 175})
    corner.add(slab)
    world:addPhysics3DObject(slab:getPhysicsObj())

    local crates = {}
    local drops = {{-0.6, 1.0, -0.6, 20}, {0.6, 1.8, 0.6, 35}, {-0.6, 2.6, 0.6, 50}, {0.6, 3.4, -0.6, 10}}
    for i, d in ipairs(drops) do
        local sprite = cc.PhysicsSprite3D:create(MODEL, {mass = 1,
            localInertia = {x = CRATE * CRATE / 6, y = CRATE * CRATE / 6, z = CRATE * CRATE / 6},
            shape = cc.Physics3DShape:createBox({x = CRATE, y = CRATE, z = CRATE}),
            originalTransform = transform(sx + d[1], sy + d[2], sz + d[3], 0.6, 0.8, 0, d[4])})
        if sprite then
            sprite:setSyncFlag(0)
            local body = sprite:getPhysicsObj()
            local tinted = false
            body:setCollisionCallback(function()
                if tinted then return end
                tinted = true
                sprite:setColor(TINT)
            end)
            corner.add(sprite)
            world:addPhysics3DObject(body)
            crates[i] = {sprite, body}
        end
    end

    for _ = 1, 180 do world:stepSimulate(1 / 60) end
    local function followAll()
        for _, c in ipairs(crates) do follow(c[1], c[2]) end
    end
    followAll()
    -- The scene steps its world every frame; the sprites follow after it.
    slab:scheduleUpdateWithPriorityLua(followAll, 1)
end

return M
