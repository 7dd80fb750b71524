-- Navigation meshes through the bindings: agents and obstacles and their
-- parameters, a loaded mesh that walks an agent and reports its move, and
-- the argument errors. (The terrain half is in sprite3d.lua.) Run by
-- cairn-app --test. A failure names the file and line of the check.
local check, expect_error = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local function near(a, b) return math.abs(a - b) < 1e-5 end

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
-- The navigation-mesh generator's open floor, 20 x 20 units from the origin.
local navFile = here .. "../../examples/demo/res/navmesh.bin"
local geomFile = here .. "../../examples/demo/res/navmesh.gset"

-- Agents: the parameter table's defaults and values, the pointer that has
-- no Lua form, the byte of the avoidance type.
local plain = cc.NavMeshAgent:create({})
check(tolua.type(plain) == "cc.NavMeshAgent", "an agent from an empty table")
check(near(plain:getRadius(), 0.6) and plain:getHeight() == 2 and plain:getMaxAcceleration() == 8
    and plain:getMaxSpeed() == 3.5 and plain:getSeparationWeight() == 2 and plain:getObstacleAvoidanceType() == 3,
    "an empty table gives the default parameters")
check(plain:getSyncFlag() == 3, "agents sync both ways")
check(plain:getName() == cc.NavMeshAgent:getNavMeshAgentComponentName(), "an agent carries the component name")
check(cc.NavMeshAgent:getNavMeshAgentComponentName() == "___NavMeshAgentComponent___", "the agent component name")
local wide = cc.NavMeshAgent:create({radius = 1, maxSpeed = 5, height = "tall"})
check(wide:getRadius() == 1 and wide:getMaxSpeed() == 5 and wide:getHeight() == 2, "numbers taken, others default")
check(wide:getUserData() == wide, "getUserData returns the agent")
check(wide:setObstacleAvoidanceType(259) == wide and wide:getObstacleAvoidanceType() == 3, "259 reaches the engine as 3")
check(wide:setSyncFlag(1) == wide and wide:getSyncFlag() == 1, "setSyncFlag")
check(wide:setRadius(0.5) == wide and wide:getRadius() == 0.5, "setRadius")
check(tolua.type(cc.NavMeshAgent:new()) == "cc.NavMeshAgent", "an agent by new")

-- Obstacles.
local post = cc.NavMeshObstacle:create(1.5, 2)
check(tolua.type(post) == "cc.NavMeshObstacle" and post:getRadius() == 1.5 and post:getHeight() == 2, "an obstacle")
check(post:getSyncFlag() == 3, "obstacles sync both ways")
check(cc.NavMeshObstacle:getNavMeshObstacleComponentName() == "___NavMeshObstacleComponent___",
    "the obstacle component name")
local made = cc.NavMeshObstacle:new()
check(made:initWith(0.5, 1) == true and made:getRadius() == 0.5 and made:getHeight() == 1, "initWith")

-- Meshes: files that do not load give nil; a mesh made by new moves nothing.
check(cc.NavMesh:create(here .. "nosuch.bin", geomFile) == nil, "an unloadable mesh gives nil")
check(cc.NavMesh:create(navFile, here .. "nosuch.gset") == nil, "a missing geometry file gives nil")
local empty = cc.NavMesh:new()
check(empty:addNavMeshAgent(plain) == empty and empty:update(0.1) == empty and empty:removeNavMeshAgent(plain) == empty,
    "an empty mesh takes and steps agents")
local mesh = cc.NavMesh:create(navFile, geomFile)
check(tolua.type(mesh) == "cc.NavMesh", "the generator's mesh loads")
check(mesh:isDebugDrawEnabled() == false and mesh:setDebugDrawEnable(true) == mesh and mesh:isDebugDrawEnabled(),
    "debug drawing switches")
check(mesh:debugDraw(nil) == mesh, "a null renderer draws nothing")

-- An agent on the mesh walks its node and reports each step to its handler:
-- the agent and the time since the order. The order itself is carried out
-- in the first step, after that step's report, so the time starts again
-- once: 60 steps report 59 of them.
local walker = cc.Node:create()
walker:setPosition3D({x = 2, y = 0, z = 2})
local agent = cc.NavMeshAgent:create({radius = 0.5, maxSpeed = 4})
walker:addComponent(agent)
mesh:addNavMeshAgent(agent)
local calls, lastTime, whom = 0, -1, nil
local rising = true
check(agent:move({x = 15, y = 0, z = 15}, function(a, t)
    calls = calls + 1
    whom = a
    rising = rising and t >= lastTime
    lastTime = t
end) == agent, "move with a handler returns the agent")
for _ = 1, 60 do mesh:update(1 / 30) end
local p = walker:getPosition3D()
check(calls > 0 and whom == agent and rising, "the handler hears the agent and a growing time")
check(calls == 60 and near(lastTime, 59 / 30), "the time adds up the steps")
check(p.x > 5 and p.z > 5, "the node walks toward the destination")
local v = agent:getVelocity()
check(type(v.x) == "number" and type(v.z) == "number", "the velocity is a table")
check(agent:isOnOffMeshLink() == false, "no link on an open floor")
local link = agent:getCurrentOffMeshLinkData()
check(link.startPosition.x == 0 and link.endPosition.z == 0, "off a link the link data is empty")

