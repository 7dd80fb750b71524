-- Geometry a queued draw points into, grown after the draw was queued: a
-- label's atlas (a label atlas given a longer string, a char-map or
-- bitmap-font label laid out again with one), beside the kinds that grow
-- what their draws read in other ways (draw nodes, particle systems, TTF
-- labels, sprite batches, progress timers). Each grows at two moments: in
-- the visit, from the enter handler of the custom node a rich text places
-- while it formats (visited after the target), and in the render, from the
-- draw handler of a GL node drawn before the target (a lower global order)
-- but queued after it. The queued draw still reads the arrays it was given;
-- the sanitizer build sees any read of one that went. Every case runs with
-- the JIT off and on. The test lends `fixtures`.

local director = cc.Director:getInstance()
local cache = director:getTextureCache()
local white = {r = 255, g = 255, b = 255}
local fonts = fixtures .. "fonts/"
local checker = fixtures .. "3d/checker.png"
local ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
-- Longer than any atlas the first strings gave.
local digits, letters = string.rep("0123456789", 12), string.rep("AB", 60)

local function frames(n)
    for _ = 1, n do director:mainLoop(1 / 60) end
end

local function relaid(label, text)
    return function()
        label:setString(text)
        label:getContentSize()
    end
end

-- Each kind: its name, and a maker answering the target and how it grows.
local kinds = {
    {"a label atlas", function()
        local label = cc.LabelAtlas:_create("01", fonts .. "charmap.png", 16, 16, 48)
        return label, function() label:setString(digits) end
    end},
    {"a char-map label", function()
        local label = cc.Label:createWithCharMap(fonts .. "charmap.png", 16, 16, 48)
        label:setString("01")
        return label, relaid(label, digits)
    end},
    {"a bitmap-font label", function()
        local label = cc.Label:createWithBMFont(fonts .. "text_lf.fnt", "AB")
        return label, relaid(label, letters)
    end},
    {"a TTF label", function()
        local label = cc.Label:createWithTTF("01", ttf, 12)
        return label, relaid(label, digits)
    end},
    {"a draw node", function()
        local node = cc.DrawNode:create()
        node:drawDot({x = 0, y = 0}, 2, {r = 1, g = 1, b = 1, a = 1})
        return node, function()
            for i = 1, 200 do node:drawDot({x = i, y = i}, 2, {r = 1, g = 0, b = 0, a = 1}) end
        end
    end},
    {"a particle system", function()
        local particles = cc.ParticleSystemQuad:createWithTotalParticles(4)
        particles:setTexture(cache:addImage(checker))
        particles:setDuration(-1)
        particles:setEmissionRate(100)
        particles:setLife(5)
        return particles, function() particles:setTotalParticles(400) end
    end},
    {"a sprite batch", function()
        local batch = cc.SpriteBatchNode:create(checker, 1)
        batch:addChild(cc.Sprite:createWithTexture(batch:getTexture()))
        return batch, function()
            for _ = 1, 50 do batch:addChild(cc.Sprite:createWithTexture(batch:getTexture())) end
            batch:reserveCapacity(500)
        end
    end},
    {"a progress timer", function()
        local timer = cc.ProgressTimer:create(cc.Sprite:create(checker))
        timer:setType(0)
        timer:setPercentage(5)
        return timer, function() timer:setPercentage(95) end
    end},
}

-- Each moment: where the growth runs, given the scene and the grower;
-- answers a function telling whether it ran.
local moments = {
    {"in the visit", function(scene, grow)
        local rich = ccui.RichText:create()
        rich:setPosition({x = 100, y = 100})
        scene:addChild(rich, 1)
        local ran = false
        local custom = cc.Node:create()
        custom:setContentSize({width = 8, height = 8})
        custom:registerScriptHandler(function(event)
            if event ~= "enter" or ran then return end
            ran = true
            grow()
        end)
        rich:pushBackElement(ccui.RichElementCustomNode:create(1, white, 255, custom))
        return function() return ran end
    end},
    {"in the render", function(scene, grow)
        local ran = false
        local gl = cc.GLNode:create()
        gl:setGlobalZOrder(-1)
        gl:registerScriptDrawHandler(function()
            if ran then return end
            ran = true
            grow()
        end)
        scene:addChild(gl, 1)
        return function() return ran end
    end},
}

local function growEach(mode)
    for _, moment in ipairs(moments) do
        for _, kind in ipairs(kinds) do
            local name = kind[1] .. " grown " .. moment[1] .. ", JIT " .. mode
            local scene = cc.Scene:create()
            if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
            local target, grow = kind[2]()
            expect_true(target ~= nil, name .. ": made")
            target:setPosition({x = 40, y = 40})
            scene:addChild(target)
            -- The scene runs and the first layout is done before the growth
            -- is armed.
            frames(2)
            local ran = moment[2](scene, grow)
            frames(1)
            expect_true(ran(), name .. ": the growth ran")
            frames(1)
        end
    end
end

case("WhatAQueuedDrawPointsIntoOutlivesItsGrowth", function()
    jit.off()
    growEach("off")
    jit.on()
    growEach("on")
end)
