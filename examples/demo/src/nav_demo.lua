-- The 3D corner's navigation: an agent walks to and fro across the corner's
-- ground, round the totem, over the navigation-mesh generator's open floor
-- (res/navmesh.bin and res/navmesh.gset, written by res/make_navmesh.py).
-- The totem blocks the straight way as an obstacle cut into the mesh.
--
-- The mesh is flat, 20 x 20 units from its origin, and agents walk in world
-- space, so the agent and the obstacle belong to nodes outside the scene,
-- in the mesh's own units; what the corner shows is a disc that follows the
-- agent, mapped onto the corner's ground (the whole floor onto 8 x 8 corner
-- units, riding the terrain's height). The mesh is stepped from the disc's
-- update with the frame's dt, and ahead with fixed steps before the first
-- frame, so the first frames show the agent halfway round, the same on
-- every run.
--
--   require("nav_demo").add(corner)    -- corner: the src/corner3d.lua module

local M = {}

local SCALE = 0.4       -- corner units per mesh unit
local CENTRE = 10       -- the mesh coordinate on the corner's origin
local LIFT = 0.75       -- the disc's centre above the ground (its radius)
local AHEAD_STEPS = 110 -- fixed steps of 1/60 s before the first frame
local ARRIVED = 0.5     -- mesh units from the goal that count as there

local function toMesh(v) return v / SCALE + CENTRE end
local function toCorner(v) return (v - CENTRE) * SCALE end

function M.add(corner)
    local mesh = cc.NavMesh:create("res/navmesh.bin", "res/navmesh.gset")
    if not mesh or not corner.root then return nil end

    -- The obstacle stands where the totem stands, as wide as its head.
    local totem = corner.totem and corner.totem:getPosition3D() or {x = -1.2, y = 0, z = 1.4}
    local post = cc.Node:create()
    post:setPosition3D({x = toMesh(totem.x), y = 0, z = toMesh(totem.z)})
    local obstacle = cc.NavMeshObstacle:create(1.5 / SCALE, 4)
    post:addComponent(obstacle)
    mesh:addNavMeshObstacle(obstacle)

    -- The two ends of the walk, on either side of the totem.
    local ends = {{x = toMesh(totem.x - 2.2), y = 0, z = toMesh(totem.z)},
                  {x = toMesh(totem.x + 2.4), y = 0, z = toMesh(totem.z)}}
    local walker = cc.Node:create()
    walker:setPosition3D(ends[1])
    local agent = cc.NavMeshAgent:create({radius = 0.6, maxSpeed = 3, maxAcceleration = 10})
    agent:setAutoOrientation(false)
    walker:addComponent(agent)
    mesh:addNavMeshAgent(agent)

    -- The mesh and the two nodes live as long as the disc.
    mesh:retain()
    post:retain()
    walker:retain()

    local disc = cc.BillBoard:create("res/sheet.png", {x = 0, y = 0, width = 32, height = 32})
    disc:setScale(0.045)
    disc:setColor({r = 255, g = 140, b = 40})
    local goal = 2
    -- Read every frame into one table: a record getter fills a table it is
    -- given, so following the walker makes no garbage.
    local p = {}
    local function follow()
        walker:getPosition3D(p)
        local x, z = toCorner(p.x), toCorner(p.z)
        local ground = corner.ground and corner.ground(x, z) or 0
        disc:setPosition3D({x = x, y = ground + LIFT, z = z})
        local target = ends[goal]
        if math.abs(p.x - target.x) < ARRIVED and math.abs(p.z - target.z) < ARRIVED then
            goal = 3 - goal
            agent:move(ends[goal])
        end
    end
    local function step(dt)
        mesh:update(dt)
        follow()
    end

    -- The obstacle is cut into the tiles before the first order, so the
    -- first path already goes round it.
    for _ = 1, 4 do mesh:update(1 / 60) end
    agent:move(ends[goal])
    for _ = 1, AHEAD_STEPS do step(1 / 60) end

    corner.add(disc)
    disc:scheduleUpdateWithPriorityLua(step, 0)
    disc:registerScriptHandler(function(event)
        if event == "cleanup" then
            mesh:release()
            post:release()
            walker:release()
        end
    end)
    M.disc, M.agent, M.mesh = disc, agent, mesh
    return disc
end

return M
