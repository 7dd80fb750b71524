-- Runs one case (or step) of a scenario file with the checks the file uses.
-- The native side hands over: the failure reporter report(line, message),
-- the file's name as Lua shows it, the loaded file, the name to run and the
-- case names it read from the file's text.
local report, source, scenario, wanted, declared = ...

-- Where a check was written: the innermost frame in the scenario file, and
-- the scenario lines that led there.
local function where()
    local lines = {}
    for level = 2, 100 do
        local info = debug.getinfo(level, "Sl")
        if not info then break end
        if info.short_src == source and info.currentline > 0 then lines[#lines + 1] = info.currentline end
    end
    return lines
end

local function fail(message, note)
    local lines = where()
    if note ~= nil then message = message .. " (" .. tostring(note) .. ")" end
    if #lines > 1 then message = message .. "\n  reached from line " .. table.concat(lines, ", line ", 2) end
    report(lines[1] or 0, message)
end

local escapes = {["\n"] = "\\n", ["\r"] = "\\r", ["\t"] = "\\t", ['"'] = '\\"', ["\\"] = "\\\\"}

local function show(v)
    if type(v) == "string" then
        return '"' .. v:gsub('[%c"\\]', function(c) return escapes[c] or ("\\%03d"):format(c:byte()) end) .. '"'
    end
    if type(v) == "number" or type(v) == "boolean" or v == nil then return tostring(v) end
    return type(v) .. " " .. tostring(v)
end

function expect_eq(actual, expected, note)
    if actual == expected then return true end
    fail("expected " .. show(expected) .. ", got " .. show(actual), note)
    return false
end

function expect_true(value, note)
    if value then return true end
    fail("expected a true value, got " .. show(value), note)
    return false
end

-- Whether two numbers are within eps (1e-4 by default) of each other; two
-- points or vectors are compared field by field (x, y, and z where the
-- expected one has it).
function near(a, b, eps)
    eps = eps or 1e-4
    if type(b) == "table" then
        if type(a) ~= "table" then return false end
        return near(a.x, b.x, eps) and near(a.y, b.y, eps) and (b.z == nil or near(a.z, b.z, eps))
    end
    return type(a) == "number" and type(b) == "number" and math.abs(a - b) <= eps
end

function expect_near(actual, expected, eps, note)
    if near(actual, expected, eps) then return true end
    local function shown(v)
        if type(v) ~= "table" then return show(v) end
        return "{" .. tostring(v.x) .. ", " .. tostring(v.y) .. (v.z ~= nil and ", " .. tostring(v.z) or "") .. "}"
    end
    fail("expected " .. shown(expected) .. " within " .. (eps or 1e-4) .. ", got " .. shown(actual), note)
    return false
end

-- The texts a bound function raises on a wrong call: the sentence of a
-- wrong argument count, as a member function ends it (" \n") and as a
-- static one does ("\n "), and the text of arguments of no form.
function wrong_count(name, argc, expected)
    return name .. " has wrong number of arguments: " .. argc .. ", was expecting " .. expected
end
function member(name, argc, expected) return wrong_count(name, argc, expected) .. " \n" end
function static(name, argc, expected) return wrong_count(name, argc, expected) .. "\n " end
function invalid(wrapper) return "invalid arguments in function '" .. wrapper .. "'" end

-- Runs n frames (2 by default) at 60 per second, then collects, so what a
-- script dropped is gone before the case reads back what the engine kept.
function frames(n)
    local director = cc.Director:getInstance()
    for _ = 1, n or 2 do director:mainLoop(1 / 60) end
    collectgarbage()
end

-- A new scene made the running one, a frame later.
function runningScene()
    local director = cc.Director:getInstance()
    local scene = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
    frames(1)
    return scene
end

-- The error text of a call; a position in the scenario file in front of it
-- (what luaL_error adds when a binding raises) is dropped.
function error_of(fn, ...)
    local ok, err = pcall(fn, ...)
    if ok then return nil end
    err = tostring(err)
    local prefix = source .. ":"
    if err:sub(1, #prefix) == prefix then err = err:sub(#prefix + 1):match("^%d+: (.*)$") or err end
    return err
end

function expect_error(expected, fn, note)
    local err = error_of(fn)
    if err == nil then
        fail("expected the error " .. (expected == true and "" or show(expected) .. " ") .. "but the call succeeded",
             note)
        return false
    end
    if expected == true or err == expected then return true end
    fail("expected the error " .. show(expected) .. ", got " .. show(err), note)
    return false
end

-- An error whose text holds `fragment`, for texts that carry more than the
-- part a check is about (a traceback, a position in another file).
function expect_error_with(fragment, fn, note)
    local err = error_of(fn)
    if err ~= nil and err:find(fragment, 1, true) then return true end
    fail("expected an error with " .. show(fragment) .. ", got " .. (err == nil and "none" or show(err)), note)
    return false
end

local cases, steps = {}, {}
local function declare(kind, list)
    return function(name, fn)
        if type(name) ~= "string" or type(fn) ~= "function" then
            error(kind .. " takes a name and a function", 2)
        end
        if cases[name] or steps[name] then error("a second " .. kind .. " named " .. name, 2) end
        list[name] = fn
        list[#list + 1] = name
    end
end
case = declare("case", cases)
step = declare("step", steps)

-- An error that ends the case: reported at the deepest scenario line it
-- came through, with the traceback.
local function ended(err)
    local lines = where()
    return {line = lines[1] or 0, message = tostring(err) .. "\n" .. debug.traceback("", 2)}
end

local ok, err = xpcall(scenario, ended)
case, step = nil, nil
if not ok then
    report(err.line, "the scenario file failed to load: " .. err.message)
    return
end

-- Every case the file made must be one its text declares, or the test
-- list would miss it.
local known = {}
for _, name in ipairs(declared) do known[name] = true end
for _, name in ipairs(cases) do
    if not known[name] then
        report(0, "case " .. name .. " is not declared at the start of a line as case(\"" .. name ..
               "\", ...), so it is never run")
    end
end

local fn = cases[wanted] or steps[wanted]
if not fn then
    report(0, "no case or step named " .. tostring(wanted) .. " in " .. source)
    return
end
ok, err = xpcall(fn, ended)
if not ok then report(err.line, err.message) end
