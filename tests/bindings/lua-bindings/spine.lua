-- Skeleton nodes from Lua on the fixture skeleton (the test puts
-- tests/fixtures/spine on the search path): what the calls answer and the
-- texts of refused calls. Each case loads the fixture anew as `a`.

local function load()
    a = sp.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas")
end

case("CallsAnswerAsScriptsExpect", function()
    for _, c in ipairs({
        {"the factory's class", function() return tolua.type(a) end, "sp.SkeletonAnimation"},
        {"scale 1 by default", function() return a:findBone('b2').x end, "20"},
        {"a given scale", function() s = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas', 2) return s:findBone('b2').x end, "40"},
        {"the binary file", function() s = sp.SkeletonAnimation:createWithBinaryFile('hero.skel', 'hero.atlas') return s:findBone('b1').rotation end, "30"},
        {"a bone's values", function() return a:findBone('b2').scaleX .. ' ' .. a:findBone('b2').rotation end, "2 45"},
        {"no such bone", function() return next(a:findBone('none')) end, "nil"},
        {"a renderer's findBone gives the name back", function() r = sp.SkeletonRenderer:createWithFile('hero.json', 'hero.atlas') return r:findBone('b2') end, "b2"},
        {"getSkeleton gives self", function() return a:getSkeleton() == a end, "true"},
        {"play gives its last argument", function() return a:play('walk', true) end, "true"},
        {"add gives its last argument", function() return a:add('jump', false, 0.5) end, "0.5"},
        {"findAnimation gives the name", function() return a:findAnimation('walk') end, "walk"},
        {"findAnimationEx of a known name", function() return a:findAnimationEx('walk') end, "0"},
        {"findAnimationEx of a missing name", function() return a:findAnimationEx('run') end, "-1"},
        {"getAniDuration", function() return a:getAniDuration('jump') end, "0.5"},
        {"getAniDuration of a missing name", function() return a:getAniDuration('run') end, "0"},
        {"setAnimation gives the receiver", function() return a:setAnimation(0, 'walk', true) == a end, "true"},
        {"addAnimation gives the receiver", function() return a:addAnimation(1, 'jump', false, 0.25) == a end, "true"},
        {"setSkin", function() return tostring(a:setSkin('alt')) .. tostring(a:setSkin('none')) end, "truefalse"},
        {"blend table", function() a:setBlendFunc({src = 1, dst = 771}) return a:getBlendFunc().dst end, "771"},
        {"blend numbers", function() a:setBlendFunc(770, 1) return a:getBlendFunc().src .. ' ' .. a:getBlendFunc().dst end, "770 1"},
        {"bounding box", function() return a:getBoundingBox().width > 0 end, "true"},
        {"loadSkeletonData gives the atlas path", function() return a:loadSkeletonData('hero.skel', 'hero.atlas') end, "hero.atlas"},
        {"new loads nothing", function() n = sp.SkeletonRenderer:new() return n:getSkeleton() == n and n:isTwoColorTint() end, "false"},
        {"new with files", function() n = sp.SkeletonRenderer:new('hero.json', 'hero.atlas') return n:findBone('b1') end, "b1"},
        {"initialize on a node without skeleton", function() n = sp.SkeletonRenderer:new() n:initialize() return tolua.type(n) end, "sp.SkeletonRenderer"},
        {"time scale", function() a:setTimeScale(0.5) return a:getTimeScale() end, "0.5"},
    }) do
        load()
        expect_eq(tostring(c[2]()), c[3], c[1])
    end
end)

-- Each text starts with what the family says; some carry more after it.
case("TextsOfRefusedCalls", function()
    for _, c in ipairs({
        {"clearTrack with a table", function() a:clearTrack({}) end, "invalid arguments in function 'lua_cairn_spine_SkeletonAnimation_clearTrack'"},
        {"initWithData never converts", function() a:initWithData(1) end, "invalid arguments in function 'lua_cairn_spine_SkeletonRenderer_initWithData'"},
        {"track listeners never convert", function() a:setTrackStartListener(1, function() end) end, "invalid arguments in function 'lua_cairn_spine_SkeletonAnimation_setTrackStartListener'"},
        {"static with one file", function() sp.SkeletonAnimation:createWithJsonFile('hero.json') end, "sp.SkeletonAnimation:createWithJsonFile has wrong number of arguments: 1, was expecting 2"},
        {"create with one file", function() sp.SkeletonAnimation:create('hero.json') end, "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was expecting 2\n"},
        {"createWithData with one file", function() sp.SkeletonAnimation:createWithData('hero.skel') end, "'createWithData' function of SkeletonAnimation has wrong number of arguments: 1, was expecting 2\n"},
        {"new names 2", function() sp.SkeletonRenderer:new('hero.json') end, member("sp.SkeletonRenderer:SkeletonRenderer", 1, 2)},
        {"setAnimation count", function() a:setAnimation(0, 'walk') end, member("setAnimation", 2, 3)},
        {"findBone count", function() a:findBone() end, member("findBone", 0, 1)},
        {"findBone of a table", function() a:findBone({}) end, "sp.SkeletonAnimation:findBone arg 1 must string"},
        {"register without a function", function() a:registerStart(1) end, "error in function 'registerStart'."},
        {"unregister with an extra", function() a:unregisterEvent(1) end, "error in function 'unregisterEvent'."},
        {"unregister by type without a number", function() a:unregisterSpineEventHandler('x') end, "error in function 'unregisterScriptHandler'."},
    }) do
        load()
        local err = error_of(c[2]) or ""
        expect_eq(err:sub(1, #c[3]), c[3], c[1])
    end
end)

case("HandWrittenFunctionsCheckTheirReceiver", function()
    local dead = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas')
    local other = cc.Node:create()
    other:retain()
    drainPool()
    local S = sp.SkeletonAnimation
    for _, call in ipairs({
        {"findBone", function(r) S.findBone(r, 'b1') end},
        {"getBoundingBox", function(r) S.getBoundingBox(r) end},
        {"setAnimation", function(r) S.setAnimation(r, 0, 'walk', true) end},
        {"addAnimation", function(r) S.addAnimation(r, 0, 'walk', true) end},
        {"setBlendFunc", function(r) S.setBlendFunc(r, 1, 771) end},
    }) do
        for name, receiver in pairs({dead = dead, other = other, number = 1}) do
            expect_error(true, function() call[2](receiver) end, call[1] .. " on " .. name)
        end
    end
    other:release()
end)

case("EventsReachHandlersAsTables", function()
    local a = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas')
    a:retain()
    local got = {}
    a:registerComplete(function(t) got[#got + 1] = t end)
    a:registerEvent(function(t) got[#got + 1] = t end)
    a:play('walk', true)
    a:update(0.5)
    a:update(0.6)
    -- The step at 0.25, the step at 0.75 (its own string), then the loop.
    expect_eq(#got, 3)
    expect_eq(got[1].type .. ' ' .. got[1].animation .. ' ' .. got[1].trackIndex, "event walk 0")
    expect_eq(got[1].eventData.name .. ' ' .. got[1].eventData.intValue .. ' ' .. got[1].eventData.floatValue .. ' ' ..
              got[1].eventData.stringValue, "step 1 0.5 left")
    expect_eq(got[2].eventData.stringValue, "right")
    expect_eq(got[3].type .. ' ' .. got[3].animation .. ' ' .. got[3].trackIndex .. ' ' .. got[3].loopCount .. ' ' ..
              tostring(got[3].eventData), "complete walk 0 1 nil")
    a:release()
end)
