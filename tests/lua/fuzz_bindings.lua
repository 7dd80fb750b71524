-- Calls every function of every class of every bound module with hostile
-- argument lists: nil, wrong types, NaN, infinities, huge numbers, huge and
-- NUL-holding strings, cyclic tables, destroyed objects, objects of other
-- classes and the receiver itself, each function as a method and as a
-- static. Classes are found by walking the modules, so a class bound later
-- is covered without a change here. Then each function the binding tables
-- declare is called with arguments of the kinds its forms take (the file
-- that tools/bindgen/signatures.py writes from the tables), on objects of
-- its class and of every subclass, live and destroyed, with one kind or one
-- value gone wrong at a time: the calls that get past the conversions and
-- reach the engine. Frames run between the calls, drawing a stage that holds
-- the nodes of the class being walked. The process must come through
-- without a crash; a Lua error is the expected answer to most of these calls.
--
-- The run is fixed by its seed. Each call leaves one line in the trace: what
-- was called, with which kinds of arguments, and whether it raised. With
-- CAIRN_FUZZ_TRACE set, the trace goes to that file, so that two runs (the
-- JIT on, and off with CAIRN_FUZZ_JIT=off) can be compared line by line.
--   CAIRN_FUZZ_SIGNATURES  the argument kinds file (required; CTest and
--                          scripts/fuzz-bindings give the build's own)
--   CAIRN_FUZZ_CALLS    random calls per function and receiver kind (16)
--   CAIRN_FUZZ_TYPED    calls per declared form of a function (24)
--   CAIRN_FUZZ_FRAME_EVERY  calls between two frames inside a class (2048)
--   CAIRN_FUZZ_SECONDS  the run fails past this many seconds (240; ctest stops it at 300)
--   CAIRN_FUZZ_SEED     the seed (fixed by default, so CI runs repeat)
--   CAIRN_FUZZ_UNTIL    with a number of seconds, the walk stops (passing)
--                       at that time instead of failing: the long mode of
--                       scripts/fuzz-bindings

if os.getenv("CAIRN_FUZZ_JIT") == "off" then
    jit.off()
    jit.flush()
else
    jit.on()
end

local SEED = tonumber(os.getenv("CAIRN_FUZZ_SEED") or "") or 20261217
-- The walk hands the engine raising handlers on purpose: what they raise
-- is logged, and only a crash or a failed check fails the walk.
test_expect_errors()
local UNTIL = tonumber(os.getenv("CAIRN_FUZZ_UNTIL") or "")
local CALLS = tonumber(os.getenv("CAIRN_FUZZ_CALLS") or "") or 16
local TYPED = tonumber(os.getenv("CAIRN_FUZZ_TYPED") or "") or 24
local FRAME_EVERY = tonumber(os.getenv("CAIRN_FUZZ_FRAME_EVERY") or "") or 2048
local SECONDS = tonumber(os.getenv("CAIRN_FUZZ_SECONDS") or "") or 240
-- Tables of the Lua libraries and of the test driver, which the engine does
-- not register.
local NOT_ENGINE = {
    _G = true, string = true, table = true, math = true, io = true, os = true, debug = true,
    coroutine = true, package = true, jit = true, bit = true, ffi = true, lfs = true, socket = true,
    mime = true, ltn12 = true, cjson = true, zlib = true, lpack = true, arg = true,
}
-- CAIRN_FUZZ_ONLY=cc.Sprite,cc.Node walks only those classes (samples of
-- every class are still made), to chase one crash.
local ONLY
if (os.getenv("CAIRN_FUZZ_ONLY") or "") ~= "" then
    ONLY = {}
    for name in os.getenv("CAIRN_FUZZ_ONLY"):gmatch("[^,]+") do ONLY[name] = true end
end

-- What ends the process, or the run, by design. Each entry says why.
local SKIP = {
    ["cc.Director.endToLua"] = "ends the Director, and with it the run",
    ["cc.Director.restart"] = "drops the Lua state the script runs in",
    ["cc.Director.popScene"] = "popping the last scene ends the Director",
    ["cc.Director.popToSceneStackLevel"] = "level 0 (also what NaN converts to) ends the Director",
    -- The walk stays off the network; tests/bindings/WebSocketScriptTest.cpp
    -- gives these bad arguments.
    ["cc.WebSocket.create"] = "connects to whatever address it is handed (numbers and names included)",
    ["cc.WebSocket.createByAProtocol"] = "connects to whatever address it is handed",
    ["cc.WebSocket.createByProtocolArray"] = "connects to whatever address it is handed",
    -- tests/bindings/ConsoleScriptTest.cpp gives these bad arguments.
    ["cc.Console.wait"] = "blocks the engine thread for the seconds it is handed",
    ["cc.Console.send"] = "writes to whatever descriptor it is handed, the run's own sockets included",
    -- tests/bindings/PlatformObjectBindingsTest.cpp covers these.
    ["cc.Application.openURL"] = "hands the URL to the desktop's handler",
    ["cc.GLViewImpl.create"] = "opens a GL surface and context of its own",
    ["cc.GLViewImpl.createWithFullScreen"] = "opens a GL surface and context of its own",
    ["cc.GLViewImpl.createWithRect"] = "opens a GL surface and context of its own, of whatever size it is handed",
    -- tests/scripting/ExtensionLibraryTest.cpp opens URLs through a hook.
    ["cc.Native.openURL"] = "hands its text to the desktop's URL handler",
    -- The walk stays off the network; tests/network/HTTPRequestScriptTest.cpp
    -- and tests/network/XmlHttpRequestScriptTest.cpp send real requests.
    ["cc.Network.createHTTPRequest"] = "starts a request to whatever address it is handed",
    ["cc.HTTPRequest.start"] = "sends the request to whatever address the walk set on it",
    ["cc.XMLHttpRequest.send"] = "sends the request to whatever address the walk opened",
    -- tests/lua/sprite3d.lua makes and ends such bundles.
    ["cc.Bundle3D.createBundle"] = "hands out a bundle that only destroyBundle ends; the walk would leak each one",
}
-- Samples of a class whose constructor is skipped above, made with
-- arguments that stay harmless.
local FIXTURES = (debug.getinfo(1, "S").source:match("^@?(.*/)") or "./") .. "../fixtures/"
local SAMPLE_ARGS = {
    ["cc.WebSocket.create"] = {""},
    -- a skeleton that plays, so its functions meet a real animation state
    ["sp.SkeletonAnimation.create"] = {FIXTURES .. "spine/hero.json", FIXTURES .. "spine/hero.atlas"},
}

-- Crashes that are only the generated wrappers' missing receiver, nullable
-- or range checks. Waits for wrapper checks: delete this list once those
-- checks land, and the walk covers these functions again. Each entry is a
-- Lua pattern over "<class>.<function>".
local PENDING_WRAPPER_CHECKS = {}

local function pending(key)
    for pattern, why in pairs(PENDING_WRAPPER_CHECKS) do
        if key:find(pattern) then return why end
    end
    return nil
end

-- The walk's own random numbers: the Park-Miller generator, exact in
-- doubles, so that the JIT and the interpreter draw the same sequence.
local state = SEED % 2147483647
local function rand(n)
    state = (state * 16807) % 2147483647
    return state % n + 1
end

-- The trace is written as it grows, so that after a crash its last line
-- names the call that crashed.
local tracePath = os.getenv("CAIRN_FUZZ_TRACE")
local traceFile
if tracePath and tracePath ~= "" then
    traceFile = assert(io.open(tracePath, "w"))
    traceFile:setvbuf("line")
end

local started = os.clock()
local function note(line)
    if traceFile then traceFile:write(line, "\n") end
end
-- A call's label goes out before the call, so that a crash leaves it last.
local function begin(label)
    if traceFile then
        traceFile:write(label)
        traceFile:flush()
    end
end
local function finish(text)
    if traceFile then traceFile:write(text, "\n") end
end

-- ---- what the arguments are drawn from

local huge = string.rep("x", 1024 * 1024)
local cyclic = {}
cyclic[1] = cyclic
cyclic.self = cyclic
cyclic.x, cyclic.y, cyclic.width, cyclic.height = cyclic, cyclic, cyclic, cyclic
local deep = {}
do
    local t = deep
    for _ = 1, 300 do
        t[1] = {}
        t.child = t[1]
        t = t[1]
    end
end
local nanPoint = {x = 0 / 0, y = 0 / 0, z = 0 / 0, w = 0 / 0, width = 0 / 0, height = 0 / 0}
local infPoint = {x = math.huge, y = -math.huge, z = math.huge, width = 1e308, height = -1e308}
local mat = {}
for i = 1, 16 do mat[i] = (i % 5 == 0) and 1 or 0 end
local colour = {r = 300, g = -5, b = 0 / 0, a = 1e9}

local scalars = {
    {"nil", nil}, {"true", true}, {"false", false},
    {"0", 0}, {"1", 1}, {"-1", -1}, {"0.5", 0.5}, {"3", 3}, {"16", 16},
    {"nan", 0 / 0}, {"inf", math.huge}, {"-inf", -math.huge},
    {"2^31", 2 ^ 31}, {"-2^31-1", -2 ^ 31 - 1}, {"2^32", 2 ^ 32}, {"2^53", 2 ^ 53}, {"-2^63", -2 ^ 63},
    {"1e308", 1e308}, {"tiny", 1e-310},
    {"''", ""}, {"'a'", "a"}, {"nul", "a\0b"}, {"fmt", "%s%s%n%d"}, {"huge", huge},
    {"'1'", "1"}, {"{}", {}}, {"cyclic", cyclic}, {"deep", deep},
    {"nanpoint", nanPoint}, {"infpoint", infPoint}, {"mat", mat}, {"colour", colour},
    {"strings", {"a", "", "a\0b"}}, {"mixed", {1, "a", true, {}, cyclic}},
    {"fn", function() end}, {"raising fn", function() error("from a handler") end},
    {"coroutine", coroutine.create(function() end)},
}

-- ---- the argument kinds each function's forms take

-- Read before the walk moves into its temporary folder.
local signatures
do
    local path = os.getenv("CAIRN_FUZZ_SIGNATURES") or ""
    local chunk = path ~= "" and loadfile(path)
    local ok, t = pcall(chunk or error)
    if not ok or type(t) ~= "table" then
        test_fail("the walk needs the argument kinds of the bound functions (CAIRN_FUZZ_SIGNATURES): " .. path)
        return
    end
    signatures = t
end

-- Values by kind. The first `good` entries of each list are ones that the
-- conversion takes and the engine can use; the rest are of the kind but
-- out of its sense (NaN, huge, cyclic) or of another kind.
local function pool(good, list)
    list.good = good
    return list
end
-- A copy of a fixture image in the run's temporary folder: calls that write
-- to the path they are handed must not reach the source tree.
local fixtureImage = "walk.png"
local okPoint = {x = 2, y = 3, z = 1, w = 1, width = 8, height = 8, r = 10, g = 20, b = 30, a = 255}
local nanMat, hugeMat = {}, {}
for i = 1, 16 do nanMat[i], hugeMat[i] = 0 / 0, (i % 2 == 0) and 1e308 or -1e308 end
local bigList = {}
for i = 1, 20000 do bigList[i] = "x" end
local fn = function() end
local raisingFn = function() error("from a handler") end
local NUMBER = pool(8, {
    {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"16", 16}, {"64", 64}, {"0.5", 0.5}, {"-1", -1},
    {"nan", 0 / 0}, {"inf", math.huge}, {"-inf", -math.huge}, {"1e308", 1e308}, {"-1e308", -1e308},
    {"2^31", 2 ^ 31}, {"-2^31-1", -2 ^ 31 - 1}, {"2^32", 2 ^ 32}, {"2^53", 2 ^ 53}, {"-2^63", -2 ^ 63},
    {"tiny", 1e-310}, {"'5'", "5"}, {"nil", nil}, {"'a'", "a"},
})
local KINDS = {
    bool = pool(2, {{"true", true}, {"false", false}, {"nil", nil}, {"0", 0}, {"'a'", "a"}, {"{}", {}}}),
    string = pool(4, {
        {"'a'", "a"}, {"image", fixtureImage}, {"''", ""}, {"'.'", "."},
        {"nul", "a\0b"}, {"fmt", "%s%s%n%d"}, {"huge", huge}, {"'/'", "/"}, {"1", 1}, {"nil", nil}, {"{}", {}},
    }),
    record = pool(1, {
        {"okpoint", okPoint}, {"nanpoint", nanPoint}, {"infpoint", infPoint}, {"colour", colour}, {"{}", {}},
        {"cyclic", cyclic}, {"deep", deep}, {"'a'", "a"}, {"1", 1}, {"nil", nil},
    }),
    mat4 = pool(1, {
        {"mat", mat}, {"nanmat", nanMat}, {"hugemat", hugeMat}, {"short", {1, 2, 3}}, {"{}", {}},
        {"cyclic", cyclic}, {"nanpoint", nanPoint}, {"nil", nil},
    }),
    value = pool(3, {
        {"strings", {"a", "", "b"}}, {"map", {a = 1, b = "x", c = {1, 2}}}, {"{}", {}},
        {"mixed", {1, "a", true, {}, cyclic}}, {"cyclic", cyclic}, {"deep", deep}, {"big", bigList},
        {"nanpoint", nanPoint}, {"1", 1}, {"'a'", "a"}, {"nil", nil},
    }),
    list = pool(3, {
        {"strings", {"a", "", "b"}}, {"numbers", {1, 2, 3}}, {"{}", {}},
        {"hostile numbers", {0 / 0, math.huge, -1, 2 ^ 53}}, {"nul strings", {"a\0b", huge}},
        {"mixed", {1, "a", true, {}, cyclic}}, {"cyclic", cyclic}, {"big", bigList}, {"'a'", "a"}, {"nil", nil},
    }),
    func = pool(1, {{"fn", fn}, {"raising fn", raisingFn}, {"nil", nil}, {"'a'", "a"},
        {"coroutine", coroutine.create(fn)}}),
}
KINDS.cstr = KINDS.string
for _, k in ipairs({"vec2", "vec3", "vec4", "size", "rect", "color3b", "color4b", "color4f", "blendfunc",
                    "quaternion", "affine", "fontdef", "ttfconfig", "texparams", "physicsmaterial",
                    "navmeshagentparam"}) do
    KINDS[k] = KINDS.record
end
for _, k in ipairs({"value", "valuevector", "valuemap", "valuemapintkey", "strmap"}) do KINDS[k] = KINDS.value end
for _, k in ipairs({"strings", "ints", "floats"}) do KINDS[k] = KINDS.list end
local NUMERIC = {int = true, uint = true, ushort = true, ubyte = true, char = true, short = true, ssize = true,
                 long = true, float = true, double = true}

-- Objects: one or more live samples per class, made by the class's own
-- constructors; those made in an earlier batch are destroyed by the frame
-- between batches and come back as dead objects.
local live, dead = {}, {}
-- Live objects by class table, each under its own class and every base,
-- in the order they were made; destroyed ones likewise (a few per class).
local liveOf, deadOf = {}, {}
local DEAD_PER_CLASS = 4

-- The walk retains what it holds as a script would, through cc.Ref.retain
-- (which counts the retains a script took), and gives each back: the
-- batch's objects at the end of their batch, the rest at the end of the
-- run, so that what is left at exit is what the engine lost.
local retained = {}
local function retainRef(obj)
    return pcall(cc.Ref.retain, obj)
end

local function classChain(obj)
    local chain = {}
    local mt = getmetatable(obj)
    for _ = 1, 32 do
        if type(mt) ~= "table" then break end
        chain[#chain + 1] = mt
        mt = getmetatable(mt)
    end
    return chain
end

local function isKindOf(obj, t)
    for _, c in ipairs(classChain(obj)) do
        if c == t then return true end
    end
    return false
end

-- Objects of a class with a collector belong to Lua's collector: a hand
-- call of __gc would take them from the walk's retains.
local function collected(obj)
    local mt = getmetatable(obj)
    return type(mt) == "table" and rawget(mt, ".collector") ~= nil
end

-- Samples are retained: they must outlive the frames inside the batch.
-- What calls return is not, so that the next frame frees what the calls
-- made (a batch may make many large textures) and their objects come back
-- destroyed.
local function addLive(name, obj, keep)
    if type(obj) == "userdata" then
        local entry = {name, obj, keep and not collected(obj) and retainRef(obj)}
        live[#live + 1] = entry
        for _, t in ipairs(classChain(obj)) do
            local l = liveOf[t]
            if not l then l = {}; liveOf[t] = l end
            l[#l + 1] = entry
        end
    end
end

local function pickObject()
    if #live > 0 and rand(4) > 1 then
        local o = live[rand(#live)]
        return "obj:" .. o[1], o[2]
    end
    if #dead > 0 then
        local o = dead[rand(#dead)]
        return "dead:" .. o[1], o[2]
    end
    return "nil", nil
end

local function pickValue()
    if rand(3) == 1 then return pickObject() end
    local s = scalars[rand(#scalars)]
    return s[1], s[2]
end

-- ---- finding the classes

-- A class table carries the box of its objects; other tables of a module
-- (cc.utils) hold plain functions.
local function isClass(t)
    return rawget(t, "tolua_ubox") ~= nil
end

local classes = {}
local namespaces = {}
-- Every global table the engine registers, and the tables inside each: a
-- class table is walked as a class, any other as a table of functions.
local seenTables = {}
local function sortedTables(t)
    local names = {}
    for k, v in pairs(t) do
        if type(k) == "string" and type(v) == "table" then names[#names + 1] = k end
    end
    table.sort(names)
    return names
end
local function addTable(name, t)
    if seenTables[t] then return end
    seenTables[t] = true
    if isClass(t) then
        classes[#classes + 1] = {name = name, t = t}
    else
        namespaces[#namespaces + 1] = {name = name, t = t}
    end
end
for _, g in ipairs(sortedTables(_G)) do
    local mod = rawget(_G, g)
    if not NOT_ENGINE[g] and not g:match("^test_") then
        addTable(g, mod)
        if not isClass(mod) then
            for _, k in ipairs(sortedTables(mod)) do addTable(g .. "." .. k, rawget(mod, k)) end
        end
    end
end
table.sort(classes, function(a, b) return a.name < b.name end)
table.sort(namespaces, function(a, b) return a.name < b.name end)
do
    local old = {}
    for _, name in ipairs({"kmGLLoadMatrix", "kmGLPopMatrix", "kmGLPushMatrix", "kmGLTranslatef"}) do
        old[name] = rawget(_G, name)
    end
    if next(old) then namespaces[#namespaces + 1] = {name = "_G", t = old} end
end
-- Class tables by their Lua type name, for the object kinds of the forms.
local classNamed = {}
for _, c in ipairs(classes) do classNamed[c.name] = c.t end

local function functionsOf(t)
    local names = {}
    for k, v in pairs(t) do
        if type(k) == "string" and type(v) == "function" and k:sub(1, 1) ~= "." then
            names[#names + 1] = k
        end
    end
    table.sort(names)
    return names
end

-- ---- one call

local calls, raised, typedCalls, frames = 0, 0, 0, 0
local frameInBatch   -- forward: a frame inside the batch, every FRAME_EVERY calls

local function shape(v)
    local t = type(v)
    if t == "userdata" then return tolua.type(v) end
    return t
end

-- Functions whose result the script owns and must release (the retains the
-- bindings count for it).
local handsOver = {}
if cc.RenderTexture then handsOver[rawget(cc.RenderTexture, "newImage") or false] = true end

local function call(label, fn, args, n)
    calls = calls + 1
    begin(label)
    local results = {pcall(fn, unpack(args, 1, n))}
    if results[1] and fn == cc.Ref.retain then retained[#retained + 1] = args[1] end
    if results[1] and handsOver[fn] and type(results[2]) == "userdata" then retained[#retained + 1] = results[2] end
    if results[1] then
        local kinds = {}
        for i = 2, math.min(#results, 4) do
            kinds[#kinds + 1] = shape(results[i])
            if type(results[i]) == "userdata" and #live < 4000 then addLive(shape(results[i]), results[i]) end
        end
        finish(" -> ok " .. table.concat(kinds, ","))
    else
        raised = raised + 1
        finish(" -> raised")
    end
    if calls % FRAME_EVERY == 0 then frameInBatch() end
end

-- Receivers: an object of the class itself, one of another class, a dead
-- object, the class table, nil and a number.
local function receivers(className)
    local out = {}
    for _, o in ipairs(live) do
        if o[1] == className then
            out[#out + 1] = {"own", o[2]}
            break
        end
    end
    local oname, other = pickObject()
    out[#out + 1] = {"other:" .. oname, other}
    if #dead > 0 then out[#out + 1] = {"dead", dead[rand(#dead)][2]} end
    out[#out + 1] = {"class", nil}
    out[#out + 1] = {"nil", nil}
    out[#out + 1] = {"number", 7}
    return out
end

-- ---- calls with arguments of the declared kinds

local function fromPool(list, sane)
    local e = list[rand(sane and list.good or #list)]
    return e[1], e[2]
end

-- A number of a bounded kind ("int[0..65536]"): mostly its bounds and the
-- values just past them.
local function boundedNumber(lo, hi, sane)
    local r = rand(sane and 3 or 7)
    if r == 1 then return tostring(lo), lo end
    if r == 2 then return "low", math.min(lo + 3, hi) end
    if r == 3 then return "mid", math.floor((lo + math.min(hi, 2 * lo + 128)) / 2) end
    if r == 4 then return tostring(lo - 1), lo - 1 end
    if r == 5 then return tostring(hi + 1), hi + 1 end
    -- The upper bound of a size is a size the engine can make, but not one
    -- to make in every call of a batch: only hostile calls draw it, and a
    -- bound in the millions (particles, vertices) seldom.
    if r == 6 then
        if hi > 65536 and rand(8) > 1 then return "65536", 65536 end
        return tostring(hi), hi
    end
    return fromPool(NUMBER, false)
end

-- An object of the class or of a subclass (live, else destroyed), another
-- class's, a destroyed one, or nil.
local function objectOfKind(t, sane)
    local own, gone = t and liveOf[t], t and deadOf[t]
    local r = rand(sane and 4 or 10)
    if r <= 4 and own and #own > 0 then
        local o = own[rand(#own)]
        return "obj:" .. o[1], o[2]
    end
    if r <= 6 and gone and #gone > 0 then
        local o = gone[rand(#gone)]
        return "dead:" .. o[1], o[2]
    end
    if r == 10 then return "nil", nil end
    return pickObject()
end

local function drawKind(kind, sane)
    kind = kind:gsub("^%?", "")
    local base, lo, hi = kind:match("^(%w+)%[([-+%d.e]+)%.%.([-+%d.e]+)%]$")
    if base then return boundedNumber(tonumber(lo), tonumber(hi), sane) end
    if NUMERIC[kind] or kind:match("^enum%(") then return fromPool(NUMBER, sane) end
    if KINDS[kind] then return fromPool(KINDS[kind], sane) end
    local element = kind:match("^vector:(.+)$")
    if element then
        if not sane and rand(3) == 1 then return fromPool(KINDS.list, false) end
        local labels, list = {}, {}
        for i = 1, rand(4) do
            labels[i], list[i] = objectOfKind(classNamed[element], sane)
        end
        return "{" .. table.concat(labels, ",") .. "}", list
    end
    local cls = kind:match("^ref:(.+)$") or kind
    if classNamed[cls] then return objectOfKind(classNamed[cls], sane) end
    -- storage, pointers to values and kinds no Lua value holds
    return pickValue()
end

-- Each form of the function, TYPED times: mostly on an object of its class
-- or of a subclass (statics and constructors on the class table), with the
-- form's kinds, its optional arguments left out at random. A quarter of the
-- calls keep to values the engine can use; the rest draw each argument from
-- its kind's hostile values too, or put a value of any kind in one place.
local function callForms(owner, fname, fn, classTable, sig)
    local kind = sig[1]
    for fi = 2, #sig do
        local form = sig[fi]
        local required = 0
        for _, k in ipairs(form) do
            if k:sub(1, 1) ~= "?" then required = required + 1 end
        end
        for _ = 1, TYPED do
            local mode = rand(4)
            local sane = mode == 1
            local args, labels = {}, {}
            if kind == "m" then
                local r = rand(10)
                if r <= 7 or sane then
                    labels[1], args[1] = objectOfKind(classTable, true)
                elseif r <= 9 then
                    local gone = deadOf[classTable]
                    if gone and #gone > 0 then
                        local o = gone[rand(#gone)]
                        labels[1], args[1] = "dead:" .. o[1], o[2]
                    else
                        labels[1], args[1] = pickObject()
                    end
                else
                    labels[1], args[1] = pickObject()
                end
            else
                labels[1], args[1] = "class", classTable
            end
            local n = required + rand(#form - required + 1) - 1
            local wrong = mode == 4 and rand(math.max(n, 1)) or 0
            for i = 1, n do
                local l, v
                if i == wrong then
                    l, v = pickValue()
                else
                    l, v = drawKind(form[i], sane)
                end
                args[i + 1], labels[i + 1] = v, l
            end
            typedCalls = typedCalls + 1
            call(owner .. "." .. fname .. "[" .. (fi - 1) .. "](" .. table.concat(labels, ",") .. ")", fn, args, n + 1)
        end
    end
end

local function fuzzFunction(owner, fname, fn, classTable)
    local key = owner .. "." .. fname
    if SKIP[key] then
        note(key .. " skipped: " .. SKIP[key])
        return
    end
    if pending(key) then
        note(key .. " skipped: waits for wrapper checks")
        return
    end
    -- No argument at all, then each receiver alone, then each receiver with
    -- nil for one to four arguments (nil passes null to every object
    -- parameter, so the engine itself meets null), then random lists.
    call(key .. "()", fn, {}, 0)
    for _, r in ipairs(receivers(owner)) do
        local recv = r[2]
        if r[1] == "class" then recv = classTable end
        call(key .. "(" .. r[1] .. ")", fn, {recv}, 1)
        -- nil for every parameter, object parameters included
        for n = 1, 4 do call(key .. "(" .. r[1] .. string.rep(",nil", n) .. ")", fn, {recv}, n + 1) end
        for _ = 1, CALLS do
            local n = rand(7) - 1
            local args, labels = {recv}, {r[1]}
            for i = 1, n do
                local l, v
                -- the receiver handed to itself: the links that close a
                -- cycle (a node its own parent, an action its own inner one)
                if recv ~= nil and rand(8) == 1 then
                    l, v = "self", recv
                else
                    l, v = pickValue()
                end
                args[i + 1] = v
                labels[i + 1] = l
            end
            call(key .. "(" .. table.concat(labels, ",") .. ")", fn, args, n + 1)
        end
    end
    local sig = signatures[owner] and signatures[owner][fname]
    if sig and classTable then callForms(owner, fname, fn, classTable, sig) end
end

-- Objects kept across frames: retained by the walk as a script would, so
-- that what a call did to them in one frame is read back in the next.
local kept = {}
local function keepSome()
    for _ = 1, 4 do
        if #live == 0 then break end
        local o = live[rand(#live)]
        if pcall(cc.Ref.retain, o[2]) then
            retained[#retained + 1] = o[2]
            if #kept < 64 then kept[#kept + 1] = o else kept[rand(#kept)] = o end
        end
    end
end

-- The reads of the next frame: every getter of a kept object's class (and
-- its bases, through the object), with no arguments.
local function gettersOf(obj)
    local names, seen = {}, {}
    local mt = getmetatable(obj)
    for _ = 1, 16 do
        if type(mt) ~= "table" then break end
        for k, v in pairs(mt) do
            if type(k) == "string" and type(v) == "function" and not seen[k] and
                (k:match("^get") or k:match("^is")) and k ~= "getInstance" then
                seen[k] = true
                names[#names + 1] = k
            end
        end
        mt = getmetatable(mt)
    end
    table.sort(names)
    return names
end
local function readKept()
    for _, o in ipairs(kept) do
        local names = gettersOf(o[2])
        for _, k in ipairs(names) do
            local key = o[1] .. "." .. k
            if not SKIP[key] then
                local ok, f = pcall(function() return o[2][k] end)
                if ok and type(f) == "function" then call("kept:" .. key .. "(kept)", f, {o[2]}, 1) end
            end
        end
    end
end

-- The stage: a node under the running scene that holds the nodes of the
-- batch, so that the frames inside the batch update and draw what its calls
-- change. Each batch gets a new one; the last one goes with its batch.
local director = cc.Director:getInstance()
local stage
local function runningScene()
    local ok, scene = pcall(director.getRunningScene, director)
    if ok and scene then return scene end
    local okNew, fresh = pcall(cc.Scene.create, cc.Scene)
    if okNew and fresh then
        pcall(director.runWithScene, director, fresh)
        return fresh
    end
    return nil
end
local function setStage(entry)
    stage = nil
    local scene = runningScene()
    if not scene then return end
    local ok, node = pcall(cc.Node.create, cc.Node)
    if not ok or not node or not pcall(scene.addChild, scene, node) then return end
    stage = node
    for _, o in ipairs(liveOf[entry.t] or {}) do
        local obj = o[2]
        if isKindOf(obj, cc.Node) then
            local okParent, parent = pcall(cc.Node.getParent, obj)
            if okParent and parent == nil then pcall(stage.addChild, stage, obj) end
        end
    end
end

local function mainLoop()
    frames = frames + 1
    director:mainLoop(1 / 60)
end

frameInBatch = function()
    mainLoop()
end

-- A Ref whose engine object is gone: its userdata stays, holding null.
local function destroyed(obj)
    return isKindOf(obj, cc.Ref) and not pcall(cc.Ref.getReferenceCount, obj)
end

local function frame()
    keepSome()
    if stage then pcall(cc.Node.removeFromParent, stage) end
    stage = nil
    -- The batch's own retains go back, and objects of the batch that nothing
    -- else holds die now or in the frame's pool drain.
    for i = #live, 1, -1 do
        if live[i][3] then pcall(cc.Ref.release, live[i][2]) end
    end
    local batch = live
    live, liveOf = {}, {}
    mainLoop()
    for _, o in ipairs(batch) do
        if #dead < 2000 then dead[#dead + 1] = o end
        if destroyed(o[2]) then
            for _, t in ipairs(classChain(o[2])) do
                local l = deadOf[t]
                if not l then l = {}; deadOf[t] = l end
                if #l < DEAD_PER_CLASS then l[#l + 1] = o end
            end
        end
    end
    readKept()
end

-- Keep relative paths the file functions are handed inside the run's own
-- temporary folder.
local hasLfs, lfs = pcall(require, "lfs")
if not hasLfs or not lfs.chdir(cc.FileUtils:getInstance():getWritablePath()) then
    test_fail("the walk needs to work in the run's temporary folder")
    return
end
do
    local from = io.open(FIXTURES .. "images/grey16.png", "rb")
    local to = io.open(fixtureImage, "wb")
    if not from or not to then
        test_fail("the walk needs its copy of a fixture image")
        return
    end
    to:write(from:read("*a"))
    from:close()
    to:close()
end

local function overTime()
    if UNTIL and os.clock() - started > UNTIL then return true end
    if os.clock() - started > SECONDS then
        test_fail(("the walk took more than %d s"):format(SECONDS))
        return true
    end
    return false
end

-- Samples of every class, before any function runs.
local function makeSamples(entry)
    for _, ctor in ipairs({"create", "new", "getInstance"}) do
        local f = rawget(entry.t, ctor)
        local key = entry.name .. "." .. ctor
        if type(f) == "function" and (not SKIP[key] or SAMPLE_ARGS[key]) then
            local ok, obj = pcall(f, entry.t, unpack(SAMPLE_ARGS[key] or {}))
            note(entry.name .. "." .. ctor .. " sample -> " .. (ok and shape(obj) or "raised"))
            if ok then addLive(entry.name, obj, true) end
        end
    end
end

local function wanted(entry) return not ONLY or ONLY[entry.name] end

-- Written to the trace before each batch: after a crash, the line above the
-- crashing call says how to walk to that call again. The walk is fixed by
-- its settings, so the full command meets the same call in the same state;
-- the batch alone is quicker, but without what earlier batches left in the
-- engine (a Director setting, a cache), so it may pass.
-- (The JIT's state stays out of it: the two runs' traces must agree.)
local function reproducer(entry)
    return ("repro: CAIRN_FUZZ_SEED=%d CAIRN_FUZZ_CALLS=%d CAIRN_FUZZ_TYPED=%d CAIRN_FUZZ_FRAME_EVERY=%d " ..
        "CAIRN_FUZZ_SECONDS=%d CAIRN_FUZZ_SIGNATURES=<build>/generated/bindings/signatures.lua cairn-app --test " ..
        "tests/lua/fuzz_bindings.lua (the batch alone: CAIRN_FUZZ_ONLY=%s)"):format(
        SEED, CALLS, TYPED, FRAME_EVERY, math.ceil(UNTIL and UNTIL + 60 or SECONDS), entry.name)
end

local function walk(entries)
    for _, entry in ipairs(entries) do
        if overTime() then break end
        if wanted(entry) then
            note(reproducer(entry))
            for _, c in ipairs(classes) do makeSamples(c) end
            setStage(entry)
            for _, fname in ipairs(functionsOf(entry.t)) do
                fuzzFunction(entry.name, fname, rawget(entry.t, fname), entry.t)
            end
            frame()
        end
    end
end
walk(classes)
walk(namespaces)

for i = #retained, 1, -1 do pcall(cc.Ref.release, retained[i]) end

-- The walk may have stopped the frames (stopAnimation, pause, an absurd
-- interval); the run ends after its frames, so they are started again.
director = cc.Director:getInstance()
director:setAnimationInterval(1 / 60)
director:resume()
director:startAnimation()

note(("end: %d classes, %d namespaces, %d calls, %d of the declared kinds, %d frames"):format(
    #classes, #namespaces, calls, typedCalls, frames))
release_print(("fuzz_bindings: %d classes, %d namespaces, %d calls (%d of the declared kinds), %d raised, " ..
    "%d frames, %.1f s (jit %s)"):format(#classes, #namespaces, calls, typedCalls, raised, frames,
    os.clock() - started, jit.status() and "on" or "off"))

if traceFile then traceFile:close() end
