-- Actions kept by scripts past the nodes they ran on, and actions handed
-- themselves to run.

local director = cc.Director:getInstance()
local function frames(n)
    for _ = 1, n or 2 do director:mainLoop(1 / 60) end
    collectgarbage()
end

case("ActionForgetsTargetsThatDie", function()
    local a = cc.MoveBy:create(0.01, {x = 1, y = 1})
    a:retain()
    cc.Node:create():runAction(a)
    frames()
    expect_eq(a:getOriginalTarget(), nil)
    a:setTarget(cc.Node:create())
    a:setOriginalTarget(cc.Node:create())
    frames()
    expect_eq(a:getTarget(), nil)
    expect_eq(a:getOriginalTarget(), nil)
    a:step(0.005)
    -- A target that lives is kept.
    local n = cc.Node:create()
    n:retain()
    a:startWithTarget(n)
    frames()
    expect_true(a:getTarget() == n and a:getOriginalTarget() == n)
    n:release()
    frames()
    expect_eq(a:getTarget(), nil)
    a:release()
end)

case("NodeThatKeepsTheActionItRunsIsFreed", function()
    -- node -> action -> node: were the action's pointer a reference, the
    -- node would outlive its last holder (and leak with its action).
    local n = cc.Node:create()
    n:retain()
    local a = cc.RepeatForever:create(cc.RotateBy:create(1, 90))
    n:setUserObject(a)
    n:runAction(a)
    frames()
    n:release()
    frames()
    expect_error(true, function() n:getReferenceCount() end, "the node is freed")
end)

case("ActionsThatWouldRunThemselvesAreRefused", function()
    local function delay() return cc.DelayTime:create(0.1) end
    local e = cc.EaseElasticIn:create(delay(), 0.3)
    expect_eq(e:initWithAction(e, 0.3), false)
    e:reverse()
    local sp = cc.Spawn:create(delay(), delay())
    expect_eq(sp:initWithTwoActions(sp, delay()), false)
    local sq = cc.Sequence:create(delay(), delay())
    expect_eq(sq:initWithTwoActions(delay(), sq), false)
    -- through another action
    local ease = cc.EaseRateAction:create(delay(), 2)
    local forever = cc.RepeatForever:create(ease)
    expect_eq(ease:initWithAction(forever, 2), false)
    local r = cc.Repeat:create(delay(), 2)
    local outer = cc.Sequence:create(r, delay())
    r:setInnerAction(outer)
    expect_true(r:getInnerAction() ~= outer)
    local n = cc.Node:create()
    n:retain()
    for _, a in ipairs({e, sp, sq, forever, outer}) do n:runAction(a) end
    frames()
    n:stopAllActions()
    n:release()
end)
