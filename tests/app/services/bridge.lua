-- The Lua-to-native bridge as a script sees it: failure codes, the result
-- of each return kind, what is logged, and an answer given during the call.
-- The class "Probe" and the helpers cb/call/answers come from the fixture
-- (BridgeTest.cpp, ServicesTestSupport.h).

-- "ok result" of one call, with exactly the arguments given (nil counts).
local function callResult(args)
    local ok, r = LuaObjcBridge.callStaticMethod(unpack(args, 1, args.n))
    return tostring(ok) .. " " .. tostring(r)
end

local function with(...) return {n = select("#", ...), ...} end

case("FailuresGiveFalseAndTheirCode", function()
    for _, c in ipairs({
        {with("Probe", "noArgs"), "false -1", "two arguments"},
        {with("Probe", "noArgs", nil, 1), "false -1", "four"},
        {with({}, "noArgs", nil), "false -1", "class name not text"},
        {with("Probe", true, nil), "false -1", "method name not text"},
        {with("Nobody", "noArgs", nil), "false -2", "no such class"},
        {with("Probe", "", nil), "false -3", "no selector"},
        {with("Probe", "missing", nil), "false -5", "class does not answer"},
        {with("Probe", "noArgs", {}), "false -5", "noArgs: does not exist"},
        {with("Probe", "echo", nil), "false -5", "echo without : neither"},
        {with("Probe", "noArgs", nil), "true plain", "no arguments"},
        {with("Probe", "nothing", nil), "true nil", "void"},
        {with("Probe", "flag", nil), "true true", "boolean"},
        {with("Probe", "count", nil), "true 42", "integer"},
        {with("Probe", "ratio", nil), "true 0.25", "float"},
    }) do
        expect_eq(callResult(c[1]), c[2], c[3])
    end
end)

case("UnsupportedReturnsAndExceptionsAreReported", function()
    local result
    local log = logged(function() result = callResult(with("Probe", "wide", nil)) end)
    expect_eq(result, "true nil")
    expect_true(log:find("not support return type = d", 1, true), log)
    log = logged(function() result = callResult(with("Probe", "boom", nil)) end)
    expect_eq(result, "false -4")
    expect_true(log:find("EXCEPTION THROW: platform refused", 1, true), log)
end)

case("AnswerDuringTheCallReachesTheScript", function()
    call("Probe", "answerNow", {cb = cb("inline")})
    expect_eq(table.concat(answers, "\n"), "inline=now")
end)
