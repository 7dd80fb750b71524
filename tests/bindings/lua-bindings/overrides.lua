-- Methods whose arguments the generated wrappers cannot take: numbers for
-- records, action lists, point tables with and without counts, the camera's
-- unprojection, the two-number blend function, texture parameters, the
-- TrueType create and tile properties. `dir` is the tile-map fixture folder
-- and `font` a TrueType file; drawNodeCounts(node) gives a draw node's
-- lines, triangles and points.

-- The overloads that end their text with a bare line break.
local function msgB(name, argc, expected) return wrong_count(name, argc, expected) .. "\n" end
local white = {r = 1, g = 1, b = 1, a = 1}
local square = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}}
-- Steps an action on a node to its end, outside any running scene.
local function run(node, action)
    action:startWithTarget(node)
    for _ = 1, 30 do
        if action:isDone() then break end
        action:step(1 / 60)
    end
end

case("NodeGeometryFromNumbersOrRecords", function()
    local a, b = cc.Node:create(), cc.Node:create()
    expect_eq(a:setContentSize(100, 50), a)
    expect_eq(b:setContentSize({width = 100, height = 50}), b)
    expect_eq(a:getContentSize().width .. "x" .. a:getContentSize().height, "100x50")
    expect_eq(b:getContentSize().width .. "x" .. b:getContentSize().height, "100x50")
    expect_eq(error_of(function() a:setContentSize() end), member("cc.Node:setContentSize", 0, 1))
    -- A form whose values do not convert changes nothing.
    expect_eq(a:setContentSize("x", {}), nil)
    expect_eq(a:getContentSize().width, 100)

    expect_eq(a:setAnchorPoint(0.25, 1), a)
    expect_eq(a:getAnchorPoint().x .. " " .. a:getAnchorPoint().y, "0.25 1")
    b:setAnchorPoint({x = 0, y = 0.5})
    expect_eq(b:getAnchorPoint().y, 0.5)
    expect_eq(error_of(function() a:setAnchorPoint(1, 2, 3) end), member("cc.Node:setAnchorPoint", 3, 1))

    expect_eq(a:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 6}), a)
    local m = {}
    for i = 1, 16 do m[i] = (i % 5 == 1) and 1 or 0 end
    expect_eq(a:setAdditionalTransform(m), a)
    expect_eq(error_of(function() a:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, ty = 6}) end),
              member("cc.Node:setAdditionalTransform", 1, 1))
    expect_eq(a:setRotationQuat({x = 0, y = 0, z = 0, w = 1}), a)
    expect_eq(error_of(function() a:setRotationQuat(5) end), member("cc.Node:setRotationQuat", 1, 1))
end)

case("ActionListsSkipNilsInBothForms", function()
    local function parts(seq)
        -- The duration tells how many of the two 1 s moves made it in.
        return seq:getDuration()
    end
    local x, y = cc.MoveBy:create(1, {x = 1, y = 0}), cc.MoveBy:create(1, {x = 0, y = 1})
    local s = cc.Sequence:create(x, nil, y)
    expect_eq(tolua.type(s), "cc.Sequence")
    expect_eq(parts(s), 2)
    expect_eq(parts(cc.Sequence:create({x, y, cc.DelayTime:create(3)})), 5)
    expect_eq(parts(cc.Sequence:create(x, y, cc.DelayTime:create(3))), 5)
    local sp = cc.Spawn:create(x, nil, y)
    expect_eq(tolua.type(sp), "cc.Spawn")
    expect_eq(parts(sp), 1)
    expect_eq(error_of(function() cc.Sequence:create() end), msgB("cc.Sequence:create", 0, 1))
    expect_eq(error_of(function() cc.Spawn:create() end), msgB("cc.Spawn:create", 0, 1))
    -- Nothing but nils is no sequence; a node among the actions refuses.
    expect_eq(cc.Sequence:create(nil, nil), nil)
    expect_eq(cc.Sequence:create(x, cc.Node:create()), nil)

    local node = cc.Node:create()
    run(node, cc.Sequence:create(cc.MoveBy:create(0.1, {x = 10, y = 0}), cc.MoveBy:create(0.1, {x = 0, y = 5})))
    expect_eq(math.floor(node:getPositionX() + 0.5) .. " " .. math.floor(node:getPositionY() + 0.5), "10 5")
end)

