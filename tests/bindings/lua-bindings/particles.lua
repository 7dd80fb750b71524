-- Particle systems, quads, batches, per-particle arrays, presets and motion
-- streaks built from Lua: counts, the forms and their documented texts, and
-- the indices and nils the engine must not see. `dir` is the folder of the
-- particle fixtures (tests/fixtures/particles/, ending with "/").

case("SystemsFromFilesDictionariesAndCounts", function()
    local g = cc.ParticleSystem:create(dir .. "gravity.plist")
    expect_eq(tolua.type(g), "cc.ParticleSystem")
    expect_eq(g:getTotalParticles(), 40)
    expect_eq(g:getResourceFile(), dir .. "gravity.plist")
    expect_eq(cc.ParticleSystem:create(dir .. "type2.plist"), nil)
    expect_eq(cc.ParticleSystem:createWithTotalParticles(12):getTotalParticles(), 12)

    local fresh = cc.ParticleSystem:new()
    expect_eq(fresh:getParticleCount(), 0)
    expect_eq(fresh:initWithDictionary({maxParticles = 5, particleLifespan = 2}), true)
    expect_eq(fresh:getTotalParticles(), 5)
    expect_eq(fresh:getEmissionRate(), 2.5)
    expect_eq(fresh:initWithDictionary({maxParticles = 6}, ""), true)
    expect_eq(fresh:getTotalParticles(), 6)
    expect_eq(error_of(function() fresh:initWithDictionary("x") end),
              member("cc.ParticleSystem:initWithDictionary", 1, 1))

    -- Records come back as new tables every time.
    g:setGravity({x = 3, y = -4})
    local grav = g:getGravity()
    grav.x = 99
    expect_eq(g:getGravity().x, 3)
    local c = g:getStartColor()
    c.r = 0.125
    expect_eq(g:getStartColor().r == 0.125, false)
    expect_eq(g:setSpeed(7):setLife(2) == g, true)
    expect_eq(g:getSpeed() .. " " .. g:getLife(), "7 2")
    g:setEmitterMode(1)
    expect_eq(g:getEmitterMode(), 1)
    g:addParticles(-3)
    g:addParticles(1e300)
    expect_eq(g:getParticleCount() <= 40, true)
    expect_error(true, function() g:setTotalParticles(-1) end)
    expect_error(true, function() cc.ParticleSystem:createWithTotalParticles(2 ^ 40) end)
end)

case("QuadSystemsRefuseWhatTheyCannotDraw", function()
    local q = cc.ParticleSystemQuad:create()
    expect_eq(q:getTotalParticles(), 150)
    expect_eq(cc.ParticleSystemQuad:create({maxParticles = 7}):getTotalParticles(), 7)
    expect_eq(cc.ParticleSystemQuad:create(dir .. "radius.plist"):getEmitterMode(), 1)
    expect_eq(error_of(function() cc.ParticleSystemQuad:create(true) end),
              wrong_count("cc.ParticleSystemQuad:create", 1, 1))
    expect_eq(cc.ParticleSystemQuad:createWithTotalParticles(3):getTotalParticles(), 3)

    expect_eq(error_of(function() q:setTexture(nil) end),
              "cc.ParticleSystem:setTexture: a quad-drawn system needs a texture, not nil")
    -- nil passes null, which the system refuses, keeping what it draws with.
    local kept = q:getTexture()
    expect_eq(q:setDisplayFrame(nil), q)
    expect_eq(q:setTextureWithRect(nil, {x = 0, y = 0, width = 1, height = 1}), q)
    expect_true(q:getTexture() == kept)
    local t = cc.Director:getInstance():getTextureCache():addImage(dir .. "spot.png")
    q:setTexture(t)
    expect_eq(q:getTexture() == t, true)
    q:setTextureWithRect(t, {x = 0, y = 0, width = 4, height = 4})
    q:listenRendererRecreated(nil)
    -- A plain system takes nil: it draws nothing anyway.
    local plain = cc.ParticleSystem:createWithTotalParticles(2)
    plain:setTexture(t)
    plain:setTexture(nil)
    expect_eq(plain:getTexture(), nil)
end)

