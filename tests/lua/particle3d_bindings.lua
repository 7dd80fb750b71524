-- The 3D particle classes through the bindings: a particle script loaded and
-- run, the state of a plain system, the argument errors and the functions
-- found through the bases. Run by cairn-app --test.
local check, expect_error = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*)/lua/[^/]*$")
local scripts = here .. "/fixtures/particle3d/effects/scripts/"

-- A script's system runs and emits.
local system = cc.PUParticleSystem3D:create(scripts .. "nested.pu")
check(system ~= nil and tolua.type(system) == "cc.PUParticleSystem3D", "create(path)")
system:startParticleSystem()
check(system:getState() == 1, "running")
local technique = system:getChildByName("outer")
check(tolua.type(technique) == "cc.PUParticleSystem3D", "a technique is a particle system")
for _ = 1, 10 do technique:forceUpdate(1 / 30) end
check(technique:getAliveParticleCount() > 0, "particles after some frames")
check(technique:getParentParticleSystem() == system, "the technique's parent")
check(system:getParentParticleSystem() == nil, "no parent above the system")
check(tolua.type(technique:clone()) == "cc.PUParticleSystem3D", "clone")
check(cc.PUParticleSystem3D:create(scripts .. "nested.pu", scripts .. "../materials") ~= nil, "create(path, materials)")
check(cc.PUParticleSystem3D:create(scripts .. "no_such.pu") == nil, "a missing script gives nil")
check(tolua.type(cc.PUParticleSystem3D:create()) == "cc.PUParticleSystem3D", "create()")

-- The state of a plain system through start, pause, resume and stop.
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
check(table.concat(states, " ") == "0 1 2 1 0", "states " .. table.concat(states, " "))
check(plain:setParticleQuota(12) == plain and plain:getParticleQuota() == 12, "quota")
check(plain:setKeepLocal(true) == plain and plain:isKeepLocal() == true, "keep local")
check(plain:setEnabled(false) == plain and plain:isEnabled() == false, "enabled")
local blend = plain:getBlendFunc()
plain:setBlendFunc({src = 1, dst = 1})
check(plain:getBlendFunc().src == 1 and plain:getBlendFunc().dst == 1 and blend.src ~= nil, "blend func")

-- Argument errors keep the family's texts.
expect_error("cc.PUParticleSystem3D:create has wrong number of arguments: 3, was expecting 2", function()
    cc.PUParticleSystem3D:create("a", "b", "c")
end)
local ok, err = pcall(function() cc.PUParticleSystem3D:create("a", "b", "c") end)
check(not ok and not tostring(err):find("\n", 1, true), "create's text has no line end")
local pu = cc.PUParticleSystem3D:new()
expect_error("invalid arguments in function 'lua_cairn_extension_PUParticleSystem3D_makeParticleLocal'", function()
    pu:makeParticleLocal({})
end)
expect_error("cc.PUParticleSystem3D:makeParticleLocal has wrong number of arguments: 2, was expecting 1 \n",
    function() pu:makeParticleLocal(1, 2) end)
expect_error("invalid arguments in function 'lua_cairn_extension_ParticleSystem3D_setRender'", function()
    plain:setRender(cc.Node:create())
end)
expect_error("cc.ParticleSystem3D:ParticleSystem3D has wrong number of arguments: 1, was expecting 0 \n",
    function() cc.ParticleSystem3D:new(1) end)

-- Null parts are refused by the engine and the script gets self.
check(pu:copyAttributesTo(nil) == pu, "copyAttributesTo(nil)")
check(pu:forceEmission(nil, 3) == pu, "forceEmission(nil, n)")
check(plain:setRender(nil) == plain, "setRender(nil)")
check(plain:setEmitter(nil) == plain, "setEmitter(nil)")
check(plain:addAffector(nil) == plain and pu:addEmitter(nil) == pu, "nil parts added")
check(plain:removeAffector(5) == plain and plain:removeAffector(-1) == plain, "bad affector index")
check(pu:addListener(nil) == pu and pu:removeListener(nil) == pu, "nil listener")

-- rotationOffset turns a copy: the script's table stays.
local v = {x = 1, y = 2, z = 3}
check(pu:rotationOffset(v) == pu and v.x == 1 and v.y == 2 and v.z == 3, "rotationOffset leaves its table")
local dp = pu:getDerivedPosition()
check(dp.x == 0 and dp.y == 0 and dp.z == 0, "derived position")
check(pu:getDerivedScale().x == 1, "derived scale")
pu:setMaterialName("fx")
check(pu:getMaterialName() == "fx", "material name")
pu:setEmittedEmitterQuota(4)
pu:setEmittedSystemQuota(5)
check(pu:getEmittedEmitterQuota() == 4 and pu:getEmittedSystemQuota() == 5, "emitted quotas")
pu:setDefaultWidth(0.1)
check(pu:getDefaultWidth() ~= 0.1 and math.abs(pu:getDefaultWidth() - 0.1) < 1e-7, "width narrowed to a float")

-- Functions of the bases are found.
check(pu.startParticleSystem ~= nil and pu.getParticleQuota ~= nil and pu.addChild ~= nil, "inherited functions")
check(pu:getState() == 0 and pu:setPosition3D({x = 1, y = 0, z = 0}) == pu, "base functions work")
-- The pool has no Lua class: the script gets nil, and the count is checked.
check(pu:getParticlePool() == nil, "the pool")
expect_error("cc.ParticleSystem3D:getParticlePool has wrong number of arguments: 1, was expecting 0 \n", function()
    pu:getParticlePool(1)
end)
