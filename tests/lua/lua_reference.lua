-- Every class the running app registers, and every function of its class
-- table, is in the Lua reference (docs/lua/, written by
-- tools/bindgen/reference.py): a class or function bound in a way the
-- generator does not read would otherwise be missing from it unnoticed.
local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
local check = dofile(here .. "support/checks.lua")
local docs = here .. "../../docs/lua/"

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
            elseif current then
                local fn = line:match("^| `([%w_]+)` |")
                if fn then current[fn] = true end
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
    mime = true, ltn12 = true, cjson = true, zlib = true, lpack = true, arg = true,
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
check(#missingFunctions == 0, "functions missing from docs/lua/ (run python3 tools/bindgen/reference.py): " ..
    table.concat(missingFunctions, ", "))
