-- Assets-manager events kept past their managers.

case("EventKeepsItsManager", function()
    local m = cc.AssetsManagerEx:create("", cc.FileUtils:getInstance():getWritablePath())
    if not m then return end
    local e = cc.EventAssetsManagerEx:new("x", m, 0)
    m = nil
    collectgarbage()
    cc.Director:getInstance():mainLoop(1 / 60)
    expect_eq(tolua.type(e:getAssetsManagerEx()), "cc.AssetsManagerEx")
end)
