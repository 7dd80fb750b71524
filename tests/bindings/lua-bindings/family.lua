-- The wrapper family as scripts see it: counts, conversions, results and
-- pushes. Expected texts are the engine's documented ones.

local function objects()
    node, child, touch, ev = cc.Node:create(), cc.Node:create(), cc.Touch:new(), cc.Event:new(6)
    director, scene = cc.Director:getInstance(), cc.Scene:create()
    m16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    tex = cc.Texture2D:new()
end

-- The error of a chunk of code, without the position the binding puts in
-- front of it; nil when it ran.
local function raised(code)
    local ok, err = pcall(assert(loadstring(code, "=t")))
    if ok then return nil end
    return (tostring(err):gsub("^t:%d+: ", "", 1))
end

case("WrongCountsAndBadArgumentsPerForm", function()
    objects()
    for _, c in ipairs({
        -- Form (a): count, then every conversion.
        {"node:setTag()", member("cc.Node:setTag", 0, 1)},
        {"node:setTag({})", invalid("lua_cairn_Node_setTag")},
        {"touch:getId(1)", member("cc.Touch:getID", 1, 0)},
        {"node:setTouchEnabled(1)", invalid("lua_cairn_Node_setTouchEnabled")},
        {"node:setOnExitCallback()", member("cc.Node:setOnExitCallback", 0, 1)},
        {"director:setUseSystemFont(1)", invalid("lua_cairn_Director_setUseSystemFont")},
        {"director:endToLua(1)", member("cc.Director:end", 1, 0)},
        {"director:getOpenGLView():endToLua(2)", member("cc.GLView:end", 1, 0)},
        -- Constructors use the member text and their own wrapper names.
        {"cc.EventKeyboard:new(5)", member("cc.EventKeyboard:EventKeyboard", 1, 2)},
        {"cc.EventKeyboard:new(5, 1)", invalid("lua_cairn_EventKeyboard_constructor")},
        {"cc.Event:new({})", invalid("lua_cairn_Event_constructor")},
        {"cc.Touch:new(1)", member("cc.Touch:Touch", 1, 0)},
        -- Form (b): one try per count, no fall-through, the required count.
        {"node:removeChild()", member("cc.Node:removeChild", 0, 1)},
        {"node:removeChild(child, 1)", invalid("lua_cairn_Node_removeChild")},
        {"node:removeChild(5)", invalid("lua_cairn_Node_removeChild")},
        {"node:removeChildByTag(1, true, 3)", member("cc.Node:removeChildByTag", 3, 1)},
        -- The converted name is a heap string when the error unwinds past it.
        {"node:removeChildByName(string.rep('x', 200), 1)", invalid("lua_cairn_Node_removeChildByName")},
        -- Form (c): a wrong kind is reported as a wrong count, with the fixed N.
        {"node:setPosition(5)", member("cc.Node:setPosition", 1, 1)},
        {"node:addChild(child, 1, {})", member("cc.Node:addChild", 3, 3)},
        {"node:addChild()", member("cc.Node:addChild", 0, 3)},
        {"node:visit(nil)", member("cc.Node:visit", 1, 3)},
        {"node:removeFromParent(1, 2)", member("cc.Node:removeFromParent", 2, 0)},
        {"touch:setTouchInfo(1, 10)", member("cc.Touch:setTouchInfo", 2, 3)},
        {"touch:setTouchInfo(1, 'a', 2)", member("cc.Touch:setTouchInfo", 3, 3)},
        {"director:mainLoop({})", member("cc.Director:mainLoop", 1, 0)},
        {"scene:render(nil, m16, {})", member("cc.Scene:render", 3, 2)},
        {"tex:initWithString({}, 'Arial', 12)", member("cc.Texture2D:initWithString", 3, 3)},
        {"tex:getBitsPerPixelForFormat({})", member("cc.Texture2D:getBitsPerPixelForFormat", 1, 0)},
        {"cc.Texture2D:new(1)", member("cc.Texture2D:Texture2D", 1, 0)},
        {"cc.Component.create()", static("cc.Component:create", -1, 0)},
        -- Statics: the class table is not an argument; a dot call counts -1.
        {"cc.Node.create()", static("cc.Node:create", -1, 0)},
        {"cc.Director:getInstance(1)", static("cc.Director:getInstance", 1, 0)},
        {"cc.Scene:createWithSize()", static("cc.Scene:createWithSize", 0, 1)},
        {"cc.Scene:createWithSize(5)", invalid("lua_cairn_Scene_createWithSize")},
        {"cc.GLView:setGLContextAttrs({})", invalid("lua_cairn_GLView_setGLContextAttrs")},
        {"cc.GLView:setGLContextAttrs()", static("cc.GLView:setGLContextAttrs", 0, 1)},
    }) do
        expect_eq(raised(c[1]), c[2], c[1])
    end
end)

