-- Skeleton nodes from a script over the fixture skeleton (tests/fixtures/
-- spine): loading, playing on track 0, animation events through frames of
-- the Director, and the shared skeleton-data cache. The test lends
-- `fixtures`, the fixture folder.

local director = cc.Director:getInstance()
local dt = 0.125

local function stage()
    cc.FileUtils:getInstance():addSearchPath(fixtures .. "spine/", true)
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    -- The scene is running before the skeletons join it.
    director:mainLoop(dt)
    return scene
end

-- Loading at scale 1 and at a given scale.
case("LoadingAndScale", function()
    stage()
    expect_true(type(sp) == "table" and type(sp.SkeletonAnimation) == "table", "module sp is open")
    local hero = sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas")
    expect_eq(tolua.type(hero), "sp.SkeletonAnimation", "the factory's class")
    expect_eq(hero:findBone("b2").x, 20, "scale 1")
    expect_eq(sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas", 0.5):findBone("b2").x, 10, "scale 0.5")
    expect_eq(sp.SkeletonRenderer:createWithFile("hero.json", "hero.atlas"):findBone("b2"), "b2",
              "a renderer's findBone")
    expect_eq(sp.SkeletonRenderer:new():getBoundingBox().width, 0, "new gives a node that loaded nothing")
end)

-- Track 0 through the game's own operations.
case("TrackZeroOperations", function()
    stage()
    local hero = sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas")
    expect_eq(hero:play("walk", true), true, "play gives its loop flag back")
    expect_eq(hero:add("jump", false, 0.5), 0.5, "add gives its delay back")
    expect_true(hero:findAnimationEx("walk") == 0 and hero:findAnimationEx("run") == -1, "findAnimationEx")
    expect_true(hero:getAniDuration("walk") == 1 and hero:getAniDuration("run") == 0, "getAniDuration")
    expect_eq(hero:getSkeleton(), hero, "getSkeleton gives self")
    expect_error_with("invalid arguments in function 'lua_cairn_spine_SkeletonAnimation_clearTrack'",
                      function() hero:clearTrack({}) end, "clearTrack with a table")
    expect_error_with("has wrong number of arguments: 1, was expecting 2",
                      function() sp.SkeletonAnimation:createWithJsonFile("hero.json") end, "one file")
end)

-- A looping animation's completions counted through frames; the start
-- listener of a plain setter replaces a registered handler.
case("LoopEventsThroughFrames", function()
    local scene = stage()
    local loops, starts = {}, 0
    local runner = sp.SkeletonAnimation:create("hero.json", "hero.atlas")
    runner:registerStart(function() starts = starts + 1 end)
    runner:setStartListener(function() end)
    runner:registerComplete(function(t) loops[#loops + 1] = t end)
    local steps = {}
    runner:registerEvent(function(t) steps[#steps + 1] = t.eventData.stringValue end)
    runner:setAnimation(0, "walk", true)
    scene:addChild(runner)
    for _ = 1, 20 do director:mainLoop(dt) end
    expect_eq(#loops, 2, "two loops in 2.5 s")
    expect_true(loops[1] and loops[1].type == "complete" and loops[1].animation == "walk" and loops[1].trackIndex == 0,
                "complete table")
    expect_true(loops[1] and loops[2] and loops[1].loopCount == 1 and loops[2].loopCount == 2, "loop counts")
    expect_eq(starts, 0, "setStartListener cleared the registered handler")
    expect_eq(table.concat(steps, " ", 1, math.min(4, #steps)), "left right left right", "event data")
end)

-- Cached binary skeletons: one data for one path, the png path beside it,
-- nil and a report for an atlas that is not there.
case("CachedBinarySkeletons", function()
    local scene = stage()
    local a = sp.SkeletonAnimation:createWithData("hero.skel", "hero.atlas")
    local b = sp.SkeletonAnimation:createWithData("hero.skel", "no.atlas")
    if not expect_true(a ~= nil and b ~= nil, "both from the cache") then return end
    expect_eq(a:loadSkeletonData("hero.skel", "hero.atlas"), "hero.atlas", "loadSkeletonData gives the atlas path")
    sp.SkeletonAnimation:removeAllCache()
    a:play("walk", true)
    scene:addChild(a)
    director:mainLoop(dt)
    expect_true(a:findBone("b1").rotation > 30, "an earlier skeleton plays on after removeAllCache")
    -- Reported through the assertion hook, which logs it here; nothing cached.
    expect_eq(sp.SkeletonAnimation:createWithData("hero.skel", "no.atlas"), nil, "a missing atlas gives nil")
    scene:removeAllChildren()
    director:mainLoop(dt)
end)
