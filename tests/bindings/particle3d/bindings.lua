-- The 3D particle classes through the bindings: a particle script loaded and
-- run, the state of a plain system, the argument errors and the functions
-- found through the bases. The test lends `fixtures`, the fixture folder.

local scripts = fixtures .. "particle3d/effects/scripts/"

-- A script's system runs and emits.
case("ScriptSystemRunsAndEmits", function()
    local system = cc.PUParticleSystem3D:create(scripts .. "nested.pu")
    expect_true(system ~= nil and tolua.type(system) == "cc.PUParticleSystem3D", "create(path)")
    system:startParticleSystem()
    expect_true(system:getState() == 1, "running")
    local technique = system:getChildByName("outer")
    expect_true(tolua.type(technique) == "cc.PUParticleSystem3D", "a technique is a particle system")
    for _ = 1, 10 do technique:forceUpdate(1 / 30) end
    expect_true(technique:getAliveParticleCount() > 0, "particles after some frames")
    expect_true(technique:getParentParticleSystem() == system, "the technique's parent")
    expect_true(system:getParentParticleSystem() == nil, "no parent above the system")
    expect_true(tolua.type(technique:clone()) == "cc.PUParticleSystem3D", "clone")
    expect_true(cc.PUParticleSystem3D:create(scripts .. "nested.pu", scripts .. "../materials") ~= nil, "create(path, materials)")
    expect_true(cc.PUParticleSystem3D:create(scripts .. "no_such.pu") == nil, "a missing script gives nil")
    expect_true(tolua.type(cc.PUParticleSystem3D:create()) == "cc.PUParticleSystem3D", "create()")
end)

