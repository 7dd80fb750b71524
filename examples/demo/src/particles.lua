-- The demo's particles: a swirl of sparks read from res/sparks.plist (made
-- by res/make_particles.py; its image is embedded in the list) and a small
-- fire preset. Both are stepped ahead with fixed steps, so the first frames
-- already show grown effects, the same on every run.
local M = {}

local function warm(system, seconds)
    for _ = 1, math.floor(seconds * 30) do
        system:update(1 / 30)
    end
end

function M.add(parent, W)
    local sparks = cc.ParticleSystemQuad:create("res/sparks.plist")
    if sparks then
        sparks:setPosition(48, 330)
        warm(sparks, 2)
        parent:addChild(sparks)
    end

    local fire = cc.ParticleFire:createWithTotalParticles(60)
    fire:setPosition(W - 40, 170)
    fire:setPosVar({x = 10, y = 4})
    fire:setStartSize(22)
    fire:setStartSizeVar(6)
    fire:setSpeed(40)
    fire:setSpeedVar(10)
    warm(fire, 3)
    parent:addChild(fire)
end

return M
