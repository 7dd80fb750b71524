-- The demo's 3D particle effect (res/effects/, written by
-- res/make_effects.py): a fountain of glints whose cells cycle through a
-- 2 x 2 atlas, and comets drawing ribbon trails, in the 3D corner. It is
-- stepped ahead with fixed steps before it is shown; its random draws come
-- from rand(), so every run shows the same frames.
local M = {}

local SCRIPT = "res/effects/scripts/glints.pu"

local function warm(system, seconds)
    local techniques = system:getChildren()
    for _ = 1, math.floor(seconds * 30) do
        for _, technique in ipairs(techniques) do
            technique:forceUpdate(1 / 30)
        end
    end
end

-- `corner` is the 3D corner module: corner.add(node) puts a node under the
-- corner's root, seen by the corner's camera only.
function M.add(corner, position, scale)
    local system = cc.PUParticleSystem3D:create(SCRIPT)
    if not system then
        release_print("cairn demo: " .. SCRIPT .. " did not load")
        return nil
    end
    position = position or {x = 0, y = 0, z = 0}
    system:setPosition3D(position)
    if scale then system:setScale(scale) end
    corner.add(system)
    system:startParticleSystem()
    warm(system, 1.5)
    return system
end

return M
