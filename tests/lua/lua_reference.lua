-- Every class the running app registers, and every function of its class
-- table, is in the Lua reference (docs/lua/, written by
-- tools/bindgen/reference.py) with its forms: a class or function bound in
-- a way the generator does not read would otherwise be missing from it
-- unnoticed. Every handler kind says what its handler gets, and the forms
-- the bindings' forms file gives hand-written functions hold in the app.
local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
local check = dofile(here .. "support/checks.lua")
local docs = here .. "../../docs/lua/"

local function lines_of(path)
    local f = io.open(path)
    check(f ~= nil, path .. " exists")
    local out = {}
    if f then
        for line in f:lines() do out[#out + 1] = line end
        f:close()
    end
    return out
end

-- The classes and their functions as the reference lists them.
local documented = {}
for _, name in ipairs({"cc", "ccui", "ccs", "sp", "ccexp", "globals"}) do
    local f = io.open(docs .. name .. ".md")
    check(f ~= nil, "docs/lua/" .. name .. ".md exists")
    if f then
        local current
        for line in f:lines() do
            local cls = line:match("^## (%S+)$")
            if cls then
                current = {}
                documented[cls] = current
            elseif current and line:match("^Base: `") then
                current[".base"] = line:match("^Base: `([^`]+)`")
            elseif current and line:match("^Its functions are registered through a helper") then
                current[".helper"] = true
            elseif current and line:match("^Variable `") then
                current[line:match("^Variable `([%w_]+)`")] = true
            elseif current then
                -- A row keeps its forms, for the test that every function has them.
                local fn, forms = line:match("^| `([%w_]+)` | [^|]* | (.-) | ")
                if fn then current[fn] = forms end
                for listed in (line:match("^Functions: (.*)%.$") or ""):gmatch("`([%w_]+)`") do
                    current[listed] = true
                end
            end
        end
        f:close()
    end
end

-- Class tables carry the box of their objects; tables of the Lua libraries
-- and of the test driver are not the engine's.
local NOT_ENGINE = {
    _G = true, string = true, table = true, math = true, io = true, os = true, debug = true,
    coroutine = true, package = true, jit = true, bit = true, ffi = true, lfs = true, socket = true,
    mime = true, ltn12 = true, cjson = true, zlib = true, lpack = true, arg = true, protobuf = true,
}
local function isClass(t)
    return type(t) == "table" and rawget(t, "tolua_ubox") ~= nil
end

local live = {}
for g, mod in pairs(_G) do
    if type(g) == "string" and type(mod) == "table" and not NOT_ENGINE[g] then
        if isClass(mod) then
            live[g] = mod
        else
            for k, t in pairs(mod) do
                if type(k) == "string" and isClass(t) then live[g .. "." .. k] = t end
            end
        end
    end
end

local names = {}
for name in pairs(live) do names[#names + 1] = name end
table.sort(names)
check(#names > 300, "the walk finds the bound classes: " .. #names)
-- A class table may hold its own copy of an inherited function (a wrapper
-- around it): documented with the base is documented.
local function listed(doc, fn)
    while doc do
        if doc[fn] then return true end
        doc = documented[doc[".base"] or ""]
    end
    return false
end
local missingClasses, missingFunctions = {}, {}
for _, name in ipairs(names) do
    local doc = documented[name]
    if not doc then
        missingClasses[#missingClasses + 1] = name
    elseif not doc[".helper"] then
        for k, v in pairs(live[name]) do
            -- Keys starting with "." and the metamethods are tolua's own.
            if type(k) == "string" and type(v) == "function" and not k:match("^[._]") and not listed(doc, k) then
                missingFunctions[#missingFunctions + 1] = name .. ":" .. k
            end
        end
    end
end
table.sort(missingFunctions)
check(#missingClasses == 0, "classes missing from docs/lua/ (run python3 tools/bindgen/reference.py): " ..
    table.concat(missingClasses, ", "))
check(#missingFunctions == 0, "functions missing from docs/lua/ (run python3 tools/bindgen/reference.py; a class " ..
    "whose functions a helper registers lists them in the bindings' lua_forms.txt): " ..
    table.concat(missingFunctions, ", "))

-- Every name a script can reach through the global table (a global
-- function, a class's functions and its variables, a module's functions and
-- those of the tables it holds) has its row somewhere in docs/lua/: the
-- check above sees only classes, and a name without a row is one a script
-- author can only find by walking the tables.
local globalRows, tableRows = {}, {}
for _, line in ipairs(lines_of(docs .. "globals.md")) do
    local fn = line:match("^| `([%w_]+)` | `[^`]+` |$")
    if fn then globalRows[fn] = true end
end
for _, line in ipairs(lines_of(docs .. "gl.md")) do
    local fn = line:match("^| `gl%.([%w_]+)` | ")
    if fn then tableRows["gl." .. fn] = true end
end
-- The tables of functions have sections of their own, as classes do.
for section, doc in pairs(documented) do
    for fn in pairs(doc) do
        if not fn:match("^%.") then tableRows[section .. "." .. fn] = true end
    end
end

-- The base library's own names, and the two the test driver adds.
local LUA_OWN = {}
for name in ([[assert collectgarbage dofile error gcinfo getfenv getmetatable ipairs load loadfile loadstring
        module newproxy next pairs pcall rawequal rawget rawset require select setfenv setmetatable tonumber
        tostring type unpack xpcall _VERSION test_fail test_expect_errors]]):gmatch("%S+") do
    LUA_OWN[name] = true
end
local unshown, reached = {}, 0
local function walkClass(name, cls)
    local doc = documented[name]
    for k, v in pairs(cls) do
        if type(k) == "string" and type(v) == "function" and not k:match("^[._]") then
            reached = reached + 1
            -- A class's own copy of an inherited function is a wrapper of
            -- its own, which its own row describes.
            if doc and not doc[".helper"] and not doc[k] then unshown[#unshown + 1] = name .. ":" .. k end
        end
    end
    -- tolua's variables: read through ".get", assigned through ".set".
    local vars = {}
    for _, accessors in ipairs({rawget(cls, ".get") or {}, rawget(cls, ".set") or {}}) do
        for k in pairs(accessors) do
            if type(k) == "string" then vars[k] = true end
        end
    end
    for k in pairs(vars) do
        reached = reached + 1
        if doc and not doc[k] then unshown[#unshown + 1] = name .. "." .. k end
    end
end
local function walkTable(name, t, depth)
    for k, v in pairs(t) do
        if type(k) == "string" then
            local key = name .. "." .. k
            if isClass(v) then
                walkClass(key, v)
            elseif type(v) == "function" then
                reached = reached + 1
                if not tableRows[key] then unshown[#unshown + 1] = key end
            elseif type(v) == "table" and depth < 4 then
                walkTable(key, v, depth + 1)
            end
        end
    end
end
for g, v in pairs(_G) do
    if type(g) == "string" and not NOT_ENGINE[g] and not LUA_OWN[g] then
        if isClass(v) then
            walkClass(g, v)
        elseif type(v) == "table" then
            walkTable(g, v, 1)
        elseif type(v) == "function" then
            reached = reached + 1
            if not globalRows[g] then unshown[#unshown + 1] = g end
        end
    end
end
table.sort(unshown)
check(reached > 4000, "the walk reaches the bound names: " .. reached)
check(#unshown == 0, #unshown .. " names a script reaches that no row of docs/lua/ shows (run python3 " ..
    "tools/bindgen/reference.py; a hand-written one needs its line in the bindings' lua_forms.txt): " ..
    table.concat(unshown, ", "))

-- Every function a module's class lists has its forms: a hand-written one
-- gets them from the bindings' forms file, which the generator reads.
local formless = {}
for cls, doc in pairs(documented) do
    for fn, forms in pairs(doc) do
        local none = forms == "hand-written" or forms == "-" or forms == ""
        if not fn:match("^%.") and type(forms) == "string" and none then
            formless[#formless + 1] = cls .. ":" .. fn
        end
    end
end
table.sort(formless)
check(#formless == 0, "functions without forms in docs/lua/: " .. table.concat(formless, ", "))

-- Every handler kind says what its handler gets and what its result means.
local kinds, inHandlerKinds = {}, false
for _, line in ipairs(lines_of(docs .. "numbers.md")) do
    if line:match("^## ") then inHandlerKinds = line == "## Handler kinds" end
    local name = inHandlerKinds and line:match("^| `([%w_]+)` | %-?%d+ |$")
    if name then kinds[#kinds + 1] = name end
end
check(#kinds > 50, "numbers.md lists the handler kinds: " .. #kinds)
local received, current = {}, nil
for _, line in ipairs(lines_of(docs .. "handlers.md")) do
    current = line:match("^## ([%w_]+)$") or current
    if current and line:match("^Number %-?%d+%. Arguments: .+%. A returned value: .+%.$") then
        received[current] = true
    end
end
local unsaid = {}
for _, name in ipairs(kinds) do
    if not received[name] then unsaid[#unsaid + 1] = name end
end
check(#unsaid == 0, "handler kinds without their arguments in docs/lua/handlers.md: " .. table.concat(unsaid, ", "))

-- The forms file itself, as the generator reads it.
local formsFile = here .. "../../engine/bindings/scripting/lua-bindings/manual/lua_forms.txt"
local handWritten = {}
for _, line in ipairs(lines_of(formsFile)) do
    local key, kind, forms, rest = line:match("^([%w_.]+:[%w_]+) | (%S+) | (.-) | (.*)$")
    -- A few errors count the receiver (or the class) among the arguments,
    -- and their line says so.
    local counted = rest and (rest:find("error counts the class too", 1, true) or
                              rest:find("error counts the receiver too", 1, true)) and 1 or 0
    if key then handWritten[key] = {kind = kind, forms = forms, counted = counted} end
    for k in (forms or ""):gmatch("handler:([%w_]+)") do
        check(received[k], key .. " takes handler:" .. k .. ", which handlers.md does not describe")
    end
end

-- What the forms file lists is what the app registers: the generator finds
-- the hand-written functions by reading their sources, which can misread.
local unregistered = {}
for key in pairs(handWritten) do
    local cls, fn = key:match("^(.+):([%w_]+)$")
    -- A class, or a table of functions reached from the globals by its path.
    local owner = live[cls] or _G
    if not live[cls] then
        for part in cls:gmatch("[^.]+") do owner = type(owner) == "table" and rawget(owner, part) or nil end
    end
    if not (owner and type(owner[fn]) == "function") then unregistered[#unregistered + 1] = key end
end
table.sort(unregistered)
check(#unregistered == 0,
    "the forms file lists functions the app does not register: " .. table.concat(unregistered, ", "))

-- (fewest, most) arguments of "(a, b?, c...)"; most is nil for "c...".
local function counts(form)
    local inner = form:match("^%((.*)%)$")
    local fewest, most = 0, 0
    for word in inner:gmatch("[^,%s][^,]*") do
        word = word:gsub("%s+$", "")
        if word:match("%.%.%.$") then return fewest, nil end
        most = most + 1
        if not word:match("%?$") then fewest = fewest + 1 end
    end
    return fewest, most
end
local function formsOf(key)
    local entry = handWritten[key]
    local out = {}
    for form in (entry and entry.forms or ""):gmatch("%b()") do
        local fewest, most = counts(form)
        out[#out + 1] = {fewest = fewest, most = most}
    end
    return out
end
local function takes(forms, n)
    for _, f in ipairs(forms) do
        if n >= f.fewest and (f.most == nil or n <= f.most) then return true end
    end
    return false
end

-- A sample called in the running app with a count no form takes: the
-- family's error must name a count one of the listed forms takes, so a
-- form the code does not have (or lacks) shows here.
local director = cc.Director:getInstance()
local sample = {
    {"cc.Scheduler:scheduleScriptFunc", director:getScheduler(), 4},
    {"cc.Scheduler:unscheduleScriptEntry", director:getScheduler(), 2},
    {"cc.UserDefault:getInstance", cc.UserDefault, 1},
    {"cc.Node:setContentSize", cc.Node:create(), 3},
    {"cc.Node:setAnchorPoint", cc.Node:create(), 0},
    {"cc.Node:getPosition", cc.Node:create(), 3},
    {"cc.Node:registerScriptHandler", cc.Node:create(), 2},
    {"cc.Sequence:create", cc.Sequence, 0},
    {"cc.CallFunc:create", cc.CallFunc, 3},
    {"cc.EventListenerTouchOneByOne:create", cc.EventListenerTouchOneByOne, 1},
    {"cc.EventListenerTouchOneByOne:registerScriptHandler", cc.EventListenerTouchOneByOne:create(), 1},
    {"cc.Layer:registerScriptTouchHandler", cc.Layer:create(), 5},
    {"cc.FileUtils:isFileExist", cc.FileUtils:getInstance(), 3},
    {"cc.FileUtils:renameFile", cc.FileUtils:getInstance(), 5},
    {"cc.DrawNode:drawPoly", cc.DrawNode:create(), 3},
    {"cc.Label:createWithTTF", cc.Label, 1},
    {"cc.Sprite:create", cc.Sprite, 3},
    {"cc.MenuItemImage:create", cc.MenuItemImage, 1},
    {"cc.TableView:create", cc.TableView, 0},
    {"cc.XMLHttpRequest:open", cc.XMLHttpRequest:new(), 1},
    {"ccui.LayoutParameter:setMargin", ccui.LayoutParameter:create(), 0},
    {"sp.SkeletonAnimation:create", sp.SkeletonAnimation, 1},
    {"cc.PhysicsShape:getPolygonCenter", cc.PhysicsShape, 2},
    {"cc.LabelTTF:create", cc.LabelTTF, 2},
}
for _, case in ipairs(sample) do
    local key, receiver, n = case[1], case[2], case[3]
    local fn = key:match(":([%w_]+)$")
    local forms = formsOf(key)
    check(#forms > 0, key .. " has forms in the forms file")
    check(not takes(forms, n), key .. ": the sample's count " .. n .. " is one a listed form takes")
    local f = receiver and receiver[fn]
    check(type(f) == "function", key .. " is registered")
    if type(f) == "function" and #forms > 0 then
        local args = {}
        for i = 1, n do args[i] = false end
        local ok, err = pcall(f, receiver, unpack(args, 1, n))
        local given, expected = tostring(err):match("wrong number of arguments: (%-?%d+), was expecting (%d+)")
        check(not ok and given == tostring(n),
            key .. " with " .. n .. " arguments raises the wrong-count error: " .. tostring(ok or err))
        check(expected and takes(forms, tonumber(expected) - handWritten[key].counted),
            key .. ": the error expects " .. tostring(expected) .. " arguments, which no listed form of " ..
                handWritten[key].forms .. " takes")
    end
end

-- Every number a module's, a class's or the global table carries is listed
-- with its value where the reference lists its class (or in globals.md), so
-- a new one cannot go unsaid.
local listedNumbers = {}
for _, name in ipairs({"cc", "ccui", "ccs", "sp", "ccexp", "globals"}) do
    local inNumbers = false
    for _, line in ipairs(lines_of(docs .. name .. ".md")) do
        if line == "| Number | Value |" then
            inNumbers = true
        elseif inNumbers then
            local key, value = line:match("^| `([%w_.]+)` | (%S+) |$")
            if key then
                listedNumbers[key] = tonumber(value)
            elseif line ~= "| --- | --- |" then
                inNumbers = false
            end
        end
    end
end
local carried = {}
for g, v in pairs(_G) do
    if type(g) == "string" and type(v) == "number" then carried[g] = v end
end
for _, m in ipairs({"cc", "ccui", "ccs", "sp", "ccexp"}) do
    for k, v in pairs(rawget(_G, m) or {}) do
        if type(k) == "string" and type(v) == "number" then carried[m .. "." .. k] = v end
    end
end
for name, cls in pairs(live) do
    for k, v in pairs(cls) do
        if type(k) == "string" and type(v) == "number" then carried[name .. "." .. k] = v end
    end
end
local unlisted = {}
for key, value in pairs(carried) do
    local listed = listedNumbers[key]
    if not listed or math.abs(listed - value) > math.abs(value) * 1e-12 then
        unlisted[#unlisted + 1] = key .. " = " .. tostring(value) .. " (listed: " .. tostring(listed) .. ")"
    end
end
table.sort(unlisted)
check(next(carried) ~= nil, "the walk finds the numbers the tables carry")
check(#unlisted == 0, "numbers the tables carry that docs/lua/ does not list with that value (run python3 " ..
    "tools/bindgen/reference.py): " .. table.concat(unlisted, ", "))
