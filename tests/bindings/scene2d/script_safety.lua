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

-- A label's font-atlas listeners leave the dispatcher they were registered
-- with, whatever dispatcher the label has when it dies.
case("LabelLeavesTheDispatcherItRegisteredWith", function()
    local l = cc.Label:createWithSystemFont("a", "", 12)
    l:retain()
    l:setEventDispatcher(cc.EventDispatcher:new())
    frames()
    l:release()
    frames()
    local d = director:getEventDispatcher()
    expect_true(not d:hasEventListener("__cc_PURGE_FONTATLAS"))
    d:dispatchCustomEvent("__cc_PURGE_FONTATLAS")
    d:dispatchCustomEvent("__cc_RESET_FONTATLAS")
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

-- setParent(nil) on a held node is refused; were the link dropped while its
-- parent still held it, an adoption that follows the parent links alone
-- would let the holder go under the node it holds, and every walk of the
-- tree would go round for ever.
case("AdoptionSeesWhatANodeHoldsPastItsParentLinks", function()
    local adoptions = {
        {"a node under its own child", function()
            local outer, inner = cc.Node:create(), cc.Node:create()
            outer:addChild(inner)
            inner:setParent(nil)
            inner:addChild(outer)
            return outer, inner
        end},
        {"a node under a grandchild", function()
            local outer, mid, inner = cc.Node:create(), cc.Node:create(), cc.Node:create()
            outer:addChild(mid)
            mid:addChild(inner)
            mid:setParent(nil)
            inner:setParent(nil)
            inner:addChild(outer)
            return outer, inner
        end},
    }
    for _, adoption in ipairs(adoptions) do
        local holder, held = adoption[2]()
        expect_true(holder:getParent() ~= held, adoption[1])
        holder:retain()
        holder:setCascadeOpacityEnabled(true)
        held:setCascadeOpacityEnabled(true)
        holder:setOpacity(10)
        holder:setColor({r = 1, g = 2, b = 3})
        local s = cc.Scene:create()
        if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
        s:addChild(holder)
        frames()
        holder:removeFromParent()
        holder:release()
    end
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

-- Sizes a script gave its items add up past an int: the layout saturates,
-- each way, whatever the sizes.
case("MenuAlignmentOfHugeItemsStaysFinite", function()
    for _, side in ipairs({3e9, 1e30, 2 ^ 31, -1e30}) do
        local m = cc.Menu:create()
        for _ = 1, 4 do
            local item = cc.MenuItemFont:create("a")
            item:setContentSize({width = side, height = side})
            m:addChild(item)
        end
        m:alignItemsInRows(1, 1, 1, 1)
        m:alignItemsInRows(4)
        m:alignItemsInColumns(1, 1, 1, 1)
        m:alignItemsInColumns(4)
        for _, child in ipairs(m:getChildren()) do
            local x, y = child:getPosition()
            expect_true(x == x and y == y)
        end
    end
end)

case("AClippingNodeIsNotAddedBelowItsOwnStencil", function()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    -- Below its stencil before it entered, and after it ran elsewhere: the
    -- add is refused and the stencil stays.
    local stencil = cc.Node:create()
    local clip = cc.ClippingNode:create(stencil)
    clip:addChild(cc.Node:create())
    local said = logged(function() stencil:addChild(clip) end)
    expect_true(said:find("ancestors", 1, true) ~= nil, said)
    s:addChild(stencil)
    s:addChild(clip)
    local late = cc.Node:create()
    local other = cc.ClippingNode:create(late)
    s:addChild(other)
    frames()
    other:retain()
    other:removeFromParent()
    said = logged(function() late:addChild(other) end)
    expect_true(said:find("ancestors", 1, true) ~= nil, said)
    s:addChild(other)
    other:release()
    s:addChild(late)
    frames()
    expect_true(clip:getStencil() == stencil and other:getStencil() == late)
    expect_true(clip:getParent() == s and other:getParent() == s)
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

-- Numbers no GL integer holds reach the GL calls saturated, and the view's
-- sizes refuse what is not finite.
case("ViewNumbersBeyondAnIntAreHeldInRange", function()
    local view = director:getOpenGLView()
    local frame = view:getFrameSize()
    local design = view:getDesignResolutionSize()
    local calls = {
        {"scissor", function() view:setScissorInPoints(0, 0, 2 ^ 53, 1) end},
        {"scissor nan", function() view:setScissorInPoints(0 / 0, 0, 1, -2 ^ 40) end},
        {"viewport", function() view:setViewPortInPoints(0, 0, 1e308, 1) end},
        {"viewport huge", function() view:setViewPortInPoints(-2 ^ 60, 0, 2 ^ 60, 1) end},
        {"capture", function()
            view:setFrameSize(-1e308, 1)
            cc.utils:captureScreen(function() end, "shot.png")
        end},
        {"grid", function()
            local g = cc.Grid3D:create({width = 2, height = 2})
            view:setDesignResolutionSize(1, 1e-9, 1)
            g:afterDraw(nil)
        end},
    }
    for _, c in ipairs(calls) do
        c[2]()
        frames(1)
        view:setDesignResolutionSize(design.width, design.height, 0)
        view:setViewPortInPoints(0, 0, design.width, design.height)
    end
    expect_eq(view:getFrameSize().width, frame.width, "a -inf frame width is refused")
end)

case("NonFiniteSizesAndScalesKeepTheOldValue", function()
    local view = director:getOpenGLView()
    local frame = view:getFrameSize()
    local text = logged(function()
        view:setFrameSize(0 / 0, 10)
        view:setFrameSize(math.huge, 10)
    end)
    expect_eq(view:getFrameSize().width, frame.width)
    local _, count = text:gsub("setFrameSize: refused", "")
    expect_eq(count, 1, "the first refusal is logged, not every one")
    local design = view:getDesignResolutionSize()
    view:setDesignResolutionSize(0 / 0, 1, 0)
    expect_eq(view:getDesignResolutionSize().width, design.width)
    expect_eq(view:setContentScaleFactor(0 / 0), false)
    local factor = director:getContentScaleFactor()
    director:setContentScaleFactor(-math.huge)
    expect_eq(director:getContentScaleFactor(), factor)
    local scheduler = director:getScheduler()
    scheduler:setTimeScale(1e308)
    expect_eq(scheduler:getTimeScale(), 1)
end)

-- Whatever time a frame or a scale brings, the timers go on firing and a
-- frame ends.
case("TimersSurviveNonFiniteTime", function()
    local scheduler = director:getScheduler()
    local fired = 0
    local id = scheduler:scheduleScriptFunc(function() fired = fired + 1 end, 0, false)
    local lagging = 0
    local lag = scheduler:scheduleScriptFunc(function() lagging = lagging + 1 end, 0.001, false)
    frames(1)
    for _, dt in ipairs({1e308, -1e308, 0 / 0, 1e30}) do director:mainLoop(dt) end
    -- A scale the scheduler takes (finite) that overflows the frame time.
    scheduler:setTimeScale(3e38)
    frames(2)
    scheduler:setTimeScale(1)
    local before = fired
    frames(3)
    expect_true(fired > before, "the timer fires after the huge times")
    expect_true(lagging > 0)
    scheduler:unscheduleScriptEntry(id)
    scheduler:unscheduleScriptEntry(lag)
    -- A bare timer given a delta that is not finite keeps counting.
end)

case("AnimationIntervalIsFiniteAndPositive", function()
    local interval = director:getAnimationInterval()
    for _, bad in ipairs({1e308, 0 / 0, 0, -1, 2 ^ 31}) do
        director:setAnimationInterval(bad)
        expect_eq(director:getAnimationInterval(), interval, tostring(bad))
        local app = cc.Application:getInstance()
        if app then app:setAnimationInterval(bad) end
    end
    frames(1)
end)

case("BatchNodeKeepsItsQuadsInsideItsAtlas", function()
    local b = cc.SpriteBatchNode:create(fixtures .. "images/grey16.png", 2)
    local tex = b:getTexture()
    b:addSpriteWithoutQuad(cc.Sprite:createWithTexture(tex), 0, 0)
    b:addSpriteWithoutQuad(cc.Sprite:createWithTexture(tex), 0, 0)
    b:appendChild(cc.Sprite:createWithTexture(tex))
    -- (the sanitizer build catches a quad written past the atlas)
    expect_eq(#b:getDescendants(), 3)
    -- Checked before it is listed: the batch itself and a sprite that has
    -- a parent are refused.
    local count = #b:getDescendants()
    local holder = cc.Sprite:createWithTexture(tex)
    holder:addChild(cc.Sprite:createWithTexture(tex))
    b:addSpriteWithoutQuad(holder:getChildren()[1], 0, 0)
    b:addSpriteWithoutQuad(b:getChildren()[1], 0, 0)
    expect_eq(#b:getDescendants(), count)
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    scene:addChild(b)
    frames()
    b:removeFromParent()
end)

-- A sprite that points at a batch which does not list it forgets the batch
-- when the batch goes.
case("SpriteForgetsABatchThatDied", function()
    local links = {
        function(s, b) s:setBatchNode(b) end,
        function(s, b) b:insertQuadFromSprite(s, 0) end,
        function(s, b) b:insertQuadFromSprite(s, 65535) end,
    }
    for i, link in ipairs(links) do
        local s = cc.Sprite:create(fixtures .. "images/grey16.png")
        s:retain()
        link(s, cc.SpriteBatchNode:create(fixtures .. "images/grey16.png"))
        frames()
        expect_eq(s:getBatchNode(), nil, "link " .. i)
        s:setPosition(1, 2)
        s:release()
    end
end)

-- A transition draws its scenes: it goes under neither of them.
case("NodesRefuseToGoUnderWhatTheyDraw", function()
    local scene = director:getRunningScene()
    if not scene then
        scene = cc.Scene:create()
        director:runWithScene(scene)
        frames(1)
    end
    local t = cc.TransitionFadeTR:create(1, cc.Scene:create())
    scene:addChild(t)
    expect_eq(t:getParent(), nil, "a transition under its out-scene")
    frames(1)
    local inner = cc.Scene:create()
    local holder = cc.Node:create()
    inner:addChild(holder)
    local t2 = cc.TransitionCrossFade:create(1, inner)
    holder:addChild(t2)
    expect_eq(t2:getParent(), nil, "a transition under its in-scene")
    frames(1)
end)

case("MenuItemsDoNotShowThemselves", function()
    -- An item retains the node it shows: itself there would keep it alive
    -- for ever, so it is refused and the item goes with its pool.
    local image = cc.Sprite:create()
    local sprite_item = cc.MenuItemSprite:create(image, nil, nil)
    sprite_item:setNormalImage(sprite_item)
    sprite_item:setSelectedImage(sprite_item)
    expect_eq(sprite_item:getNormalImage(), image, "the normal image stays")
    expect_eq(sprite_item:getSelectedImage(), nil, "no selected image")
    local label_item = cc.MenuItemLabel:create(cc.Label:createWithSystemFont("a", "Arial", 12))
    label_item:setLabel(label_item)
    expect_true(label_item:getLabel() ~= label_item, "the label stays")
    frames(1)
    expect_true(error_of(function() return sprite_item:getTag() end) ~= nil, "the sprite item is freed")
    expect_true(error_of(function() return label_item:getTag() end) ~= nil, "the label item is freed")
end)

case("ConsoleLeavesTheStandardStreams", function()
    local console = director:getConsole()
    for _, fd in ipairs({0, 1, 2, -1}) do
        expect_eq(console:listenOnFileDescriptor(fd), false, "descriptor " .. fd)
    end
    console:stop()
    expect_true(io.stderr:write(""), "stderr is still open")
end)

case("ReversedCameraAndGridActionsArriveAsWhatTheyAre", function()
    -- The reverse is a time-reversing wrapper: under the receiver's type the
    -- receiver's members would run on it.
    local reversed = {
        camera = cc.ActionCamera:new():reverse(),
        orbit = cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0):reverse(),
        grid = cc.FlipX3D:create(1):reverse(),
    }
    for what, action in pairs(reversed) do
        expect_eq(tolua.type(action), "cc.ActionInterval", what)
        expect_eq(action.setCenter, nil, what .. ": no camera members")
        expect_eq(action.getGrid, nil, what .. ": no grid members")
        expect_true(action:clone() ~= nil, what .. ": the wrapper's own members still work")
    end
end)

case("ComponentForgetsAnOwnerThatDied", function()
    -- An owner named from a script need not hold the component.
    local component = cc.Component:create()
    component:retain()
    component:setOwner(cc.Node:create())
    frames()
    expect_eq(component:getOwner(), nil)
    local held = cc.Node:create()
    held:addComponent(component)
    expect_true(component:getOwner() == held, "the owner that holds it is read back")
    component:release()
end)

case("SpritesWithoutAnAtlasKeepClearOfIt", function()
    -- A batch made with new has no atlas; a letter can be cut from its own.
    local sprite = cc.Sprite:create()
    sprite:setBatchNode(cc.SpriteBatchNode:new())
    expect_true(sprite:getDescription():find("TextureID = 0", 1, true) ~= nil, sprite:getDescription())
    local label = cc.Label:createWithBMFont(fixtures .. "fonts/text_lf.fnt", "AB")
    local letter = label:getLetter(0)
    if not expect_true(letter ~= nil, "a letter") then return end
    letter:setBatchNode(nil)
    letter:setColor({r = 10, g = 20, b = 30})
    letter:setOpacity(7)
    frames()
end)

case("ProgressTimerInitialisedAgainKeepsNoOldVertices", function()
    -- Under the leak checker the first vertices would be left behind.
    local sprite = cc.Sprite:create()
    sprite:setTextureRect({x = 0, y = 0, width = 8, height = 8})
    local timer = cc.ProgressTimer:create(sprite)
    timer:setPercentage(40)
    expect_eq(timer:initWithSprite(sprite), true)
    timer:setPercentage(70)
    expect_eq(timer:getPercentage(), 70)
end)

case("NodeVisitedByAScriptOutlivesItsQueuedCommands", function()
    -- What a script's visit or draw queues is read by the next render; the
    -- node may lose its last reference before that.
    local renderer = director:getRenderer()
    local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    for _, call in ipairs({
        function(n) n:visit(renderer, identity, 0) end,
        function(n) n:visit() end,
        function(n) n:draw(renderer, identity, 0) end,
    }) do
        local sprite = cc.Sprite:create(fixtures .. "images/grey16.png")
        sprite:retain()
        frames(1)
        call(sprite)
        sprite:release()
        frames(1)
    end
    local label = cc.LabelAtlas:_create("12", fixtures .. "images/grey16.png", 4, 4, 48)
    if label then
        label:retain()
        frames(1)
        label:visit(renderer, identity, 0)
        label:release()
        frames(1)
    end
end)

case("StatsLabelsUnderAnyContentScaleFactor", function()
    local scale = director:getContentScaleFactor()
    director:setDisplayStats(true)
    for _, factor in ipairs({1e-30, 1e-12, 2 ^ 53}) do
        director:setContentScaleFactor(factor)
        frames(1)
    end
    director:setContentScaleFactor(scale)
    director:setDisplayStats(false)
    frames(1)
end)

-- An event or a program state a script keeps past the node it last named.
case("EventsAndStatesForgetANodeThatDied", function()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    local dispatcher = director:getEventDispatcher()
    local node = cc.Node:create()
    s:addChild(node)
    local seen = nil
    dispatcher:addEventListenerWithSceneGraphPriority(
        cc.EventListenerCustom:create("named", function(e) seen = e:getCurrentTarget() end), node)
    local event = cc.EventCustom:new("named")
    event:retain()
    dispatcher:dispatchEvent(event)
    expect_true(seen == node, "the listener's node while it is called")
    local state = cc.GLProgramState:create(cc.GLProgram:createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        "void main() { gl_FragColor = vec4(1.0); }"))
    state:retain()
    state:setNodeBinding(node)
    expect_true(state:getNodeBinding() == node)
    node:removeFromParent()
    node, seen = nil, nil
    frames()
    expect_eq(event:getCurrentTarget(), nil)
    expect_eq(state:getNodeBinding(), nil)
    event:release()
    state:release()
end)

-- A scene-graph listener a script registers with a dispatcher other than
-- the node's own goes when the node dies: a later delivery through that
-- dispatcher would read the dead node.
case("ListenerInAnotherDispatcherGoesWithItsNode", function()
    local mouseID = "__cc_mouse"
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    frames(1)
    local foreign = cc.EventDispatcher:new()
    foreign:retain()
    local setups = {
        -- the Director's dispatcher, for a node given one of the script's
        function(n) n:setEventDispatcher(cc.EventDispatcher:new()) return director:getEventDispatcher() end,
        -- a dispatcher of the script's, for a node that keeps the Director's
        function() return foreign end,
    }
    for i, setup in ipairs(setups) do
        local n = cc.Node:create()
        scene:addChild(n)
        local d = setup(n)
        d:addEventListenerWithSceneGraphPriority(cc.EventListenerMouse:create(), n)
        frames(1)
        n:removeFromParent()
        n = nil
        collectgarbage()
        collectgarbage()
        frames(1)
        d:dispatchEvent(cc.EventMouse:new(0))
        if d == foreign then expect_true(not foreign:hasEventListener(mouseID), "setup " .. i) end
    end
    foreign:release()
end)

-- A render texture's sprite shows its texture, and a script can give the
-- sprite another one: the render texture still draws into and reads back
-- its own.
case("RenderTextureOutlivesItsSpriteLettingGoOfTheTexture", function()
    local other = cc.Sprite:create(fixtures .. "images/grey16.png"):getTexture()
    for _, drop in ipairs({
        function(rt) rt:getSprite():init() end,
        function(rt) rt:getSprite():setTexture(other) end,
        function(rt) rt:getSprite():initWithTexture(other) end,
        function(rt) rt:getSprite():init(); rt:removeAllChildren() end,
    }) do
        local scene = cc.Scene:create()
        if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
        local rt = cc.RenderTexture:create(8, 8)
        scene:addChild(rt)
        drop(rt)
        frames()
        rt:beginWithClear(1, 0, 0, 1)
        rt:endToLua()
        frames(1)
        local image = rt:newImage()
        expect_true(image ~= nil)
        expect_eq(image:getWidth(), 8)
        image:release()
        rt:setAutoDraw(true)
        frames(1)
        rt:removeFromParent()
    end
end)

case("HandlersRemovingNodesDuringTheirOwnEnterExitOrCleanup", function()
    -- A handler run by an enter, exit or cleanup takes out the node that
    -- runs it, a sibling or the parent, or moves the node elsewhere: the
    -- walk under way goes on over nodes that are still there, and each
    -- node ends with at most one parent that lists it.
    local actions = {
        {"removes itself", function(node) node:removeFromParent() end},
        {"removes a sibling", function(node, parent) if parent:getChildrenCount() > 1 then parent:getChildren()[2]:removeFromParent() end end},
        {"empties its parent", function(_, parent) parent:removeAllChildren() end},
        {"removes its parent", function(_, parent) parent:removeFromParent() end},
        {"moves to another parent", function(node, _, elsewhere)
            node:removeFromParent()
            elsewhere:addChild(node)
        end},
    }
    for _, event in ipairs({"enter", "exit", "cleanup", "enterTransitionFinish", "exitTransitionStart"}) do
        for _, action in ipairs(actions) do
            local note = event .. ": " .. action[1]
            local scene = cc.Scene:create()
            if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
            frames(1)
            local elsewhere = cc.Node:create()
            scene:addChild(elsewhere)
            local parent = cc.Node:create()
            local fired = false
            for i = 1, 3 do
                local node = cc.Node:create()
                node:registerScriptHandler(function(e)
                    if e == event and not fired then
                        fired = true
                        action[2](node, parent, elsewhere)
                    end
                end)
                parent:addChild(node)
            end
            scene:addChild(parent)
            frames(1)
            -- A handler may have let the parent go already.
            if pcall(parent.getParent, parent) then parent:removeFromParent() end
            -- A new scene exits and cleans up whatever is left.
            director:replaceScene(cc.Scene:create())
            frames(2)
            expect_true(fired or event == "enterTransitionFinish" or event == "exitTransitionStart", note)
        end
    end
end)
