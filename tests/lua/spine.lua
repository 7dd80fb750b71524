-- Skeleton nodes from a script over the fixture skeleton (tests/fixtures/
-- spine): loading, playing on track 0, animation events through frames of
-- the Director, and the shared skeleton-data cache. Run by cairn-app --test;
-- a failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
cc.FileUtils:getInstance():addSearchPath(here .. "../fixtures/spine/", true)

check(type(sp) == "table" and type(sp.SkeletonAnimation) == "table", "module sp is open at launch")

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
local dt = 0.125

-- Loading at scale 1 and at a given scale.
local hero = sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas")
check(tolua.type(hero) == "sp.SkeletonAnimation", "the factory's class: " .. tolua.type(hero))
check(hero:findBone("b2").x == 20, "scale 1")
check(sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas", 0.5):findBone("b2").x == 10, "scale 0.5")
check(sp.SkeletonRenderer:createWithFile("hero.json", "hero.atlas"):findBone("b2") == "b2", "a renderer's findBone")
check(sp.SkeletonRenderer:new():getBoundingBox().width == 0, "new gives a node that loaded nothing")

-- Track 0 through the game's own operations.
check(hero:play("walk", true) == true, "play gives its loop flag back")
check(hero:add("jump", false, 0.5) == 0.5, "add gives its delay back")
check(hero:findAnimationEx("walk") == 0 and hero:findAnimationEx("run") == -1, "findAnimationEx")
check(hero:getAniDuration("walk") == 1 and hero:getAniDuration("run") == 0, "getAniDuration")
check(hero:getSkeleton() == hero, "getSkeleton gives self")
local ok, err = pcall(hero.clearTrack, hero, {})
check(not ok and err:find("invalid arguments in function 'lua_cairn_spine_SkeletonAnimation_clearTrack'", 1, true),
      "clearTrack with a table: " .. tostring(err))
ok, err = pcall(sp.SkeletonAnimation.createWithJsonFile, sp.SkeletonAnimation, "hero.json")
check(not ok and err:find("has wrong number of arguments: 1, was expecting 2", 1, true), "one file: " .. tostring(err))

-- A looping animation's completions counted through frames; the start
-- listener of a plain setter replaces a registered handler.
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
check(#loops == 2, "two loops in 2.5 s: " .. #loops)
check(loops[1].type == "complete" and loops[1].animation == "walk" and loops[1].trackIndex == 0, "complete table")
check(loops[1].loopCount == 1 and loops[2].loopCount == 2, "loop counts")
check(starts == 0, "setStartListener cleared the registered handler")
check(table.concat(steps, " ", 1, 4) == "left right left right", "event data: " .. table.concat(steps, " "))

-- Cached binary skeletons: one data for one path, the png path beside it,
-- nil and a report for an atlas that is not there.
local a = sp.SkeletonAnimation:createWithData("hero.skel", "hero.atlas")
local b = sp.SkeletonAnimation:createWithData("hero.skel", "no.atlas")
check(a ~= nil and b ~= nil, "both from the cache")
check(a:loadSkeletonData("hero.skel", "hero.atlas") == "hero.atlas", "loadSkeletonData gives the atlas path")
sp.SkeletonAnimation:removeAllCache()
a:play("walk", true)
scene:addChild(a)
director:mainLoop(dt)
check(a:findBone("b1").rotation > 30, "an earlier skeleton plays on after removeAllCache")
-- Reported through the assertion hook, which logs it here; nothing cached.
check(sp.SkeletonAnimation:createWithData("hero.skel", "no.atlas") == nil, "a missing atlas gives nil")

scene:removeAllChildren()
director:mainLoop(dt)