case("ResultsSelfAndStatics", function()
    objects()
    -- A void method returns its object, so calls chain.
    expect_eq(node:setPosition(1, 2) == node, true)
    node:setVisible(false):setTag(3)
    expect_eq(tostring(node:isVisible()) .. node:getTag(), "false3")
    -- A static reached through an object behaves as the class call.
    expect_eq(tolua.type(node:create()), "cc.Node")
    expect_eq(node:create() ~= node, true)
    -- A result without a Lua form leaves the class table as the result.
    expect_eq(cc.GLView:getGLContextAttrs() == cc.GLView, true)
    -- The singleton is one userdata, pushed as its class.
    expect_eq(cc.Director:getInstance() == cc.Director:getInstance(), true)
    expect_eq(tolua.type(director), "cc.Director")
    -- Records come back as tables; numeric strings convert to numbers.
    node:setTag("5")
    expect_eq(node:getTag(), 5)
    node:setPosition({x = 10, y = 20})
    expect_eq(node:getPosition3D().x + node:getPosition3D().y, 30)
    node:setPosition({x = 7})
    expect_eq(node:getPosition3D().y, 0)
    expect_eq(node:getContentSize().width, 0)
    node:setName(nil)
    expect_eq("[" .. node:getName() .. "]", "[]")
    node:setTag(12.9)
    expect_eq(node:getTag(), 12)
    -- Every push of one object yields one userdata.
    node:addChild(child, 1, 42)
    expect_eq(node:getChildByTag(42) == child, true)
    expect_eq(node:getChildByTag(43), nil)
    -- A function argument is counted, never converted, and clears the callback.
    expect_eq(node:setOnExitCallback(5) == node and node:setOnExitCallback(nil) == node, true)
    -- The plain node takes no touches, yet answers that it does.
    node:setTouchEnabled(false)
    expect_eq(node:isTouchEnabled(), true)
    node:setOpacity(300)
    expect_eq(node:getOpacity(), 44)
    node:setOpacity(256)
    expect_eq(node:getOpacity(), 0)
    -- Events and touches.
    expect_eq(ev:getType() .. tostring(ev:isStopped()), "6false")
    expect_eq(ev:stopPropagation() == ev and ev:isStopped(), true)
    expect_eq(cc.EventKeyboard:new(5, true):getType(), 1)
    expect_eq(tolua.type(cc.EventTouch:new()), "cc.EventTouch")
    expect_eq(ev:getCurrentTarget(), nil)
    local c = cc.Component:create()
    expect_eq(tolua.type(c) .. tostring(c:getOwner()), "cc.Componentnil")
    expect_eq(cc.Component:create():setName("brain"):getName(), "brain")
    expect_eq(tolua.type(tex) .. tex:getPixelsWide(), "cc.Texture2D0")
    -- A void static returns the class table.
    local old = cc.Texture2D:getDefaultAlphaPixelFormat()
    expect_eq(cc.Texture2D:setDefaultAlphaPixelFormat(2) == cc.Texture2D, true)
    expect_eq(cc.Texture2D:getDefaultAlphaPixelFormat(), 2)
    cc.Texture2D:setDefaultAlphaPixelFormat(old)
end)

case("TouchInfoKeepsTheStartPoint", function()
    objects()
    touch:setTouchInfo(1, 10, 20)
    local function point(getter)
        local p = touch[getter](touch)
        return string.format("%.3g,%.3g", p.x, p.y)
    end
    expect_eq(point("getStartLocationInView"), "10,20")
    expect_eq(point("getPreviousLocationInView"), "10,20")
    expect_eq(point("getLocationInView"), "10,20")
    touch:setTouchInfo(1, 15, 25, 0.5, 1)
    expect_eq(point("getPreviousLocationInView"), "10,20")
    expect_eq(point("getLocationInView"), "15,25")
    expect_eq(point("getStartLocationInView"), "10,20")
    expect_eq(touch:getId() .. "," .. touch:getCurrentForce() .. "," .. touch:getMaxForce(), "1,0.5,1")
    -- GL coordinates: the origin moves to the bottom of the 320-point view.
    expect_eq(point("getLocation"), "15,295")
    expect_eq(point("getDelta"), "5,-5")
end)

