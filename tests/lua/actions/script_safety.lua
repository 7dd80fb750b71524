-- Actions kept by scripts past the nodes they ran on.

local director = cc.Director:getInstance()
local function frames(n)
    for _ = 1, n or 2 do director:mainLoop(1 / 60) end
    collectgarbage()
end

case("ActionKeepsItsTargets", function()
    local a = cc.MoveBy:create(0.01, cc.p(1, 1))
    a:retain()
    cc.Node:create():runAction(a)
    frames()
    a:setTarget(cc.Node:create())
    frames()
    expect_eq(tolua.type(a:getOriginalTarget()) .. " " .. tolua.type(a:getTarget()), "cc.Node cc.Node")
    a:step(0.005)
    a:release()
end)
