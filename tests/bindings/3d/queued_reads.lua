-- What a queued draw reads, replaced from inside the frame's visit after the
-- node queued its draw: the enter handler of the custom node a rich text
-- places while it formats (visited after the target) replaces the target's
-- program state, program, texture, material or skin, whose last holder the
-- target was, or the arrays of a polygon or of particle quads. The render
-- still reads the old one; it lives until the frame is drawn and goes then
-- (the sanitizer build sees any read of what went). The test lends
-- `fixtures`.

local director = cc.Director:getInstance()
local cache = director:getTextureCache()
local white = {r = 255, g = 255, b = 255}

local function frames(n)
    for _ = 1, n do director:mainLoop(1 / 60) end
end

local function model(name) return fixtures .. "3d/" .. name end

local function builtIn(name) return cc.GLProgramCache:getInstance():getGLProgram(name) end

-- A program of the script's own, held by nothing but the states made of it.
local function ownProgram()
    return cc.GLProgram:createWithByteArrays(
        "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n" ..
        "varying vec4 v_color; varying vec2 v_texCoord;\n" ..
        "void main() { gl_Position = CC_PMatrix * a_position; v_color = a_color; v_texCoord = a_texCoord; }\n",
        "varying vec4 v_color; varying vec2 v_texCoord;\n" ..
        "void main() { gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord); }\n")
end

-- Gives `sprite` a texture it alone holds.
local function ownTexture(sprite, name)
    local texture = cache:addImage(model(name))
    texture:retain()
    cache:removeTexture(texture)
    sprite:setTexture(texture)
    texture:release()
end

local function alive(object) return object ~= nil and pcall(object.getReferenceCount, object) end

-- Each kind: what the target is, and how a handler replaces what it drew
-- with, answering the object let go of (nil when scripts cannot hold it).
local kinds = {
    {"a sprite's program state", function()
        local sprite = cc.Sprite:create(model("checker.png"))
        sprite:setGLProgramState(cc.GLProgramState:create(builtIn("ShaderPositionTextureColor_noMVP")))
        return sprite, function()
            local old = sprite:getGLProgramState()
            sprite:setGLProgramState(cc.GLProgramState:create(builtIn("ShaderPositionTextureColor_noMVP")))
            return old
        end
    end},
    {"a sprite's texture", function()
        local sprite = cc.Sprite:create(model("checker.png"))
        ownTexture(sprite, "sky_px.png")
        return sprite, function()
            local old = sprite:getTexture()
            sprite:setTexture(cache:addImage(model("checker.png")))
            return old
        end
    end},
    {"a batch node's program", function()
        local batch = cc.SpriteBatchNode:create(model("checker.png"))
        batch:addChild(cc.Sprite:createWithTexture(batch:getTexture()))
        batch:setGLProgramState(cc.GLProgramState:create(ownProgram()))
        return batch, function()
            local old = batch:getGLProgram()
            batch:setGLProgramState(cc.GLProgramState:create(builtIn("ShaderPositionTextureColor_noMVP")))
            return old
        end
    end},
    {"a model's material", function()
        local cube = cc.Sprite3D:create(model("cube.c3b"), model("checker.png"))
        return cube, function()
            local old = cube:getMaterial(0)
            cube:setMaterial(cc.Sprite3DMaterial:createBuiltInMaterial(0, false))
            return old
        end
    end},
    {"a mesh's program state, in a material of its own", function()
        local cube = cc.Sprite3D:create(model("cube.c3b"), model("checker.png"))
        return cube, function()
            local mesh = cube:getMesh()
            local old = mesh:getMaterial()
            mesh:setGLProgramState(cc.GLProgramState:create(builtIn("ShaderPositionTextureColor_noMVP")))
            return old
        end
    end},
    {"a polygon sprite's polygon", function()
        local sprite = cc.Sprite:create(model("checker.png"))
        sprite:setPolygonInfo(cc.AutoPolygon:generatePolygon(model("checker.png")))
        return sprite, function()
            sprite:setPolygonInfo(cc.AutoPolygon:generatePolygon(model("checker.png")))
        end
    end},
    {"a particle system's quads, grown", function()
        local particles = cc.ParticleSystemQuad:createWithTotalParticles(20)
        particles:setTexture(cache:addImage(model("checker.png")))
        particles:setDuration(-1)
        particles:setEmissionRate(100)
        particles:setLife(5)
        particles:setStartSize(4)
        particles:setEndSize(4)
        return particles, function()
            particles:setTotalParticles(200)
        end
    end},
    {"a skinned mesh's skin, whose palette the program state reads", function()
        local skinned = cc.Sprite3D:create(model("bones3.c3b"))
        return skinned, function()
            skinned:getMesh():setSkin(nil)
        end
    end},
}

case("WhatAQueuedDrawReadsLivesUntilTheFrameIsDrawn", function()
    for _, kind in ipairs(kinds) do
        local name = kind[1]
        local scene = cc.Scene:create()
        if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
        local target, replace = kind[2]()
        expect_true(target ~= nil, name .. ": made")
        target:setPosition({x = 240, y = 160})
        target:setScale(10)
        scene:addChild(target)
        local rich = ccui.RichText:create()
        rich:setPosition({x = 100, y = 100})
        scene:addChild(rich, 1)
        -- The scene runs and the pool is drained: the target is the last
        -- holder of what it draws with.
        frames(2)
        local ran, old, heldInVisit = false, nil, nil
        local custom = cc.Node:create()
        custom:setContentSize({width = 8, height = 8})
        custom:registerScriptHandler(function(event)
            if event ~= "enter" or ran then return end
            ran = true
            old = replace()
            heldInVisit = alive(old)
        end)
        rich:pushBackElement(ccui.RichElementCustomNode:create(1, white, 255, custom))
        frames(1)
        expect_true(ran, name .. ": the handler ran in the visit")
        if old ~= nil then
            expect_true(heldInVisit, name .. ": held while the command that reads it waits")
            expect_true(not alive(old), name .. ": gone once the frame is drawn")
        end
        frames(1)
    end
end)

-- The same replacements between frames, with nothing queued: the old
-- object goes at its last release.
case("BetweenFramesWhatIsReplacedGoesAtOnce", function()
    for _, kind in ipairs(kinds) do
        local name = kind[1]
        local target, replace = kind[2]()
        target:retain()
        drainPool()
        local old = replace()
        if old ~= nil then expect_true(not alive(old), name .. ": gone at once") end
        target:release()
    end
end)
