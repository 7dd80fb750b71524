-- The family's rules on skeleton ("sp") objects. No sp function takes an
-- object argument.

local function hero()
    local s = sp.SkeletonAnimation:createWithJsonFile(fixtures .. "spine/hero.json", fixtures .. "spine/hero.atlas")
    expect_eq(tolua.type(s), "sp.SkeletonAnimation")
    return s
end

case("SetSkinTakesTheFirstTryThatConverts", function()
    -- Both tries take every string. The first looks an empty name up as a
    -- skin, where the second would clear the skin and answer true.
    local s = hero()
    expect_eq(s:setSkin("no such skin"), false)
    expect_eq(s:setSkin("default"), true)
    expect_eq(s:setSkin(""), false)
    expect_eq(s:setSkin(nil), false)
end)

case("CountTextsAreTheTables", function()
    expect_eq(error_of(function() sp.SkeletonAnimation:createWithJsonFile("a.json") end),
              wrong_count("sp.SkeletonAnimation:createWithJsonFile", 1, 2))
    expect_eq(error_of(function() sp.SkeletonRenderer:createWithFile("a.json", "b", 1, 2) end),
              wrong_count("sp.SkeletonRenderer:createWithFile", 4, 2))
end)
