-- Module "ccexp"'s audio engine from Lua: profiles read back, the default
-- profile across an end, the binding errors of misuse, hostile arguments
-- answered with the engine's own values, and finish callbacks and preloads
-- over pumped time. The test
-- lends FIXTURE, the path of a short tone, pumpUntil(fn) and
-- pumpFor(seconds), and plays into a file.

local E = ccexp.AudioEngine

case("ProfilesFromLuaReadBackAndLimitPlays", function()
    local p = ccexp.AudioProfile:new()
    local fresh = string.format("%q %d %g", p.name, p.maxInstances, p.minDelay)
    p.name = "fx"
    p.maxInstances = 1.9
    p.minDelay = 0.25
    p.name = {}
    -- A write with other than one value is ignored.
    local set = getmetatable(p)[".set"]
    set.name(p, "two", "values")
    set.maxInstances(p)
    local first = E:play2d(FIXTURE, false, 0.5, p)
    local second = E:play2d(FIXTURE, false, 0.5, p)
    p = nil
    collectgarbage()
    expect_eq(fresh, "\"\" 0 0")
    expect_eq(first, 0)
    expect_eq(second, -1)
    -- The name form comes first and takes numbers too: the id of a playing
    -- instance is read as the name "0", which no profile has.
    expect_eq(E:getProfile(first), nil)
    local q = E:getProfile('fx')
    expect_eq(q.name .. q.maxInstances .. q.minDelay, "fx10.25")
    expect_eq(E:getProfile(3), nil)
    expect_eq(E:getProfile('0'), nil)
    expect_eq(E:getState(999), -1)
    expect_eq(E:getState(-5), -1)
end)

case("TheDefaultProfileStaysUsableAcrossEnd", function()
    local d = E:getDefaultProfile()
    d.name = "all"
    d.maxInstances = 5
    d.minDelay = 1
    E:play2d(FIXTURE)
    expect_true(E:endToLua() == E)
    expect_eq(string.format('%q %d %g', d.name, d.maxInstances, d.minDelay), "\"\" 0 0")
    d.maxInstances = 2
    expect_eq(d.maxInstances, 2)
    expect_eq(E:getDefaultProfile().maxInstances, 2)
end)

case("MisuseRaisesTheBindingErrors", function()
    for _, c in ipairs({
        {function() E:play2d() end, "ccexp.AudioEngine:play2d has wrong number of arguments: 0, was expecting 1\n "},
        {function() E:play2d('a', false, 1, nil, 5) end,
         "ccexp.AudioEngine:play2d has wrong number of arguments: 5, was expecting 1\n "},
        {function() E:setVolume(0, {}) end,
         "invalid arguments in function 'lua_cairn_audioengine_AudioEngine_setVolume'"},
        {function() E:getProfile({}) end,
         "ccexp.AudioEngine:getProfile has wrong number of arguments: 1, was expecting 1"},
        {function() E:getProfile() end,
         "ccexp.AudioEngine:getProfile has wrong number of arguments: 0, was expecting 1"},
        {function() E:preload() end, "ccexp.AudioEngine:preload has wrong number of arguments: 0, was expecting 1"},
        {function() E:setFinishCallback(0) end,
         "ccexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "},
        {function() E:setFinishCallback({}, print) end,
         "invalid arguments in function 'lua_cairn_audioengine_AudioEngine_setFinishCallback'"},
        {function() E['end']() end, "attempt to call field 'end' (a nil value)"},
    }) do
        expect_error(c[2], c[1])
    end
end)

case("HostileArgumentsGiveEngineValues", function()
    local p = ccexp.AudioProfile:new()
    p.maxInstances = 0 / 0
    p.maxInstances = -1e300
    p.minDelay = 0 / 0
    expect_eq(E:play2d(nil), -1)
    expect_eq(E:play2d(FIXTURE, true, 0 / 0, nil), 0, "play2d's id")
    expect_eq(E:setMaxAudioInstance(1e300), false)
    expect_eq(E:setCurrentTime(0 / 0, 0 / 0), false)
    E:setFinishCallback(12345, function() error("never") end)
    E:setFinishCallback(0, "not a function")
    E:setVolume(0, 1e300)
    E:stopAll()
end)

-- Callbacks run from inside the engine's own update: ending the engine or
-- playing again from there must not pull the engine out from under it.
case("AFinishCallbackMayEndTheEngineOrPlayAgain", function()
    local calls, again, again2 = 0, nil, nil
    local a = E:play2d(FIXTURE)
    E:setFinishCallback(a, function(i)
        calls = calls + 1
        E:endToLua()
        again = E:play2d(FIXTURE)
        E:uncacheAll()
        again2 = E:play2d(FIXTURE)
    end)
    if not expect_true(pumpUntil(function() return again ~= nil end)) then return end
    pumpFor(0.2)
    expect_eq(calls, 1)
    expect_true(again >= 0 and again2 >= 0)
end)

case("PreloadNeverReadsItsSecondArgument", function()
    local got = {}
    expect_true(E:preload(FIXTURE, function(ok) got[#got + 1] = "found " .. tostring(ok) end) == E)
    expect_true(E:preload("no/such/file.wav", function(ok) got[#got + 1] = "missing " .. tostring(ok) end) == E)
    expect_true(E:preload(FIXTURE, 42) == E)
    pumpFor(0.3)
    expect_eq(#got, 0)
    -- The preload itself ran: the file plays from the cache.
    expect_true(E:play2d(FIXTURE) >= 0)
end)