case("PresetsKeepTheirCountsAndRates", function()
    expect_eq(cc.ParticleRain:create():getTotalParticles(), 1000)
    local rain = cc.ParticleRain:createWithTotalParticles(10)
    expect_eq(rain:getTotalParticles() .. " " .. rain:getEmissionRate(), "10 20")
    expect_eq(tolua.type(rain), "cc.ParticleRain")
    local fire = cc.ParticleFire:new()
    expect_eq(fire:init(), true)
    expect_eq(fire:getTotalParticles(), 250)
    expect_eq(fire:initWithTotalParticles(30), true)
    expect_eq(fire:getTotalParticles(), 30)
    local snow = cc.ParticleSnow:new()
    expect_eq(snow:initWithTotalParticles(9), true)
    expect_eq(snow:getEmissionRate(), 10)
    expect_eq(cc.ParticleExplosion:create():getEmissionRate(), 7000)
    expect_eq(cc.ParticleFire:create():getTexture() == cc.ParticleSun:create():getTexture(), true)
end)

case("ParticleDataInitReleaseAndIndices", function()
    local d = cc.ParticleData:new()
    expect_eq(tolua.type(d), "cc.ParticleData")
    expect_eq(d:getMaxCount(), 0)
    expect_eq(error_of(function() d:copyParticle(0, 0) end),
              "cc.ParticleData:copyParticle: the arrays are not allocated (init first)")
    expect_eq(d:init(8), true)
    expect_eq(d:getMaxCount(), 8)
    expect_eq(d:copyParticle(0, 7) == d, true)
    expect_eq(error_of(function() d:copyParticle(8, 0) end),
              "cc.ParticleData:copyParticle: argument #1 is out of range (0 to 7)")
    expect_eq(error_of(function() d:copyParticle(0, -1) end),
              "cc.ParticleData:copyParticle: argument #2 is out of range (0 to 7)")
    expect_eq(d:init(4), true)
    d:release()
    d:release()
    expect_eq(d:getMaxCount(), 4)
    expect_error(true, function() d:init(-1) end)
    -- Collected with its arrays, released or not (ASan sees a leak here).
    local kept = cc.ParticleData:new()
    kept:init(16)
    kept = nil
    collectgarbage()
end)

