-- Navigation meshes through the bindings: agents and obstacles and their
-- parameters, a loaded mesh that walks an agent and reports its move, and
-- the argument errors. The test lends `demo`, the demo bundle.

-- The navigation-mesh generator's open floor, 20 x 20 units from the origin.
local navFile = demo .. "res/navmesh.bin"
local geomFile = demo .. "res/navmesh.gset"
local missing = demo .. "res/"

-- Agents: the parameter table's defaults and values, the pointer that has
-- no Lua form, the byte of the avoidance type.
case("AgentParameters", function()
    local plain = cc.NavMeshAgent:create({})
    expect_true(tolua.type(plain) == "cc.NavMeshAgent", "an agent from an empty table")
    expect_true(near(plain:getRadius(), 0.6, 1e-5) and plain:getHeight() == 2 and plain:getMaxAcceleration() == 8
        and plain:getMaxSpeed() == 3.5 and plain:getSeparationWeight() == 2 and plain:getObstacleAvoidanceType() == 3,
        "an empty table gives the default parameters")
    expect_true(plain:getSyncFlag() == 3, "agents sync both ways")
    expect_true(plain:getName() == cc.NavMeshAgent:getNavMeshAgentComponentName(), "an agent carries the component name")
    expect_true(cc.NavMeshAgent:getNavMeshAgentComponentName() == "___NavMeshAgentComponent___", "the agent component name")
    local wide = cc.NavMeshAgent:create({radius = 1, maxSpeed = 5, height = "tall"})
    expect_true(wide:getRadius() == 1 and wide:getMaxSpeed() == 5 and wide:getHeight() == 2, "numbers taken, others default")
    expect_true(wide:getUserData() == wide, "getUserData returns the agent")
    expect_true(wide:setObstacleAvoidanceType(259) == wide and wide:getObstacleAvoidanceType() == 3, "259 reaches the engine as 3")
    expect_true(wide:setSyncFlag(1) == wide and wide:getSyncFlag() == 1, "setSyncFlag")
    expect_true(wide:setRadius(0.5) == wide and wide:getRadius() == 0.5, "setRadius")
    expect_true(tolua.type(cc.NavMeshAgent:new()) == "cc.NavMeshAgent", "an agent by new")
end)

-- Obstacles.
case("Obstacles", function()
    local post = cc.NavMeshObstacle:create(1.5, 2)
    expect_true(tolua.type(post) == "cc.NavMeshObstacle" and post:getRadius() == 1.5 and post:getHeight() == 2, "an obstacle")
    expect_true(post:getSyncFlag() == 3, "obstacles sync both ways")
    expect_true(cc.NavMeshObstacle:getNavMeshObstacleComponentName() == "___NavMeshObstacleComponent___",
        "the obstacle component name")
    local made = cc.NavMeshObstacle:new()
    expect_true(made:initWith(0.5, 1) == true and made:getRadius() == 0.5 and made:getHeight() == 1, "initWith")
end)

