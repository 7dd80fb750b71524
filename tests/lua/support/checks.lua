-- The checks of the scripts run by cairn-app --test, loaded by each with
--     local check, expect_error, expect_error_with = dofile(<its folder> .. "support/checks.lua")
-- They mean what the scenario files' words of the same names mean:
-- expect_error wants the error text exactly (true: any error), and
-- expect_error_with an error holding a fragment. A failure names the
-- script and the line of the check, and the script goes on.

local function fail(level, message)
    local at = debug.getinfo(level + 1, "Sl")
    test_fail(("tests/lua/%s:%d: %s"):format(at.source:match("[^/]*$"), at.currentline, message))
end

local function check(cond, what)
    if cond then return end
    fail(2, tostring(what))
end

-- The error text of a call, without the chunk and line it was raised at;
-- nil when the call succeeds.
local function error_of(f)
    local ok, err = pcall(f)
    if ok then return nil end
    return (tostring(err):gsub("^%[string .-%]:%d+: ", ""):gsub("^[^:]*%.lua:%d+: ", ""))
end

local function expect_error(expected, f)
    local err = error_of(f)
    if err ~= nil and (expected == true or err == expected) then return true end
    fail(2, ("expected the error %s, got %s"):format(expected == true and "(any)" or ("%q"):format(expected),
        err == nil and "none" or ("%q"):format(err)))
    return false
end

-- For texts that carry more than the part a check is about (a traceback,
-- a position in another file).
local function expect_error_with(fragment, f)
    local ok, err = pcall(f)
    if not ok and tostring(err):find(fragment, 1, true) then return true end
    fail(2, ("expected an error with %q, got %s"):format(fragment, ok and "none" or ("%q"):format(tostring(err))))
    return false
end

return check, expect_error, expect_error_with
