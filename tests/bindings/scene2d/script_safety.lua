-- Each case does what a script may do, then runs frames and reads back what
-- the engine kept: nothing may point at an object that died meanwhile.

local director = cc.Director:getInstance()

case("DefaultCameraOutlivesItsRemoval", function()
    local removals = {
        function(s) s:getDefaultCamera():removeFromParent() end,
        function(s) s:removeChild(s:getDefaultCamera(), true) end,
        function(s) s:removeAllChildren() end,
    }
    for i, remove in ipairs(removals) do
        local s = cc.Scene:create()
        s:retain()
        remove(s)
        frames()
        director:setProjection(i % 2)
        expect_true(s:getDefaultCamera() ~= nil, "removal " .. i)
        s:release()
    end
    director:setProjection(1)
    frames(1)
end)

case("SceneLeavesTheDispatcherItRegisteredWith", function()
    local s = cc.Scene:create()
    s:retain()
    s:setEventDispatcher(cc.EventDispatcher:new())
    frames()
    s:release()
    frames()
    -- The projection event reaches every scene's listener: none may be left
    -- of the scene that died.
    local said = logged(function()
        director:setGLDefaultValues()
        frames(1)
    end)
    expect_eq(said, "", "what the projection event after the scene's death logged")
end)

case("LooseParentIsForgottenWhenItDies", function()
    local c = cc.Node:create()
    c:retain()
    c:setParent(cc.Node:create())
    frames()
    expect_eq(c:getParent(), nil)
    -- A parent that does hold the child is not loose.
    local p = cc.Node:create()
    p:retain()
    local held = cc.Node:create()
    p:addChild(held)
    held:setParent(p)
    frames()
    expect_true(held:getParent() == p)
    c:release()
    p:release()
end)

case("BatchSpriteForgetsItsBatch", function()
    local batch = cc.SpriteBatchNode:create(fixtures .. "images/grey16.png")
    expect_true(batch ~= nil, "the fixture image loads")
    if not batch then return end
    local s = cc.Sprite:createWithTexture(batch:getTexture())
    s:retain()
    batch:addChild(s)
    frames()
    expect_eq(s:getBatchNode(), nil)
    s:release()
end)

case("MenuCountsAreBounded", function()
    local m = cc.Menu:create()
    m:addChild(cc.MenuItemFont:create("a"))
    m:addChild(cc.MenuItemFont:create("b"))
    m:alignItemsInColumns(2 ^ 31, 2 ^ 31)
    m:alignItemsInColumns(-5)
    m:alignItemsInRows(2 ^ 31)
    expect_true(m:getChildrenCount() == 2)
end)

case("StencilThatHoldsItsClippingNodeIsLetGo", function()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    -- The stencil becomes an ancestor after it was set: before the
    -- clipping node enters, and after it ran elsewhere.
    local stencil = cc.Node:create()
    local clip = cc.ClippingNode:create(stencil)
    stencil:addChild(clip)
    s:addChild(stencil)
    local late = cc.Node:create()
    local other = cc.ClippingNode:create(late)
    s:addChild(other)
    frames()
    other:retain()
    other:removeFromParent()
    late:addChild(other)
    other:release()
    s:addChild(late)
    frames()
    expect_eq(clip:getStencil(), nil)
    expect_eq(other:getStencil(), nil)
    expect_true(clip:isRunning() and other:isRunning())
    s:removeAllChildren()
    frames()
end)

case("ClippingNodesInEachOthersStencilsAreWalkedOnce", function()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    local first = cc.ClippingNode:create(cc.Node:create())
    local second = cc.ClippingNode:create(cc.Node:create())
    first:getStencil():addChild(second)
    second:getStencil():addChild(cc.Node:create())
    s:addChild(first)
    frames()
    -- closes the loop, then walks it through a third clipping node
    local wrapper = cc.Node:create()
    second:getStencil():addChild(wrapper)
    first:retain()
    first:removeFromParent()
    wrapper:addChild(first)
    local third = cc.ClippingNode:create(second:getStencil())
    s:addChild(third)
    frames()
    expect_eq(third:getParent(), s, "the walk of the loop left the scene as it was")
    expect_eq(third:getStencil(), second:getStencil())
    s:removeChild(third)
    -- the loop holds itself: opened again, or it would never be freed
    first:setStencil(nil)
    expect_eq(first:getStencil(), nil)
    expect_eq(first:getParent(), nil, "the opened loop was freed, and the stencil that held the node with it")
    first:release()
    local said = logged(function() frames() end)
    expect_eq(said, "", "what the frames after the loop was opened logged")
end)

case("GridDrawsUnderAnyContentScaleFactor", function()
    local grid = cc.TiledGrid3D:create({width = 2, height = 2})
    expect_true(grid ~= nil, "a grid for the window")
    if not grid then return end
    local scale = director:getContentScaleFactor()
    for _, factor in ipairs({0 / 0, math.huge, 2 ^ 53, -3}) do
        director:setContentScaleFactor(factor)
        grid:beforeDraw()
        director:setContentScaleFactor(scale)
        grid:afterDraw(nil)
    end
    frames(1)
end)

case("MenuToggleRefusesItselfAsASubItem", function()
    local menu = cc.Menu:create()
    local t = cc.MenuItemToggle:create(cc.MenuItemFont:create("a"))
    menu:addChild(t)
    t:addSubItem(t)
    t:initWithItem(t)
    t:setSubItems({t, cc.MenuItemFont:create("b")})
    t:setSelectedIndex(1)
    expect_eq(tolua.type(t:getSelectedItem()), "cc.MenuItemFont", "the one sub-item taken")
    t:setSelectedIndex(0)
    -- The toggle is freed with its menu: it holds nothing that holds it.
    t:retain()
    menu = nil
    frames()
    expect_eq(t:getReferenceCount(), 1)
    t:release()
end)
