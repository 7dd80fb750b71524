-- The simple audio engine as "cc.SimpleAudioEngine" on the null backend:
-- effect ids and the sentinel, music state over pumped time, and the
-- binding family's errors with the methods' names. The test lends FIXTURE, the path of a short tone, and E,
-- the engine's instance, and pumpFor(seconds).

case("EffectsAnswerSourceIdsOrTheSentinel", function()
    local id = E:playEffect(FIXTURE)
    expect_true(id ~= 267312043 and id ~= 267313068 and id > 0, id)
    expect_true(E:playEffect(FIXTURE, true, 1.5, -0.5, 0.5) ~= 267313068)
    expect_eq(E:playEffect('no-such-effect.wav'), 267312043)
    E:setEffectsVolume(2)
    expect_eq(E:getEffectsVolume(), 1)
    expect_true(E:stopEffect(id) == E and E:stopAllEffects() == E)
    expect_true(E:pauseEffect(id) == E and E:resumeEffect(id) == E and E:unloadEffect(FIXTURE) == E)
end)

case("ErrorsNameTheMethods", function()
    for _, c in ipairs({
        {function() E:playMusic('x', {}) end,
         "invalid arguments in function 'lua_cairn_simpleaudio_SimpleAudioEngine_playBackgroundMusic'"},
        {function() E:playEffect(FIXTURE, false, 1, 0, 1, 9) end,
         "cc.SimpleAudioEngine:playEffect has wrong number of arguments: 6, was expecting 1 \n"},
        {function() E:playMusic() end,
         "cc.SimpleAudioEngine:playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n"},
        {function() E:stopMusic(false, 1) end,
         "cc.SimpleAudioEngine:stopBackgroundMusic has wrong number of arguments: 2, was expecting 0 \n"},
        {function() E:pauseEffect({}) end,
         "invalid arguments in function 'lua_cairn_simpleaudio_SimpleAudioEngine_pauseEffect'"},
        {function() cc.SimpleAudioEngine:destroyInstance(1) end,
         "cc.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0\n "},
        {function() cc.SimpleAudioEngine:getInstance(1) end,
         "cc.SimpleAudioEngine:getInstance has wrong number of arguments: 1, was expecting 0\n "},
    }) do
        expect_error(c[2], c[1])
    end
    expect_eq(rawget(cc.SimpleAudioEngine, 'end'), nil)
    expect_eq(type(cc.SimpleAudioEngine.destroyInstance), "function")
end)

case("MusicLoopsWhenAskedAndReportsItsState", function()
    expect_eq(E:isMusicPlaying(), false)
    E:playMusic(FIXTURE, true)
    expect_eq(E:isMusicPlaying(), true)
    expect_eq(E:willPlayMusic(), true)
    pumpFor(0.5)
    -- The track is 0.3 s long: only a loop keeps it going.
    expect_eq(E:isMusicPlaying(), true)
    E:pauseMusic()
    expect_eq(E:isMusicPlaying(), false)
    E:resumeMusic()
    expect_eq(E:isMusicPlaying(), true)
    E:setMusicVolume(-1)
    expect_eq(E:getMusicVolume(), 0)
    E:stopMusic(nil)
    expect_eq(E:isMusicPlaying(), false)
    E:rewindMusic()
    expect_eq(E:isMusicPlaying(), true)
    E:stopMusic(true)
    expect_eq(E:isMusicPlaying(), false)
end)
