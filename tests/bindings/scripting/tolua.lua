-- The tolua table's functions given what a script may hand them.

case("SetpeerAndInheritCheckTheirArguments", function()
    local n = cc.Node:create()
    for _, bad in ipairs({1, "x", true}) do
        expect_error("tolua.setpeer: argument #2 must be a table or nil, got " .. type(bad),
                     function() tolua.setpeer(n, bad) end)
    end
    expect_error("tolua.setpeer: argument #1 must be an object (userdata), got number", function() tolua.setpeer(1, {}) end)
    expect_error("tolua.inherit: argument #1 must be a table, got no value", function() tolua.inherit() end)
    expect_error("tolua.inherit: argument #2 must be the object to inherit from, got no value",
                 function() tolua.inherit({}) end)
    -- What they are for still works.
    tolua.setpeer(n, {answer = 42})
    expect_eq(n.answer, 42)
    tolua.setpeer(n, nil)
    expect_eq(n.answer, nil)
    local t = {}
    tolua.inherit(t, n)
    expect_true(rawget(t, ".c_instance") == n)
end)
