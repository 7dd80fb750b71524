-- The checks of the scripts run by cairn-app --test, loaded by each with
--     local check, expect_error = dofile(<its folder> .. "support/checks.lua")
-- A failure names the script and the line of the check, and the script
-- goes on.

local function fail(level, message)
    local at = debug.getinfo(level + 1, "Sl")
    test_fail(("tests/lua/%s:%d: %s"):format(at.source:match("[^/]*$"), at.currentline, message))
end

local function check(cond, what)
    if cond then return end
    fail(2, tostring(what))
end

-- An error whose text holds `fragment`, or, with `exact`, is it once the
-- chunk and line it was raised at are dropped.
local function expect_error(fragment, f, exact)
    local ok, err = pcall(f)
    local text = tostring(err):gsub("^%[string .-%]:%d+: ", ""):gsub("^[^:]*%.lua:%d+: ", "")
    local matched
    if exact then
        matched = not ok and text == fragment
    else
        matched = not ok and tostring(err):find(fragment, 1, true) ~= nil
    end
    if not matched then
        fail(2, ("expected an error %s %q, got %s"):format(exact and "exactly" or "with", fragment,
            ok and "none" or ("%q"):format(tostring(err))))
    end
end

return check, expect_error
