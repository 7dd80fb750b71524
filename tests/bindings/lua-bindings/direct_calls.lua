-- The members a frame calls most go straight to the engine from compiled
-- Lua; every call they do not take goes to the generated wrapper. Whatever
-- the arguments and the receiver, a call must answer exactly as the wrapper
-- alone answers: the same results or the same error text, and the same
-- state left in the object. Each case runs twice, the JIT on and off.

local director = cc.Director:getInstance()

-- The generated wrapper behind a direct call: the function it hands the
-- calls it does not take to.
local function wrapperOf(f)
    for i = 1, 64 do
        local name, value = debug.getupvalue(f, i)
        if not name then break end
        if name == "slow" then return value end
    end
end

-- Everything a call answers, as one line: raised or not, the error text or
-- each result's type and value.
local function outcome(f, args, n)
    local r = {pcall(f, unpack(args, 1, n))}
    local parts = {tostring(r[1])}
    for i = 2, table.maxn(r) do
        local v = r[i]
        parts[#parts + 1] = type(v) == "userdata" and "userdata" or (type(v) .. ":" .. tostring(v))
    end
    return table.concat(parts, " ")
end

-- What the entries change, read back through the wrappers.
local function state(o)
    local ok, text = pcall(function()
        local x, y = wrapperOf(cc.Node.getPosition)(o)
        return ("%s %s %s %s %s %s %s %s %s"):format(x, y, wrapperOf(cc.Node.getScale)(o),
            wrapperOf(cc.Node.getRotation)(o), wrapperOf(cc.Node.getOpacity)(o),
            tostring(wrapperOf(cc.Node.isVisible)(o)), wrapperOf(cc.Node.getScaleX)(o),
            wrapperOf(cc.Node.getScaleY)(o), wrapperOf(cc.Node.getTag)(o))
    end)
    return ok and text or "unreadable"
end

local entries = {"setPosition", "setScale", "setRotation", "setOpacity", "setVisible", "getRotation", "getScale",
                 "getOpacity", "isVisible", "getPositionX", "getPositionY", "getPosition", "setPositionX",
                 "setPositionY", "setScaleX", "setScaleY", "getScaleX", "getScaleY", "setTag", "getTag"}

-- Receivers, made twice over so that each path gets its own: those served
-- (cc.Node, cc.Sprite, one with fields of its own), a subclass that is not
-- (cc.Layer), a destroyed object, other userdata and other values.
local function receivers()
    local dead = cc.Node:create()
    local peer = cc.Sprite:create()
    peer.speed = 3
    local list = {
        {"node", cc.Node:create()}, {"sprite", cc.Sprite:create()}, {"peer", peer}, {"layer", cc.Layer:create()},
        {"image", cc.Image:new()}, {"file", io.stdout}, {"dead", dead}, {"nil", nil}, {"number", 5},
        {"string", "x"}, {"table", {}}, {"class", cc.Node},
    }
    for _, r in ipairs(list) do
        if type(r[2]) == "userdata" and r[1] ~= "file" and r[1] ~= "dead" then r[2]:retain() end
    end
    return list
end

-- Argument lists after the receiver: every kind the entries take, at the
-- edges of their conversions, too few, too many and nil past the end.
local nan, inf = 0 / 0, math.huge
local argLists = {
    {}, {1}, {1, 2}, {1, 2, 3}, {nil}, {1, nil}, {1, 2, nil}, {nan}, {nan, nan}, {inf, -inf}, {-0.0},
    {1e300, -1e300}, {2 ^ 31}, {-2 ^ 31 - 1}, {2 ^ 63}, {-1}, {256.7}, {65791}, {"3"}, {"3", "4"}, {"x", 1}, {true}, {false}, {false, 1},
    {{x = 1, y = 2}}, {{}}, {1, {}}, {2.5, true},
}

local function compare()
    -- The pool drains in the frame: `dead` (held by nothing) goes with it.
    local fast, slow = receivers(), receivers()
    director:mainLoop(1 / 60)
    expect_true(select(2, pcall(cc.Node.getTag, fast[7][2])):find("invalid 'cobj'", 1, true), "the destroyed node")
    for _, name in ipairs(entries) do
        local direct = cc.Node[name]
        local wrapper = wrapperOf(direct)
        expect_true(type(direct) == "function" and type(wrapper) == "function", name .. " has a direct call")
        if wrapper then
            expect_true(debug.getinfo(wrapper, "S").what == "C", name .. ": the wrapper is the generated one")
            for ri = 1, #fast do
                for ai, a in ipairs(argLists) do
                    local n = table.maxn(a)
                    local fa, sa = {fast[ri][2]}, {slow[ri][2]}
                    for i = 1, n do
                        fa[i + 1], sa[i + 1] = a[i], a[i]
                    end
                    local got = outcome(direct, fa, n + 1)
                    local want = outcome(wrapper, sa, n + 1)
                    expect_eq(got, want, ("%s(%s, args %d)"):format(name, fast[ri][1], ai))
                    expect_eq(state(fast[ri][2]), state(slow[ri][2]), ("%s(%s, args %d): state"):format(name,
                        fast[ri][1], ai))
                end
            end
        end
    end
    for _, list in ipairs({fast, slow}) do
        for _, r in ipairs(list) do
            if type(r[2]) == "userdata" and r[1] ~= "file" and r[1] ~= "dead" then r[2]:release() end
        end
    end
end

case("DirectCallsAnswerAsTheWrapperDoes", function()
    jit.on()
    compare()
    jit.off()
    compare()
    jit.on()
end)

-- A loop the JIT compiles through the direct calls reaches the engine each
-- time, and a call it does not take (here a record, then a destroyed
-- receiver) still raises or converts in the middle of it.
case("CompiledLoopsReachTheEngine", function()
    local s = cc.Sprite:create()
    s:retain()
    local sum = 0
    for i = 1, 500 do
        s:setPosition(i, i * 2)
        s:setScale(i / 100)
        s:setOpacity(i)
        s:setVisible(i % 2 == 0)
        sum = sum + s:getPositionX() + s:getPositionY()
        if i == 300 then s:setPosition({x = -1, y = -2}) end
    end
    expect_eq(sum, 3 * 500 * 501 / 2, "every position read back")
    local x, y = s:getPosition()
    expect_eq(("%g %g %g %d %s"):format(x, y, s:getScale(), s:getOpacity(), tostring(s:isVisible())),
        "500 1000 5 244 true")
    local dead = cc.Sprite:create()
    director:mainLoop(1 / 60)
    local targets, raisedAt = {}, {}
    for i = 1, 200 do targets[i] = i == 150 and dead or s end
    for i = 1, 200 do
        local ok, err = pcall(targets[i].setPosition, targets[i], i, 1)
        if not ok and err:find("invalid 'cobj' in function 'lua_cairn_Node_setPosition'", 1, true) then
            raisedAt[#raisedAt + 1] = i
        end
    end
    s:release()
    expect_eq(table.concat(raisedAt, ","), "150", "a destroyed receiver raises the wrapper's error")
    expect_eq(x, 500)
end)

-- Values that are, or claim to be, of a served class without holding one of
-- its objects: the light userdata, whose one metatable a script may set to
-- a class's; a userdata whose metatable names the class in __metatable;
-- a file, whose metatable may do the same (the FFI hands a file over as its
-- FILE pointer). Each call answers as the wrapper does, before and after a
-- loop has compiled the direct call for a real sprite.
case("DisguisedReceiversAnswerAsTheWrapperDoes", function()
    local function upvalue(f, wanted)
        for i = 1, 64 do
            local name, value = debug.getupvalue(f, i)
            if not name then break end
            if name == wanted then return value end
        end
    end
    local receiver = upvalue(cc.Node.setPosition, "receiver")
    local light = receiver and upvalue(receiver, "light")
    expect_eq(type(light), "userdata", "the direct call holds a light userdata")
    local sprite = cc.Sprite:create()
    sprite:retain()
    local spriteClass = getmetatable(sprite)
    local proxy = newproxy(true)
    getmetatable(proxy).__metatable = spriteClass
    -- A file of its own: its FILE is on the heap, where reading around it shows.
    local file = io.tmpfile()
    local files, lights = debug.getmetatable(file), debug.getmetatable(light)
    local disguises = {
        {"light", light, function(on) debug.setmetatable(light, on and spriteClass or lights) end},
        {"proxy", proxy, function() end},
        {"file", file, function(on) rawset(files, "__metatable", on and spriteClass or nil) end},
    }
    local calls = {{"setPosition", 1, 2}, {"getPositionX"}, {"setVisible", false}, {"getTag"}, {"setScale", 2}}
    for _, mode in ipairs({"on", "off"}) do
        jit[mode]()
        for _, d in ipairs(disguises) do
            d[3](true)
            for _, c in ipairs(calls) do
                local direct = cc.Node[c[1]]
                local args = {d[2], unpack(c, 2)}
                local want = outcome(wrapperOf(direct), args, #c)
                expect_eq(outcome(direct, args, #c), want, ("%s(%s), JIT %s"):format(c[1], d[1], mode))
                local got
                for i = 1, 300 do
                    got = outcome(direct, {i == 300 and d[2] or sprite, unpack(c, 2)}, #c)
                end
                expect_eq(got, want, ("%s(%s) after a loop, JIT %s"):format(c[1], d[1], mode))
            end
            d[3](false)
        end
    end
    jit.on()
    expect_eq(getmetatable(file), files, "the files' metatable is back")
    file:close()
    expect_eq(debug.getmetatable(light), lights, "the light userdata's metatable is back")
    sprite:release()
end)

-- Every form a direct call takes reaches the engine without its wrapper, on
-- each class served (a call hook sees the wrapper whenever it runs; the
-- FFI call it replaces raises none).
case("ServedFormsSkipTheWrapper", function()
    local forms = {
        setPosition = {1, 2}, setScale = {2}, setRotation = {1}, setOpacity = {5}, setVisible = {true},
        setPositionX = {1}, setPositionY = {1}, setScaleX = {1}, setScaleY = {1}, setTag = {3},
    }
    local peer = cc.Sprite:create()
    peer.speed = 3
    local objects = {{"node", cc.Node:create()}, {"sprite", cc.Sprite:create()}, {"peer", peer}}
    for _, name in ipairs(entries) do
        local wrapper = wrapperOf(cc.Node[name])
        for _, o in ipairs(objects) do
            local ran = false
            debug.sethook(function()
                if debug.getinfo(2, "f").func == wrapper then ran = true end
            end, "c")
            o[2][name](o[2], unpack(forms[name] or {}))
            debug.sethook()
            expect_true(not ran, ("%s on a %s"):format(name, o[1]))
        end
    end
end)