-- Meshes: files that do not load give nil; a mesh made by new moves nothing.
case("MeshesWalkAnAgentAndTakeObstacles", function()
    local plain = cc.NavMeshAgent:create({})
    local post = cc.NavMeshObstacle:create(1.5, 2)
    expect_true(cc.NavMesh:create(missing .. "nosuch.bin", geomFile) == nil, "an unloadable mesh gives nil")
    expect_true(cc.NavMesh:create(navFile, missing .. "nosuch.gset") == nil, "a missing geometry file gives nil")
    local empty = cc.NavMesh:new()
    expect_true(empty:addNavMeshAgent(plain) == empty and empty:update(0.1) == empty and empty:removeNavMeshAgent(plain) == empty,
        "an empty mesh takes and steps agents")
    local mesh = cc.NavMesh:create(navFile, geomFile)
    expect_true(tolua.type(mesh) == "cc.NavMesh", "the generator's mesh loads")
    expect_true(mesh:isDebugDrawEnabled() == false and mesh:setDebugDrawEnable(true) == mesh and mesh:isDebugDrawEnabled(),
        "debug drawing switches")
    expect_true(mesh:debugDraw(nil) == mesh, "a null renderer draws nothing")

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
    expect_true(agent:move({x = 15, y = 0, z = 15}, function(a, t)
        calls = calls + 1
        whom = a
        rising = rising and t >= lastTime
        lastTime = t
    end) == agent, "move with a handler returns the agent")
    for _ = 1, 60 do mesh:update(1 / 30) end
    local p = walker:getPosition3D()
    expect_true(calls > 0 and whom == agent and rising, "the handler hears the agent and a growing time")
    expect_true(calls == 60 and near(lastTime, 59 / 30, 1e-5), "the time adds up the steps")
    expect_true(p.x > 5 and p.z > 5, "the node walks toward the destination")
    local v = agent:getVelocity()
    expect_true(type(v.x) == "number" and type(v.z) == "number", "the velocity is a table")
    expect_true(agent:isOnOffMeshLink() == false, "no link on an open floor")
    local link = agent:getCurrentOffMeshLinkData()
    expect_true(link.startPosition.x == 0 and link.endPosition.z == 0, "off a link the link data is empty")

    -- A later move replaces the callback: the first handler hears no more.
    local before = calls
    expect_true(agent:move({x = 3, y = 0, z = 3}) == agent, "move without a handler returns the agent")
    for _ = 1, 5 do mesh:update(1 / 30) end
    expect_true(calls == before, "the replaced handler is not called")
    expect_true(agent:move({x = 3, y = 0, z = 3}, nil) == agent, "a nil handler is no handler")
    local relayed = 0
    agent:move({x = 5, y = 0, z = 5}, function(a)
        a:move({x = 6, y = 0, z = 6}, function() relayed = relayed + 1 end)
    end)
    for _ = 1, 3 do mesh:update(1 / 30) end
    expect_true(relayed == 2, "a handler may give the next order, whose handler takes over")

    -- An obstacle on the mesh, and the agent and obstacle taken off again.
    local pillar = cc.Node:create()
    pillar:setPosition3D({x = 10, y = 0, z = 10})
    pillar:addComponent(post)
    expect_true(mesh:addNavMeshObstacle(post) == mesh, "addNavMeshObstacle")
    for _ = 1, 3 do mesh:update(1 / 30) end
    expect_true(mesh:removeNavMeshObstacle(post) == mesh and mesh:removeNavMeshAgent(agent) == mesh, "taken off the mesh")
    mesh:update(1 / 30)
end)

-- A scene holds one mesh and steps it; nil takes it off again.
case("SceneHoldsOneMesh", function()
    local mesh = cc.NavMesh:create(navFile, geomFile)
    local stage = cc.Scene:create()
    expect_true(stage:getNavMesh() == nil, "a new scene has no mesh")
    expect_true(stage:setNavMesh(mesh) == stage and stage:getNavMesh() == mesh, "the scene's mesh")
    expect_true(stage:setNavMeshDebugCamera(cc.Camera:create()) == stage and stage:setNavMeshDebugCamera(nil) == stage,
        "the debug view's camera, and none")
    expect_true(stage:setNavMesh(nil) == stage and stage:getNavMesh() == nil, "setNavMesh(nil) clears")
    expect_true(stage:getPhysics3DWorld() == nil, "a scene made without physics has no 3D world")
    expect_true(stage:setPhysics3DDebugCamera(cc.Camera:create()) == nil and stage:setPhysics3DDebugCamera(nil) == nil,
        "the 3D physics debug camera gives no result")
end)

-- The texts scripts get for wrong calls.
case("ErrorTexts", function()
    local post = cc.NavMeshObstacle:create(1.5, 2)
    local mesh = cc.NavMesh:create(navFile, geomFile)
    local agent = cc.NavMeshAgent:create({radius = 0.5, maxSpeed = 4})
    local stage = cc.Scene:create()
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
    for _, e in ipairs(errors) do expect_error_with(e[1], e[2]) end
end)