case("SplinesAndBezierCurves", function()
    local pts = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}
    expect_eq(tolua.type(cc.CatmullRomTo:create(1, pts)), "cc.CatmullRomTo")
    expect_eq(tolua.type(cc.CatmullRomBy:create(1, pts)), "cc.CatmullRomBy")
    expect_eq(tolua.type(cc.CardinalSplineBy:create(1, pts, 0.5)), "cc.CardinalSplineBy")
    expect_eq(error_of(function() cc.CatmullRomTo:create(1, {}) end), msgB("cc.CatmullRomTo:create", 2, 2))
    expect_eq(error_of(function() cc.CardinalSplineBy:create(1, {}, 0) end), msgB("cc.CardinalSplineBy:create", 3, 3))
    expect_eq(error_of(function() cc.CatmullRomBy:create(1) end), msgB("cc.CatmullRomBy:create", 1, 2))
    -- An element that is no point ends the call quietly.
    expect_eq(cc.CatmullRomTo:create(1, {{x = 1, y = 1}, 5}), nil)

    expect_eq(select("#", cc.BezierBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}})), 0)
    local node = cc.Node:create()
    run(node, cc.BezierTo:create(0.1, {{x = 5, y = 50}, {x = 20, y = 50}, {x = 30, y = 40}, {x = 99, y = 99}}))
    expect_eq(math.floor(node:getPositionX() + 0.5) .. " " .. math.floor(node:getPositionY() + 0.5), "30 40")
    expect_eq(error_of(function() cc.BezierTo:create(1) end), msgB("cc.BezierTo:create", 1, 2))
end)

case("CountedPointListsReadOnlyWhatTheTableHolds", function()
    local d = cc.DrawNode:create()
    expect_eq(error_of(function() d:drawSolidPoly(square, 0, white) end), member("cc.DrawNode:drawSolidPoly", 3, 3))
    expect_eq(error_of(function() d:drawPolygon(square, 0, white, 1, white) end), msgB("cc.DrawNode:drawPolygon", 5, 5))
    expect_eq(error_of(function() d:drawPoly(square, nil, true, white) end), member("cc.DrawNode:drawPoly", 4, 4))
    expect_eq(error_of(function() d:drawPoints(square, 2) end), member("cc.DrawNode:drawPoints", 2, 3))

    -- Counts past the table's end, however large, draw nothing.
    for _, count in ipairs({5, 2 ^ 31, 2 ^ 32 - 1, 1e300}) do
        expect_eq(select("#", d:drawSolidPoly(square, count, white)), 0, count)
        d:drawPolygon(square, count, white, 1, white)
        d:drawPoly(square, count, true, white)
        d:drawPoints(square, count, white)
    end
    expect_eq(drawNodeCounts(d), 0)
    local _, triangles = drawNodeCounts(d)
    expect_eq(triangles, 0)

    -- Only the counted prefix is read.
    d:drawPoly(square, 3, false, white)
    expect_eq((drawNodeCounts(d)), 4)
    d:clear()
    d:drawSolidPoly(square, 3, white)
    local _, three = drawNodeCounts(d)
    d:clear()
    d:drawSolidPoly(square, 4, white)
    local _, four = drawNodeCounts(d)
    expect_true(three > 0 and four > three, three .. " " .. four)
    d:clear()
    d:drawPoints(square, 3, white)
    local _, _, p1 = drawNodeCounts(d)
    d:drawPoints(square, 3, 4, white)
    local _, _, p2 = drawNodeCounts(d)
    expect_eq(p1 .. " " .. p2, "3 6")
    d:clear()
    d:drawPolygon({{x = 0, y = 0}, {x = 4, y = 0}, {x = 0, y = 4}}, 3, white, 1, white)
    local _, tri = drawNodeCounts(d)
    expect_true(tri >= 1, tri)

    d:clear()
    d:drawCatmullRom(square, 8, white)
    expect_true(drawNodeCounts(d) > 0)
    d:clear()
    d:drawCardinalSpline({}, 0.5, 8, white)
    expect_eq(drawNodeCounts(d), 0)
    expect_eq(error_of(function() d:drawCatmullRom(square, 8) end), member("cc.DrawNode:drawCatmullRom", 2, 3))
    expect_error(true, function() d:drawCardinalSpline(square, 0.5, 2 ^ 32 - 1, white) end)
end)

case("CameraUnprojectForms", function()
    local cam = cc.Camera:createOrthographic(480, 320, -1, 1)
    local p = cam:unproject({x = 10, y = 20, z = 0})
    expect_true(type(p.x) == "number" and type(p.y) == "number" and type(p.z) == "number")
    local q = cam:unproject({width = 480, height = 320}, {x = 10, y = 20, z = 0}, {x = 0, y = 0, z = 0})
    expect_true(type(q.x) == "number" and type(q.z) == "number")
    expect_eq(error_of(function() cam:unproject(1, 2) end), member("cc.Camera:unproject", 2, 3))
    expect_eq(error_of(function() cam:unproject("x") end), "invalid arguments in function 'lua_cairn_Camera_project'")
    expect_eq(cam:unproject({}, "x", {}), nil)
end)

