-- A widget made by "new" has none of the parts its init makes (renderers,
-- inner containers, bars). Every function a script can reach on it, its
-- own and its bases' up to cc.Node, is called on a fresh bare widget with
-- a few plausible argument lists, then the widget is drawn in a scene. The
-- process must come through; what each call answers is not checked here.

local ARGS = {
    {}, {nil}, {1}, {0}, {true}, {"a.png"}, {"a.png", 1}, {1, 1}, {"a.png", "b.png"},
    {{x = 1, y = 1}}, {{width = 10, height = 10}}, {{x = 0, y = 0, width = 4, height = 4}},
    {{r = 1, g = 2, b = 3}}, {{r = 1, g = 2, b = 3, a = 4}}, {function() end}, {nil, 1},
}
-- Functions that end the bare state or the walk on purpose.
local SKIP = {
    new = true, create = true, createInstance = true,
    -- the Ref calls would unbalance the walk's own counts
    release = true, retain = true, autorelease = true,
}

local function isClass(t) return type(t) == "table" and rawget(t, "tolua_ubox") ~= nil end

-- A class's functions and its bases', stopping below cc.Node's base.
local function functionsOf(cls)
    local names, seen = {}, {}
    local t = cls
    while isClass(t) do
        for k, v in pairs(t) do
            if type(k) == "string" and type(v) == "function" and k:sub(1, 1) ~= "." and not seen[k] then
                seen[k] = true
                names[#names + 1] = k
            end
        end
        if t == cc.Node then break end
        local mt = getmetatable(t)
        t = mt and rawget(mt, "__index")
    end
    table.sort(names)
    return names
end

local classNames = {}
for k, v in pairs(ccui) do
    if type(k) == "string" and isClass(v) and type(rawget(v, "new")) == "function" then
        classNames[#classNames + 1] = k
    end
end
table.sort(classNames)

case("EveryFunctionOnABareWidgetThenDrawn", function()
    local trace = os.getenv("CAIRN_BARE_TRACE")
    local traceFile = trace and trace ~= "" and assert(io.open(trace, "w")) or nil
    if traceFile then traceFile:setvbuf("no") end

    local director = cc.Director:getInstance()
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    local calls = 0
    for _, name in ipairs(classNames) do
        local cls = ccui[name]
        for _, fname in ipairs(functionsOf(cls)) do
            if not SKIP[fname] and not fname:find("^create") then
                for i, args in ipairs(ARGS) do
                    local ok, bare = pcall(cls.new, cls)
                    if not ok or type(bare) ~= "userdata" then
                        expect_true(false, "ccui." .. name .. ":new gave no object")
                        break
                    end
                    if traceFile then traceFile:write("ccui.", name, ":", fname, " #", i, "\n") end
                    pcall(bare[fname], bare, unpack(args, 1, table.maxn(args)))
                    calls = calls + 1
                end
            end
        end
        -- Bare widgets in a scene go through the layout, the draw and the exit.
        local bare = cls:new()
        if traceFile then traceFile:write("ccui.", name, " drawn\n") end
        pcall(scene.addChild, scene, bare)
        director:mainLoop(1 / 60)
        pcall(bare.removeFromParent, bare)
        director:mainLoop(1 / 60)
    end
    release_print(("widgets_before_init: %d classes, %d calls"):format(#classNames, calls))
    if traceFile then traceFile:close() end
end)
