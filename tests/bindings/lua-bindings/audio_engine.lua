-- Module "ccexp"'s audio engine as a script alone sees it: profiles read
-- back, the default profile across an end, the binding errors of misuse,
-- and hostile arguments answered with the engine's own values. The test
-- lends FIXTURE, the path of a short tone, and plays into a file.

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
