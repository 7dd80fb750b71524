-- The demo's skeleton: a swinging arm read from res/swing.skel with its
-- atlas (both made by res/make_skeleton.py) through the shared skeleton-data
-- cache, looping its animation; a complete handler counts the loops.
local M = {}

function M.add(parent, x, y)
    if not sp or not sp.SkeletonAnimation then return end
    local swing = sp.SkeletonAnimation:createWithData("res/swing.skel", "res/swing.atlas")
    if not swing then
        release_print("cairn demo: no skeleton")
        return
    end
    local loops = 0
    swing:registerComplete(function(event)
        loops = loops + 1
        release_print(("cairn demo: skeleton loop %d (%s)"):format(loops, event.animation))
    end)
    swing:setAnimation(0, "swing", true)
    -- A quarter into the swing, so the first frames show the arm leaning.
    swing:update(0.25)
    swing:setPosition(x, y)
    parent:addChild(swing)
end

return M