case("BatchIndicesAndChildren", function()
    local b = cc.ParticleBatchNode:create(dir .. "spot.png")
    local b500 = cc.ParticleBatchNode:create(dir .. "spot.png", 500)
    expect_eq(b:getTexture() == b500:getTexture(), true)
    expect_eq(b:getTextureAtlas(), nil)
    expect_eq(cc.ParticleBatchNode:createWithTexture(nil):getTexture(), nil)
    expect_eq(error_of(function() cc.ParticleBatchNode:create(dir .. "spot.png", {}) end),
              "invalid arguments in function 'lua_cairn_ParticleBatchNode_create'")

    local a = cc.ParticleSystemQuad:createWithTotalParticles(10)
    local c = cc.ParticleSystemQuad:createWithTotalParticles(20)
    b:addChild(a)
    b:addChild(c, 1)
    expect_eq(a:getAtlasIndex() .. " " .. c:getAtlasIndex(), "0 10")
    expect_eq(a:getBatchNode() == b, true)
    expect_eq(a:setBatchNode(b) == a, true)
    expect_eq(error_of(function() a:setBatchNode(nil) end),
              "cc.ParticleSystem:setBatchNode: only the batch the system is a child of (nil outside one)")
    expect_eq(error_of(function() cc.ParticleSystemQuad:create():setBatchNode(b) end),
              "cc.ParticleSystem:setBatchNode: only the batch the system is a child of (nil outside one)")
    expect_eq(error_of(function() a:setAtlasIndex(500) end),
              "cc.ParticleSystem:setAtlasIndex: argument #1 is out of range (0 to 490)")
    expect_eq(error_of(function() a:setAtlasIndex(-1) end),
              "cc.ParticleSystem:setAtlasIndex: argument #1 is out of range (0 to 490)")
    local count = b:getChildrenCount()
    expect_eq(b:insertChild(nil, 0), b)
    expect_eq(b:getChildrenCount(), count, "nil is not adopted")
    expect_eq(error_of(function() b:insertChild(a, 31) end),
              "cc.ParticleBatchNode:insertChild: argument #2 is out of range (0 to 30)")
    expect_eq(error_of(function() b:removeChildAtIndex(2, true) end),
              "cc.ParticleBatchNode:removeChildAtIndex: argument #1 is out of range (0 to 1)")
    expect_eq(error_of(function() b:disableParticle(500) end),
              "cc.ParticleBatchNode:disableParticle: argument #1 is out of range (0 to 499)")
    b:disableParticle(3)
    b:removeChildAtIndex(0, true)
    expect_eq(c:getAtlasIndex(), 0)
    expect_eq(a:getBatchNode(), nil)
    b:removeAllChildrenWithCleanup(true)
    expect_eq(#b:getChildren(), 0)

    -- A batch made by new has no atlas: it refuses children and indices.
    local bare = cc.ParticleBatchNode:new()
    expect_eq(error_of(function() bare:insertChild(a, 0) end),
              "cc.ParticleBatchNode:insertChild: argument #2 is out of range (0 to -1)")
    bare:addChild(cc.ParticleSystemQuad:createWithTotalParticles(2))
    expect_eq(#bare:getChildren(), 0)
end)

case("SystemsOnStageAreListedDensely", function()
    local director = cc.Director:getInstance()
    expect_eq(#cc.ParticleSystem:getAllParticleSystems(), 0)
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    director:mainLoop(0)
    local systems = {}
    for i = 1, 3 do
        systems[i] = cc.ParticleSystemQuad:createWithTotalParticles(i)
        scene:addChild(systems[i])
    end
    systems[2]:removeFromParent()
    local all = cc.ParticleSystem:getAllParticleSystems()
    expect_eq(#all, 2)
    expect_eq(all[1] == systems[1] and all[2] == systems[3], true)
    scene:removeAllChildren()
    expect_eq(#cc.ParticleSystem:getAllParticleSystems(), 0)
end)

case("MotionStreakForms", function()
    local white = {r = 255, g = 255, b = 255}
    local s = cc.MotionStreak:create(0.5, 1, 16, white, nil)
    expect_eq(tolua.type(s), "cc.MotionStreak")
    expect_eq(s:getTexture(), nil)
    local p = cc.MotionStreak:create(0.5, 1, 16, white, dir .. "spot.png")
    expect_eq(p:getTexture() == cc.Director:getInstance():getTextureCache():addImage(dir .. "spot.png"), true)
    expect_eq(error_of(function() cc.MotionStreak:create(0.5, 1, 16, white) end),
              wrong_count("cc.MotionStreak:create", 4, 5))
    expect_eq(error_of(function() cc.MotionStreak:create(0.5, 1, 16, white, {}) end),
              wrong_count("cc.MotionStreak:create", 5, 5))
    expect_eq(error_of(function() s:initWithFade(1, 2) end), member("cc.MotionStreak:initWithFade", 2, 5))
    expect_eq(cc.MotionStreak:new():initWithFade(1, 1, 8, white, nil), true)

    expect_eq(s:setStroke(3):getStroke(), 3)
    s:setFastMode(true)
    s:setStartingPositionInitialized(true)
    expect_eq(tostring(s:isFastMode()) .. tostring(s:isStartingPositionInitialized()), "truetrue")
    s:setBlendFunc({src = 1, dst = 0})
    local blend = s:getBlendFunc()
    blend.src = 770
    expect_eq(s:getBlendFunc().src, 1)
    s:tintWithColor({r = 1, g = 2, b = 3})
    s:reset()
    s:setTexture(nil)
end)