-- A later move replaces the callback: the first handler hears no more.
local before = calls
check(agent:move({x = 3, y = 0, z = 3}) == agent, "move without a handler returns the agent")
for _ = 1, 5 do mesh:update(1 / 30) end
check(calls == before, "the replaced handler is not called")
check(agent:move({x = 3, y = 0, z = 3}, nil) == agent, "a nil handler is no handler")
local relayed = 0
agent:move({x = 5, y = 0, z = 5}, function(a)
    a:move({x = 6, y = 0, z = 6}, function() relayed = relayed + 1 end)
end)
for _ = 1, 3 do mesh:update(1 / 30) end
check(relayed == 2, "a handler may give the next order, whose handler takes over")

-- An obstacle on the mesh, and the agent and obstacle taken off again.
local pillar = cc.Node:create()
pillar:setPosition3D({x = 10, y = 0, z = 10})
pillar:addComponent(post)
check(mesh:addNavMeshObstacle(post) == mesh, "addNavMeshObstacle")
for _ = 1, 3 do mesh:update(1 / 30) end
check(mesh:removeNavMeshObstacle(post) == mesh and mesh:removeNavMeshAgent(agent) == mesh, "taken off the mesh")
mesh:update(1 / 30)

-- A scene holds one mesh and steps it; nil takes it off again.
local stage = cc.Scene:create()
check(stage:getNavMesh() == nil, "a new scene has no mesh")
check(stage:setNavMesh(mesh) == stage and stage:getNavMesh() == mesh, "the scene's mesh")
check(stage:setNavMeshDebugCamera(cc.Camera:create()) == stage and stage:setNavMeshDebugCamera(nil) == stage,
    "the debug view's camera, and none")
check(stage:setNavMesh(nil) == stage and stage:getNavMesh() == nil, "setNavMesh(nil) clears")
check(stage:getPhysics3DWorld() == nil, "a scene made without physics has no 3D world")
check(stage:setPhysics3DDebugCamera(cc.Camera:create()) == nil and stage:setPhysics3DDebugCamera(nil) == nil,
    "the 3D physics debug camera gives no result")

-- The texts scripts get for wrong calls.
local errors = {
    {"cc.NavMeshObstacle:create has wrong number of arguments: 1, was expecting 2\n ",
        function() cc.NavMeshObstacle:create(1) end},
    {"cc.NavMesh:create has wrong number of arguments: 1, was expecting 2\n ", function() cc.NavMesh:create(navFile) end},
    {"cc.NavMeshAgent:create has wrong number of arguments: 0, was expecting 1\n ",
        function() cc.NavMeshAgent:create() end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMeshAgent_create'", function() cc.NavMeshAgent:create(5) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMeshAgent_setUserData'", function() agent:setUserData(agent) end},
    {"cc.NavMeshAgent:setRadius has wrong number of arguments: 0, was expecting 1 \n", function() agent:setRadius() end},
    {"cc.NavMeshAgent:move has wrong number of arguments: 0, was expecting 1 \n", function() agent:move() end},
    {"cc.NavMeshAgent:move has wrong number of arguments: 3, was expecting 1 \n",
        function() agent:move({x = 1, y = 0, z = 1}, print, 1) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMeshAgent_move'", function() agent:move(5) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMeshAgent_move'",
        function() agent:move({x = 1, y = 0, z = 1}, 5) end},
    {"invalid 'cobj' in function 'lua_cairn_navmesh_NavMeshAgent_move'",
        function() cc.NavMeshAgent.move(nil, {x = 1, y = 0, z = 1}) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMesh_addNavMeshAgent'", function() mesh:addNavMeshAgent(post) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMesh_debugDraw'", function() mesh:debugDraw(agent) end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMesh_debugDraw'",
        function() mesh:debugDraw(cc.Director:getInstance():getRenderer()) end},
    {"cc.NavMesh:debugDraw has wrong number of arguments: 0, was expecting 1 \n", function() mesh:debugDraw() end},
    {"invalid arguments in function 'lua_cairn_navmesh_NavMeshObstacle_initWith'", function() post:initWith("a", 1) end},
    {"cc.Scene:setNavMesh has wrong number of arguments: 0, was expecting 1 \n", function() stage:setNavMesh() end},
    {"invalid arguments in function 'lua_cairn_Scene_setNavMesh'", function() stage:setNavMesh(agent) end},
    {"invalid arguments in function 'lua_cairn_Scene_setNavMeshDebugCamera'", function() stage:setNavMeshDebugCamera(mesh) end},
    {"cc.Scene:getNavMesh has wrong number of arguments: 1, was expecting 0 \n", function() stage:getNavMesh(1) end},
    {"cc.Scene:getPhysics3DWorld has wrong number of arguments: 1, was expecting 0 \n",
        function() stage:getPhysics3DWorld(1) end},
    {"cc.Scene:setPhysics3DDebugCamera has wrong number of arguments: 2, was expecting 1 \n",
        function() stage:setPhysics3DDebugCamera(nil, nil) end},
}
for _, e in ipairs(errors) do expect_error(e[1], e[2]) end