-- What the binding walk found: calls a script can make that reached engine
-- state an object made by "new" never got (a batch without atlas, a render
-- texture without texture), a size no texture could hold, and a second
-- Director init. Each call runs without an error.
case("ObjectsWithoutTheirInitRefuseWhatNeedsIt", function()
    objects()
    local b = cc.SpriteBatchNode:new()
    b:increaseAtlasCapacity()
    b:reserveCapacity(8)
    b:setTexture(tex)
    b:addChild(cc.Sprite:create())
    b:removeAllChildren()
    expect_eq(b:getChildrenCount() .. ' ' .. tostring(b:getTexture()), "0 nil")
    -- Drawn nothing, and nothing broke.
    local r = cc.RenderTexture:new()
    r:begin()
    r:endToLua()
    r:beginWithClear(1, 0, 0, 1)
    r:endToLua()
    r:clear(1, 0, 0, 1)
    r:clearDepth(1)
    -- Sides past the limit never reach the engine: the range check refuses them.
    local ok1 = pcall(cc.RenderTexture.create, cc.RenderTexture, 1, 1e308)
    local ok2 = pcall(cc.RenderTexture.create, cc.RenderTexture, 2^31, 2)
    expect_eq(tostring(ok1) .. ' ' .. tostring(ok2), "false false")
    expect_eq(tostring(director:init()), "false")
end)

case("ReceiversAreCheckedBeforeTheEngineIsReached", function()
    local dead = cc.Node:create()
    dead:retain()
    -- The pool's reference goes; the script's release then destroys the
    -- node and empties its userdata, and still returns that userdata.
    drainPool()
    if not expect_true(dead:release() == dead) then return end
    objects()
    for _, c in ipairs({
        -- The four node wrappers with their own texts, at their positions.
        {"dead:getParent(1)", function() dead:getParent(1) end,
         "invalid 'cobj' in function 'lua_cairn_Node_getParent' - KwoCrash"},
        {"dead:getTag(1)", function() dead:getTag(1) end, member("cc.Node:getTag", 1, 0)},
        {"dead:getTag()", function() dead:getTag() end, "invalid 'cobj' in function 'lua_cairn_Node_getTag' - KwoCrash"},
        {"dead:setVisible(1)", function() dead:setVisible(1) end,
         "invalid 'cobj' in function 'lua_cairn_Node_setVisible' - KwoCrash"},
        {"dead:setVisible()", function() dead:setVisible() end, member("cc.Node:setVisible", 0, 1)},
        {"dead:removeFromParent(false)", function() dead:removeFromParent(false) end,
         "invalid 'cobj' in function 'lua_cairn_Node_removeFromParentAndCleanup' - KwoCrash"},
        {"dead:removeFromParent(1, 2, 3)", function() dead:removeFromParent(1, 2, 3) end,
         "invalid 'cobj' in function 'lua_cairn_Node_removeFromParentAndCleanup' - KwoCrash"},
        -- Every other member refuses a dead, missing or foreign receiver.
        {"dead:setTag(1)", function() dead:setTag(1) end, "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.setTag(nil, 1)", function() cc.Node.setTag(nil, 1) end,
         "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.setTag(5, 1)", function() cc.Node.setTag(5, 1) end,
         "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.setTag(touch, 1)", function() cc.Node.setTag(touch, 1) end,
         "invalid 'self' in function 'lua_cairn_Node_setTag': expected cc.Node, got cc.Touch"},
        {"cc.Node.setTag(tex, 1)", function() cc.Node.setTag(tex, 1) end,
         "invalid 'self' in function 'lua_cairn_Node_setTag': expected cc.Node, got cc.Texture2D"},
        {"cc.Node.getChildren(ev)", function() cc.Node.getChildren(ev) end,
         "invalid 'self' in function 'lua_cairn_Node_getChildren': expected cc.Node, got cc.Event"},
        -- A scene is a node; a node is not a scene.
        {"cc.Scene.getDefaultCamera(node)", function() cc.Scene.getDefaultCamera(node) end,
         "invalid 'self' in function 'lua_cairn_Scene_getDefaultCamera': expected cc.Scene, got cc.Node"},
        -- The Director has no bound base: the Ref functions do not take it.
        {"cc.Ref.retain(director)", function() cc.Ref.retain(director) end,
         "invalid 'self' in function 'lua_cairn_Ref_retain': expected cc.Ref, got cc.Director"},
    }) do
        expect_error(c[3], c[2], c[1])
    end
    expect_true(scene:getChildrenCount() >= 0 and cc.Node.getChildrenCount(scene) >= 0)
    expect_eq(director.retain, nil)
end)
