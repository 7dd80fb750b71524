-- The demo's 3D corner: a small world seen by a second, perspective camera
-- of its own flag, drawn over the 2D scene after it (its depth brush clears
-- only depth). Its ground is a terrain from res/hills.png, with a skinned
-- totem (res/totem.c3t) swaying through its clip, a billboard star that
-- always faces the camera, a comet trailing a 3D streak round the corner,
-- and a light above. The assets come from
-- res/make_model.py.
--
-- World units: the ground is about ten units across, centred on the
-- corner's origin, y is up; corner.ground(x, z) is the terrain's height
-- there. Other parts of the demo add their own nodes with corner.add(node)
-- once the corner is created, which gives them the corner camera's mask.
--
--   local corner = require("corner3d").create(scene, cx, cy, size)

local M = {}

-- The second camera's flag (USER1): nodes seen by it carry this mask.
M.flag = 2

local function apply_mask(node)
    node:setCameraMask(M.flag, true)
end

function M.create(scene, cx, cy, size)
    local win = cc.Director:getInstance():getWinSize()
    -- The same eye as the default 2D camera, so the corner's origin lands on
    -- (cx, cy) of the design frame and one world unit is size / 10 there.
    local eye = win.height / 2 / math.tan(math.rad(30))
    local camera = cc.Camera:createPerspective(60, win.width / win.height, 10, eye * 3)
    camera:setCameraFlag(M.flag)
    camera:setDepth(1)
    camera:setPosition3D({x = win.width / 2, y = win.height / 2, z = eye})
    camera:lookAt({x = win.width / 2, y = win.height / 2, z = 0}, {x = 0, y = 1, z = 0})
    scene:addChild(camera)
    M.camera = camera

    -- Tilted back so the ground is seen from above.
    local root = cc.Node:create()
    root:setPosition3D({x = cx, y = cy, z = 0})
    root:setScale(size / 10)
    root:setRotation3D({x = 40, y = -25, z = 0})
    scene:addChild(root)
    M.root = root

    root:addChild(cc.AmbientLight:create({r = 90, g = 90, b = 100}))
    root:addChild(cc.DirectionLight:create({x = -0.5, y = -1, z = -0.6}, {r = 220, g = 215, b = 200}))

    local terrain = cc.Terrain:create({_heightMapSrc = "res/hills.png", _mapHeight = 7, _mapScale = 0.32,
        _chunkSize = {width = 32, height = 32}, _detailMapAmount = 1,
        _detailMaps = {{_detailMapSrc = "res/grass.png", _detailMapSize = 6}}})
    -- The terrain answers heights in world space; sampled while it has no
    -- parent, world and corner coordinates are the same. Heights between the
    -- samples are interpolated. Queries centre the 33-pixel map on 16.5
    -- pixels where the drawn grid centres on 16, so each vertex is read
    -- half a step before its own position.
    local step, half = 0.32, 16
    local heights = {}
    for i = 0, 2 * half do
        local row = {}
        for j = 0, 2 * half do
            row[j] = terrain and terrain:getHeight((j - half - 0.5) * step, (i - half - 0.5) * step) or 0
        end
        heights[i] = row
    end
    local function ground(x, z)
        local u = math.max(0, math.min(2 * half - 1e-3, x / step + half))
        local v = math.max(0, math.min(2 * half - 1e-3, z / step + half))
        local j, i = math.floor(u), math.floor(v)
        local fu, fv = u - j, v - i
        local j1, i1 = math.min(j + 1, 2 * half), math.min(i + 1, 2 * half)
        local top = heights[i][j] * (1 - fu) + heights[i][j1] * fu
        local bottom = heights[i1][j] * (1 - fu) + heights[i1][j1] * fu
        return top * (1 - fv) + bottom * fv
    end
    M.ground = ground
    if terrain then
        root:addChild(terrain)
        M.terrain = terrain
    end

    local totem = cc.Sprite3D:create("res/totem.c3t")
    if totem then
        totem:setPosition3D({x = -1.2, y = ground(-1.2, 1.4), z = 1.4})
        totem:setScale(2)
        root:addChild(totem)
        local clip = cc.Animation3D:create("res/totem.c3t", "sway")
        if clip then
            totem:runAction(cc.RepeatForever:create(cc.Animate3D:create(clip)))
        end
        M.totem = totem
    end

    local star = cc.BillBoard:create("res/star.png")
    if star then
        star:setPosition3D({x = 2.2, y = ground(2.2, -1.8) + 3, z = -1.8})
        star:setScale(0.16)
        root:addChild(star)
        M.star = star
    end

    -- A comet: a 3D streak whose head circles high over the corner (above
    -- the hills, which would hide a lower ribbon), the ribbon (res/comet.png)
    -- upright along the sweep axis. The head is moved by a helper node, so
    -- the streak's own update (which records the points) stays as it is,
    -- and the motion ends with the corner.
    local comet = cc.MotionStreak3D:create(0.8, 0.05, 1.2, {r = 255, g = 240, b = 170}, "res/comet.png")
    if comet then
        comet:setSweepAxis({x = 0, y = 1, z = 0})
        -- Added light: it glows over whatever is behind it.
        comet:setBlendFunc({src = 0x302, dst = 1})
        root:addChild(comet)
        local driver = cc.Node:create()
        root:addChild(driver)
        local angle = 0
        driver:scheduleUpdateWithPriorityLua(function(dt)
            angle = angle + dt * 2
            comet:setPosition3D({x = 0.3 + 2.8 * math.cos(angle), y = 5, z = 0.2 + 2.8 * math.sin(angle)})
        end, 0)
        M.comet = comet
    end

    apply_mask(root)
    require("effect3d_demo").add(M, {x = -3, y = ground(-3, -2.6), z = -2.6})
    require("physics3d_demo").add(M, scene)
    require("nav_demo").add(M)
    return M
end

-- Adds a node to the corner's world, seen by the corner camera.
function M.add(node)
    M.root:addChild(node)
    apply_mask(node)
    return node
end

return M
