-- Assets-manager events that scripts make, or keep, past their managers.

local director = cc.Director:getInstance()

case("EventKeepsItsManager", function()
    local m = cc.AssetsManagerEx:create("", cc.FileUtils:getInstance():getWritablePath())
    expect_true(m ~= nil, "a manager without a manifest is still made")
    if not m then return end
    local e = cc.EventAssetsManagerEx:new("x", m, 0)
    e:retain()
    m = nil
    frames()
    local kept = e:getAssetsManagerEx()
    expect_eq(tolua.type(kept), "cc.AssetsManagerEx")
    expect_true(kept:getLocalManifest() ~= nil, "the manager answers")
    -- The manager goes with the last event that holds it.
    e:release()
    frames()
    expect_error(true, function() kept:getLocalManifest() end, "the manager is freed")
    -- An event without a manager stays valid.
    local bare = cc.EventAssetsManagerEx:new("y", nil, 5)
    expect_eq(bare:getAssetsManagerEx(), nil)
end)

case("ScrollViewRefusesAContainerThatHoldsIt", function()
    local parent = cc.Node:create()
    local sv = cc.ScrollView:create({width = 20, height = 20})
    parent:addChild(sv)
    local container = sv:getContainer()
    sv:setContainer(sv)
    sv:setContainer(parent)
    expect_eq(sv:initWithViewSize({width = 5, height = 5}, sv), false)
    expect_eq(sv:initWithViewSize({width = 5, height = 5}, parent), false)
    expect_true(sv:getContainer() == container, "the container it had")
    sv:getContentSize()
    sv:maxContainerOffset()
    sv:minContainerOffset()
    -- A node of its own is taken.
    local other = cc.Node:create()
    sv:setContainer(other)
    expect_true(sv:getContainer() == other and other:getParent() == sv)
end)

case("ControlButtonRefusesItselfAsItsParts", function()
    local parent = cc.Node:create()
    local b = cc.ControlButton:create()
    parent:addChild(b)
    local label = b:getTitleLabel()
    for _, part in ipairs({b, parent}) do
        b:setTitleLabel(part)
        b:setTitleLabelForState(part, 1)
    end
    expect_true(b:getTitleLabel() == label, "the label it had")
    expect_true(b:getTitleLabelForState(1) ~= b and b:getTitleLabelForState(1) ~= parent)
    -- The button is freed with its parent: it holds nothing that holds it.
    b:retain()
    parent = nil
    collectgarbage()
    director:mainLoop(1 / 60)
    expect_eq(b:getReferenceCount(), 1)
    b:release()
end)

case("ScrollViewScissorTakesAnyNumber", function()
    local director = cc.Director:getInstance()
    local scene = director:getRunningScene()
    if not scene then
        scene = cc.Scene:create()
        director:runWithScene(scene)
    end
    local view = director:getOpenGLView()
    local s = cc.ScrollView:create({width = 10, height = 10})
    scene:addChild(s)
    s:setViewSize({width = 0 / 0, height = 0 / 0})
    frames(1)
    view:setContentScaleFactor(2 ^ 31)
    frames(1)
    view:setContentScaleFactor(1)
    s:removeFromParent()
end)

case("AutorepeatSurvivesAFrameOfAnyLength", function()
    local director = cc.Director:getInstance()
    local scene = director:getRunningScene()
    if not scene then
        scene = cc.Scene:create()
        director:runWithScene(scene)
    end
    local st = cc.ControlStepper:create(cc.Sprite:create(), cc.Sprite:create())
    scene:addChild(st)
    st:setMaximumValue(1e9)
    st:startAutorepeat()
    frames(1)
    director:mainLoop(1e308)
    director:mainLoop(1e30)
    frames(1)
    st:stopAutorepeat()
    st:removeFromParent()
end)

-- A scroll view keeps the listener it made when a script takes every
-- listener of its node off the dispatcher.
case("ScrollViewKeepsItsTouchListener", function()
    local dispatcher = director:getEventDispatcher()
    for _, removal in ipairs({
        function(sv) dispatcher:removeEventListenersForTarget(sv) end,
        function() dispatcher:removeAllEventListeners() end,
    }) do
        local sv = cc.ScrollView:create()
        sv:retain()
        sv:setTouchEnabled(true)
        removal(sv)
        frames()
        sv:setSwallowTouches(false)
        sv:setTouchEnabled(false)
        sv:setTouchEnabled(true)
        expect_true(sv:isTouchEnabled())
        sv:release()
    end
end)
