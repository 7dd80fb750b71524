-- The family's rules on the audio engine's hand-written functions.

case("GetProfileTriesTheNameFirst", function()
    local E = ccexp.AudioEngine
    expect_eq(E:getProfile(5), nil, "no profile is named 5")
    expect_eq(error_of(function() E:getProfile({}) end), wrong_count("ccexp.AudioEngine:getProfile", 1, 1))
end)

case("PreloadNeverReadsItsSecondArgument", function()
    local E = ccexp.AudioEngine
    local called = false
    expect_true(E:preload("no/such/file.wav", function() called = true end) == E)
    expect_eq(called, false)
    expect_eq(error_of(function() E:preload() end), wrong_count("ccexp.AudioEngine:preload", 0, 1))
end)