case("TwoNumberBlendFunctions", function()
    local ps = cc.ParticleSystemQuad:create()
    expect_eq(select("#", ps:setBlendFunc(1, 771)), 0)
    local f = ps:getBlendFunc()
    expect_eq(f.src .. " " .. f.dst, "1 771")
    expect_eq(ps:setBlendFunc({src = 770, dst = 1}), ps)
    expect_eq(ps:getBlendFunc().src, 770)
    ps:setBlendFunc({}, 1)
    expect_eq(ps:getBlendFunc().src, 770)
    local streak = cc.MotionStreak:create(1, 1, 4, {r = 255, g = 255, b = 255}, cc.Director:getInstance():getTextureCache():addImage(dir .. "tiles.png"))
    if streak then
        streak:setBlendFunc(1, 0)
        expect_eq(streak:getBlendFunc().dst, 0)
    end
    local batch = cc.ParticleBatchNode:createWithTexture(cc.Director:getInstance():getTextureCache():addImage(dir .. "tiles.png"))
    batch:setBlendFunc(774, 0)
    expect_eq(batch:getBlendFunc().src, 774)
    expect_eq(error_of(function() batch:setBlendFunc() end), member("cc.ParticleBatchNode:setBlendFunc", 0, 1))
end)

case("TexturesCamerasAndReverses", function()
    local tex = cc.Director:getInstance():getTextureCache():addImage(dir .. "tiles.png")
    expect_eq(select("#", tex:setTexParameters(9728, 9728, 33071, 33071)), 0)
    expect_eq(error_of(function() tex:setTexParameters(1) end),
              "'setTexParameters' function of Texture2D wrong number of arguments: 1, was expecting 4\n")

    local orbit = cc.OrbitCamera:create(1, 10, 0, 0, 90, 0, 0)
    local r, z, a = orbit:sphericalRadius(0, 0, 0)
    expect_true(type(r) == "number" and type(z) == "number" and type(a) == "number")
    expect_eq(error_of(function() orbit:sphericalRadius() end), member("cc.OrbitCamera:sphericalRadius", 0, 3))
    expect_true(orbit:reverse() ~= nil)
    expect_eq(error_of(function() orbit:reverse(1) end), member("cc.ActionCamera:reverse", 1, 0))
    local wave = cc.Waves3D:create(1, {width = 4, height = 4}, 2, 3)
    expect_true(wave:reverse() ~= nil)
end)

case("TrueTypeCreateDefaults", function()
    local a = cc.Label:createWithTTF("hi", font, 24)
    expect_eq(tolua.type(a), "cc.Label")
    expect_eq(a:getHorizontalAlignment() .. " " .. a:getVerticalAlignment(), "0 0")
    expect_eq(a:getDimensions().width, 0)
    local b = cc.Label:createWithTTF("hi", font, 24, {width = 50, height = 20}, 2, 1)
    expect_eq(b:getHorizontalAlignment() .. " " .. b:getVerticalAlignment(), "2 1")
    local c = cc.Label:createWithTTF({fontFilePath = font, fontSize = 18}, "hi")
    expect_eq(tolua.type(c), "cc.Label")
    expect_eq(c:getHorizontalAlignment(), 1)
    expect_eq(c:getMaxLineWidth(), 0)
    expect_eq(cc.Label:createWithTTF({fontFilePath = font, fontSize = 12}, "hi", 2, 40):getMaxLineWidth(), 40)
    expect_eq(error_of(function() cc.Label:createWithTTF("x") end), static("cc.Label:createWithTTF", 1, 2))
    expect_eq(select("#", cc.Label:createWithTTF(5, {})), 0)
end)

case("TilePropertiesByGID", function()
    local map = cc.TMXTiledMap:create(dir .. "objects.tmx")
    expect_eq(map:getPropertiesForGID(5).solid, "true")
    -- listed without properties: an empty map, which is a table
    expect_eq(next(map:getPropertiesForGID(6)), nil)
    expect_eq(type(map:getPropertiesForGID(6)), "table")
    expect_eq(map:getPropertiesForGID(999), nil)
    expect_eq(select("#", map:getPropertiesForGID({})), 0)
    expect_eq(error_of(function() map:getPropertiesForGID() end), member("cc.TMXTiledMap:getPropertiesForGID", 0, 1))
end)
