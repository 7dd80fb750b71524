-- Every node kind the bindings can make, and every kind of node it makes
-- for its own parts, says where it draws (so that a list of it skips what
-- is out of view) or why no cull can tell. Classes are found by walking
-- the modules, so a class bound later is walked without a change here.
-- `fixtures` is tests/fixtures/.

-- Libraries and the test driver's tables, which the engine does not register.
local NOT_ENGINE = {
    _G = true, string = true, table = true, math = true, io = true, os = true, debug = true,
    coroutine = true, package = true, jit = true, bit = true, ffi = true, lfs = true, socket = true,
    mime = true, ltn12 = true, cjson = true, zlib = true, lpack = true, arg = true, tolua = true,
}

-- How to make one of a class whose create() and new() make nothing; false
-- for a base that no script can make (its subclasses are walked).
local MADE_WITH = {
    ["ccexp.TMXTiledMap"] = function() return ccexp.TMXTiledMap:create(fixtures .. "tilemaps/ortho_csv.tmx") end,
    ["sp.SkeletonAnimation"] = function()
        return sp.SkeletonAnimation:create(fixtures .. "spine/hero.json", fixtures .. "spine/hero.atlas")
    end,
    ["cc.BaseLight"] = false,
    ["ccui.AbstractCheckButton"] = false,
}

local function isClass(t) return rawget(t, "tolua_ubox") ~= nil end

local function isNodeClass(t)
    local c = t
    for _ = 1, 32 do
        if c == cc.Node then return true end
        c = getmetatable(c)
        if type(c) ~= "table" then return false end
    end
    return false
end

local function nodeClasses()
    local found, seen = {}, {}
    local function add(name, t)
        if seen[t] then return end
        seen[t] = true
        if isClass(t) and isNodeClass(t) then found[#found + 1] = {name = name, t = t} end
    end
    for g, mod in pairs(_G) do
        if type(g) == "string" and type(mod) == "table" and not NOT_ENGINE[g] then
            add(g, mod)
            if not isClass(mod) then
                for k, v in pairs(mod) do
                    if type(k) == "string" and type(v) == "table" then add(g .. "." .. k, v) end
                end
            end
        end
    end
    table.sort(found, function(a, b) return a.name < b.name end)
    return found
end

local function make(class)
    local how = MADE_WITH[class.name]
    if how == false then return false end
    if how then return how() end
    for _, ctor in ipairs({"create", "new"}) do
        local f = rawget(class.t, ctor)
        if type(f) == "function" then
            local ok, obj = pcall(f, class.t)
            if ok and drawnKinds(obj) then return obj end
        end
    end
    return nil
end

case("EveryNodeKindSaysWhereItDrawsOrWhyNoCullCanTell", function()
    local classes = nodeClasses()
    expect_true(#classes > 100, "the walk finds the node classes")
    local unmade, silent, seen = {}, {}, {}
    for _, class in ipairs(classes) do
        local node = make(class)
        if node == false then
            -- a base only
        elseif not node then
            unmade[#unmade + 1] = class.name
        else
            for _, n in ipairs(drawnKinds(node)) do
                if n.why == nil and not seen[n.kind] then
                    silent[#silent + 1] = n.kind .. " (made by " .. class.name .. ")"
                end
                seen[n.kind] = true
            end
        end
        drainPool()
    end
    expect_eq(table.concat(unmade, ", "), "", "classes the walk could not make (give them MADE_WITH)")
    expect_eq(table.concat(silent, ", "), "", "kinds that neither declare where they draw nor say why not")
end)
