-- What scripts print once loaded: release_print goes to the engine's log,
-- print stays silent. The fixture is LuaLoaderTest.cpp.

case("ReleasePrintLogsAndPrintIsSilent", function()
    local log = logged(function()
        release_print(1, nil, true)
        print("quiet", 2)
    end)
    expect_eq(log, "[LUA-print] 1\tnil\ttrue\n", "one line, from release_print")

    -- Each value goes through the script's own tostring.
    local saved = tostring
    tostring = function() return {} end
    local _, err = pcall(release_print, 1)
    tostring = saved
    expect_true(type(err) == "string" and err:find("'tostring' must return a string to 'print'", 1, true),
                tostring(err))
end)
