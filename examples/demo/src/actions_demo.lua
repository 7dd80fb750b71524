-- The moving part of the demo: a spinning shape, the row of shapes easing
-- into place, a radial progress timer filling up and a rippling node grid.
-- Everything here is deterministic, so a headless run at a fixed frame
-- rate draws the same picture every time.

local M = {}

function M.run(scene, shapes, W)
    -- The square of the row turns forever, once every two seconds.
    shapes:getChildren()[2]:runAction(cc.RepeatForever:create(cc.RotateBy:create(2, 360)))

    -- The row comes down from above and settles with a small overshoot.
    shapes:setPositionY(48)
    shapes:runAction(cc.EaseBackOut:create(cc.MoveTo:create(0.6, {x = 0, y = 0})))

    -- A disc shown as a radial timer, filling from a third to full.
    local timer = cc.ProgressTimer:create(cc.Sprite:createWithSpriteFrameName("disc.png"))
    timer:setScale(1.5)
    timer:setPosition(W - 40, 300)
    timer:setPercentage(33)
    timer:runAction(cc.ProgressTo:create(3, 100))
    scene:addChild(timer)

    -- A ring seen through a vertex grid that waves in depth.
    local ripple = cc.NodeGrid:create()
    local ring = cc.Sprite:createWithSpriteFrameName("ring.png")
    ring:setScale(1.5)
    ring:setPosition(34, 300)
    ripple:addChild(ring)
    ripple:runAction(cc.Waves3D:create(30, {width = 16, height = 24}, 18, 40))
    scene:addChild(ripple)
end

return M
