-- The family's rules on the navigation mesh classes.

case("NilForAnObjectParameterPassesNull", function()
    -- A mesh made by new has no data; null agents and obstacles change nothing.
    local mesh = cc.NavMesh:new()
    expect_eq(mesh:addNavMeshAgent(nil), mesh)
    expect_eq(mesh:removeNavMeshAgent(nil), mesh)
    expect_eq(mesh:addNavMeshObstacle(nil), mesh)
    expect_eq(mesh:removeNavMeshObstacle(nil), mesh)
    expect_eq(mesh:update(1 / 60), mesh)
end)

case("CountTextsAreTheTables", function()
    expect_eq(error_of(function() cc.NavMeshObstacle:create(1) end), static("cc.NavMeshObstacle:create", 1, 2))
    expect_eq(error_of(function() cc.NavMesh:new():addNavMeshAgent() end),
              member("cc.NavMesh:addNavMeshAgent", 0, 1))
end)

case("NewRunsNoInit", function()
    local obstacle = cc.NavMeshObstacle:new()
    expect_eq(obstacle:getRadius(), 0)
    expect_true(obstacle:initWith(2, 3))
    expect_eq(obstacle:getRadius() .. "," .. obstacle:getHeight(), "2,3")
end)
