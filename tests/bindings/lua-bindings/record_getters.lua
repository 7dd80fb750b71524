-- Getters without parameters that answer a record table take one optional
-- table to fill instead. `dir` holds img.png (8 x 8).

-- One getter of each record kind, from several modules: the object, the
-- method name and its message name. Each object is set so that its record
-- holds numbers other than the defaults.
local function getters()
    local node = cc.Node:create()
    node:setPosition3D({x = 3, y = -4, z = 5.5})
    node:setContentSize({width = 20, height = 10})
    node:setColor({r = 10, g = 20, b = 30})
    node:setRotation(30)
    local body = cc.PhysicsBody:createBox({width = 4, height = 4})
    body:setVelocity({x = 7, y = -2})
    local widget = ccui.Widget:create()
    widget:setSizePercent({x = 0.25, y = 0.5})
    local gradient = cc.LayerRadialGradient:create({r = 1, g = 2, b = 3, a = 4}, {r = 5, g = 6, b = 7, a = 8}, 10,
                                                   {x = 1, y = 1}, 0.5)
    local particles = cc.ParticleSystemQuad:createWithTotalParticles(4)
    particles:setStartColor({r = 0.5, g = 0.25, b = 0.125, a = 1})
    local layer = cc.LayerColor:create({r = 1, g = 1, b = 1, a = 255})
    local keep = {body = body}
    for _, o in ipairs({node, widget, gradient, particles, layer}) do
        o:retain()
        keep[#keep + 1] = o
    end
    body:retain()
    local list = {
        {node, "getPosition3D", "cc.Node"},                  -- vec3
        {node, "getContentSize", "cc.Node"},                 -- size
        {node, "getColor", "cc.Node"},                       -- color3b
        {node, "getBoundingBox", "cc.Node"},                 -- rect
        {node, "getNodeToWorldTransform", nil},              -- a matrix: never filled
        {node, "getWorldToNodeAffineTransform", "cc.Node"},  -- affine transform
        {body, "getVelocity", "cc.PhysicsBody"},             -- vec2, physics module
        {widget, "getSizePercent", "ccui.Widget"},           -- vec2, widget module
        {gradient, "getStartColor", "cc.LayerRadialGradient"}, -- color4b
        {particles, "getStartColor", "cc.ParticleSystem"},   -- color4f
        {layer, "getBlendFunc", "cc.LayerColor"},            -- blend function
    }
    local function release()
        for _, o in ipairs(keep) do o:release() end
        body:release()
    end
    return list, release
end

local function keys(t)
    local names = {}
    for k in pairs(t) do names[#names + 1] = tostring(k) end
    table.sort(names)
    return table.concat(names, ",")
end

local function same(a, b)
    for k, v in pairs(a) do
        if b[k] ~= v then return false end
    end
    return true
end

case("AGivenTableIsFilledAndAnswered", function()
    local list, release = getters()
    for _, g in ipairs(list) do
        local object, name, owner = g[1], g[2], g[3]
        if owner then
            local fresh = object[name](object)
            expect_true(next(fresh) ~= nil, name)
            local t = {keep = "kept", [1] = "one"}
            local r = object[name](object, t)
            expect_true(rawequal(r, t), name .. " answers the table it was given")
            expect_eq(select("#", object[name](object, t)), 1, name)
            local both = {keep = true, [1] = true}
            for k in pairs(fresh) do both[k] = true end
            expect_eq(keys(t), keys(both), name .. ": the record's keys and the table's own")
            expect_true(same(fresh, t), name .. ": the values a new table gets")
            expect_eq(t.keep, "kept", name)
            expect_eq(t[1], "one", name)
        end
    end
    release()
end)

case("AFilledTableTakesTheCurrentValues", function()
    local node = cc.Node:create()
    local t = {x = "stale", y = {}, z = false}
    node:setPosition3D({x = 1, y = 2, z = 3})
    node:getPosition3D(t)
    expect_eq(t.x .. "," .. t.y .. "," .. t.z, "1,2,3")
    node:setPosition3D({x = -8, y = 0.5, z = 0})
    expect_true(rawequal(node:getPosition3D(t), t))
    expect_eq(t.x .. "," .. t.y .. "," .. t.z, "-8,0.5,0")
    -- The table a script reads positions into may be the one it sets from.
    node:setPosition3D(node:getPosition3D(t))
    expect_eq(node:getPositionX(), -8)
end)

case("SetsAreRawAndPassTheTablesMetatable", function()
    local node = cc.Node:create()
    node:setContentSize({width = 6, height = 9})
    local seen = {}
    local mt = {
        __newindex = function(_, k) seen[#seen + 1] = k end,
        __index = function() return "from __index" end,
    }
    local t = setmetatable({}, mt)
    expect_true(rawequal(node:getContentSize(t), t))
    expect_eq(#seen, 0, "no __newindex for keys the table did not have")
    expect_eq(rawget(t, "width"), 6)
    expect_eq(rawget(t, "height"), 9)
    expect_true(getmetatable(t) == mt)
end)

case("WithoutATableEachCallMakesANewOne", function()
    local list, release = getters()
    for _, g in ipairs(list) do
        local object, name = g[1], g[2]
        local a, b = object[name](object), object[name](object)
        expect_eq(type(a), "table", name)
        expect_true(not rawequal(a, b), name .. " answers a fresh table each call")
        expect_true(same(a, b) and same(b, a), name)
        expect_eq(getmetatable(a), nil, name)
    end
    release()
end)

case("AnyOtherArgumentKeepsTheCountError", function()
    local list, release = getters()
    local other = cc.Node:create()
    for _, g in ipairs(list) do
        local object, name, owner = g[1], g[2], g[3]
        local message = (owner or "cc.Node") .. ":" .. name
        for _, c in ipairs({
            {"nil", 1, nil},
            {"a number", 1, 2},
            {"a string", 1, "t"},
            {"true", 1, true},
            {"a userdata", 1, other},
            {"a function", 1, print},
        }) do
            expect_eq(error_of(function() return object[name](object, c[3]) end), member(message, c[2], 0),
                      name .. " given " .. c[1])
        end
        expect_eq(error_of(function() return object[name](object, {}, {}) end), member(message, 2, 0),
                  name .. " given two tables")
        if not owner then
            expect_eq(error_of(function() return object[name](object, {}) end), member(message, 1, 0),
                      name .. " fills no table")
        end
    end
    release()
end)

case("AWrongReceiverIsReportedFirst", function()
    -- The receiver is tested before the arguments, with a table as without.
    local sprite = cc.Sprite:create(dir .. "img.png")
    expect_eq(error_of(function() return cc.Node.getPosition3D(nil, {}) end),
              error_of(function() return cc.Node.getPosition3D(nil) end))
    local t = {}
    expect_true(rawequal(cc.Node.getPosition3D(sprite, t), t), "a subclass's object fills too")
    expect_eq(t.x .. "," .. t.y .. "," .. t.z, "0,0,0")
end)
