-- An armature from an editor scene file: res/studio_runner.csb holds one
-- armature node of res/studio_runner.ExportJson (both made by
-- res/make_studio.py), which the loader registers, names after its file and
-- sets running "run" in a loop. Deterministic at a fixed frame rate.

local M = {}

-- The runner's feet stand at (x, y).
function M.add(scene, x, y)
    if not cc.CSLoader then return end
    local root = cc.CSLoader:createNode("res/studio_runner.csb")
    if not root then
        release_print("cairn demo: no studio runner")
        return
    end
    root:setPosition(x, y)
    scene:addChild(root)
end

return M
