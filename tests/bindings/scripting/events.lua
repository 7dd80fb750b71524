-- Script handlers for the engine's events.

-- recorder(result): a handler that adds its arguments to the global `got`
-- (tables as {a,b}, userdata as ud, each call after a |) and returns
-- `result`.
step("Recorder", function()
    function recorder(result)
        return function(...)
            local t = {}
            for i = 1, select("#", ...) do
                local a = select(i, ...)
                t[#t + 1] = type(a) == "table" and ("{" .. table.concat(a, ",") .. "}") or
                                (type(a) == "userdata" and "ud" or tostring(a))
            end
            got = (got and got .. "|" or "") .. table.concat(t, " ")
            return result
        end
    end
end)
