-- A program means the same with LuaJIT's compiler on and off. The loops
-- here are the shapes that once changed meaning under the compiler: pairs
-- and rawget over every class table, and every class's constructor called
-- from inside such a loop, many times over so that the loops are compiled
-- (and their calls into the bindings stitched). Each round must see what
-- the interpreter saw.

local MODULES = {"cc", "ccexp", "ccs", "ccui", "sp"}
local ROUNDS = tonumber(os.getenv("CAIRN_JIT_ROUNDS") or "") or 60

local function classTables()
    local out = {}
    for _, m in ipairs(MODULES) do
        local mod = rawget(_G, m)
        if type(mod) == "table" then
            for k, v in pairs(mod) do
                if type(v) == "table" and rawget(v, "tolua_ubox") ~= nil then out[#out + 1] = {m .. "." .. k, v} end
            end
        end
    end
    table.sort(out, function(a, b) return a[1] < b[1] end)
    return out
end

-- One pass: the entries pairs sees in each class table, the functions that
-- rawget finds under those names, and the classes whose constructor gave an
-- object of the class.
local function pass(classes)
    local entries, found, built = 0, 0, {}
    for _, c in ipairs(classes) do
        local t = c[2]
        for k, v in pairs(t) do
            entries = entries + 1
            if rawget(t, k) == v and type(v) == "function" then found = found + 1 end
        end
        local new = rawget(t, "new")
        if type(new) == "function" then
            local ok, obj = pcall(new, t)
            if ok and type(obj) == "userdata" and tolua.type(obj) == c[1] then built[#built + 1] = c[1] end
        end
    end
    return entries, found, table.concat(built, " ")
end

case("ClassWalksMeanTheSameWithTheCompilerOn", function()
    local classes = classTables()
    local director = cc.Director:getInstance()

    jit.off(pass, true)
    local entries, found, built = pass(classes)
    director:mainLoop(1 / 60)
    jit.on(pass, true)

    local bad = 0
    for round = 1, ROUNDS do
        local e, f, b = pass(classes)
        if e ~= entries or f ~= found or b ~= built then
            bad = bad + 1
            expect_true(false, ("round %d with the JIT on: %d entries, %d functions, constructors [%s]; the interpreter saw %d, %d, [%s]")
                        :format(round, e, f, b, entries, found, built))
        end
        if round % 10 == 0 then director:mainLoop(1 / 60) end
    end
    release_print(("jit_consistency: %d classes, %d entries, %d rounds, %d differed"):format(#classes, entries, ROUNDS, bad))
end)