-- The state of a plain system through start, pause, resume and stop.
case("PlainSystemStates", function()
    local plain = cc.ParticleSystem3D:new()
    local states = {plain:getState()}
    plain:startParticleSystem()
    states[#states + 1] = plain:getState()
    plain:pauseParticleSystem()
    states[#states + 1] = plain:getState()
    plain:resumeParticleSystem()
    states[#states + 1] = plain:getState()
    plain:stopParticleSystem()
    states[#states + 1] = plain:getState()
    expect_true(table.concat(states, " ") == "0 1 2 1 0", "states " .. table.concat(states, " "))
    expect_true(plain:setParticleQuota(12) == plain and plain:getParticleQuota() == 12, "quota")
    expect_true(plain:setKeepLocal(true) == plain and plain:isKeepLocal() == true, "keep local")
    expect_true(plain:setEnabled(false) == plain and plain:isEnabled() == false, "enabled")
    local blend = plain:getBlendFunc()
    plain:setBlendFunc({src = 1, dst = 1})
    expect_true(plain:getBlendFunc().src == 1 and plain:getBlendFunc().dst == 1 and blend.src ~= nil, "blend func")
end)

-- Argument errors keep the family's texts.
case("ArgumentErrors", function()
    local plain = cc.ParticleSystem3D:new()
    expect_error_with("cc.PUParticleSystem3D:create has wrong number of arguments: 3, was expecting 2", function()
        cc.PUParticleSystem3D:create("a", "b", "c")
    end)
    local ok, err = pcall(function() cc.PUParticleSystem3D:create("a", "b", "c") end)
    expect_true(not ok and not tostring(err):find("\n", 1, true), "create's text has no line end")
    local pu = cc.PUParticleSystem3D:new()
    expect_error_with("invalid arguments in function 'lua_cairn_extension_PUParticleSystem3D_makeParticleLocal'", function()
        pu:makeParticleLocal({})
    end)
    expect_error_with("cc.PUParticleSystem3D:makeParticleLocal has wrong number of arguments: 2, was expecting 1 \n",
        function() pu:makeParticleLocal(1, 2) end)
    expect_error_with("invalid arguments in function 'lua_cairn_extension_ParticleSystem3D_setRender'", function()
        plain:setRender(cc.Node:create())
    end)
    expect_error_with("cc.ParticleSystem3D:ParticleSystem3D has wrong number of arguments: 1, was expecting 0 \n",
        function() cc.ParticleSystem3D:new(1) end)
end)

-- Null parts are refused by the engine and the script gets self.
case("NullPartsDerivedValuesAndBases", function()
    local plain = cc.ParticleSystem3D:new()
    local pu = cc.PUParticleSystem3D:new()
    expect_true(pu:copyAttributesTo(nil) == pu, "copyAttributesTo(nil)")
    expect_true(pu:forceEmission(nil, 3) == pu, "forceEmission(nil, n)")
    expect_true(plain:setRender(nil) == plain, "setRender(nil)")
    expect_true(plain:setEmitter(nil) == plain, "setEmitter(nil)")
    expect_true(plain:addAffector(nil) == plain and pu:addEmitter(nil) == pu, "nil parts added")
    expect_true(plain:removeAffector(5) == plain and plain:removeAffector(-1) == plain, "bad affector index")
    expect_true(pu:addListener(nil) == pu and pu:removeListener(nil) == pu, "nil listener")

    -- rotationOffset turns a copy: the script's table stays.
    local v = {x = 1, y = 2, z = 3}
    expect_true(pu:rotationOffset(v) == pu and v.x == 1 and v.y == 2 and v.z == 3, "rotationOffset leaves its table")
    local dp = pu:getDerivedPosition()
    expect_true(dp.x == 0 and dp.y == 0 and dp.z == 0, "derived position")
    expect_true(pu:getDerivedScale().x == 1, "derived scale")
    pu:setMaterialName("fx")
    expect_true(pu:getMaterialName() == "fx", "material name")
    pu:setEmittedEmitterQuota(4)
    pu:setEmittedSystemQuota(5)
    expect_true(pu:getEmittedEmitterQuota() == 4 and pu:getEmittedSystemQuota() == 5, "emitted quotas")
    pu:setDefaultWidth(0.1)
    expect_true(pu:getDefaultWidth() ~= 0.1 and math.abs(pu:getDefaultWidth() - 0.1) < 1e-7, "width narrowed to a float")

    -- Functions of the bases are found.
    expect_true(pu.startParticleSystem ~= nil and pu.getParticleQuota ~= nil and pu.addChild ~= nil, "inherited functions")
    expect_true(pu:getState() == 0 and pu:setPosition3D({x = 1, y = 0, z = 0}) == pu, "base functions work")
    -- The pool has no Lua class: the script gets nil, and the count is checked.
    expect_true(pu:getParticlePool() == nil, "the pool")
    expect_error_with("cc.ParticleSystem3D:getParticlePool has wrong number of arguments: 1, was expecting 0 \n", function()
        pu:getParticlePool(1)
    end)
end)

-- A render handed by a script from one system to another, and a technique
-- taken out of its system, outlive the system they point at.
case("PartsOutliveTheSystemTheyPointAt", function()
    local director = cc.Director:getInstance()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    local beam = cc.PUParticleSystem3D:create(scripts .. "picture_beam.pu")
    s:addChild(beam)
    beam:startParticleSystem()
    local technique = beam:getChildByName("t")
    expect_true(technique ~= nil, "the beam's technique")
    if not technique then return end
    cc.PUParticleSystem3D:create():setRender(technique:getRender())
    frames(3)

    local nested = cc.PUParticleSystem3D:create(scripts .. "nested.pu")
    nested:startParticleSystem()
    local outer = nested:getChildByName("outer")
    outer:retain()
    outer:removeFromParent()
    nested = nil
    frames()
    expect_eq(outer:getParentParticleSystem(), nil)
    for _ = 1, 3 do outer:forceUpdate(1 / 30) end
    outer:release()
end)

-- A ribbon render's trail nodes sit under a node of the system's tree that
-- a script can empty; the render keeps drawing.
case("RibbonKeepsItsTrailNodes", function()
    local director = cc.Director:getInstance()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    local ribbon = cc.PUParticleSystem3D:create(scripts .. "picture_ribbon.pu")
    s:addChild(ribbon)
    ribbon:startParticleSystem()
    -- Two particles a second: a second of frames gives the trails nodes to follow.
    frames(75)
    local emptied = 0
    for _, child in ipairs(ribbon:getChildren()) do
        if tolua.type(child) ~= "cc.PUParticleSystem3D" then
            emptied = emptied + child:getChildrenCount()
            child:removeAllChildren()
        end
    end
    expect_true(emptied > 0, "the render made its trail nodes")
    frames(10)
    ribbon:stopParticleSystem()
    frames(1)
end)

-- The renderers draw with textures the cache handed out; a script that
-- empties the cache leaves them drawing what they have.
case("RenderersOutliveTheTextureCacheEmptied", function()
    local director = cc.Director:getInstance()
    local scene = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
    for _, name in ipairs({"picture_billboards.pu", "picture_ribbon.pu"}) do
        local system = cc.PUParticleSystem3D:create(scripts .. name)
        expect_true(system ~= nil, name)
        scene:addChild(system)
        system:startParticleSystem()
        frames(10)
        expect_true(director:getTextureCache():getCachedTextureInfo():find("textures/") ~= nil, name .. " loads its texture")
        director:getTextureCache():removeAllTextures()
        collectgarbage()
        frames(10)
        director:getTextureCache():removeAllTextures()
        frames(2)
        system:removeFromParent()
    end
end)
