-- A script builds a scene tree, the Director runs it, and the script reads
-- the tree back through the bindings.

local director = cc.Director:getInstance()

local function buildTree()
    local scene = cc.Scene:create()
    local root = cc.Node:create():setName("root")
    root:setTag(1)
    scene:addChild(root)
    for i = 1, 3 do
        local n = cc.Node:create()
        n:setName("n" .. i):setTag(10 + i):setPosition(i * 10, i * 20)
        root:addChild(n, 3 - i)  -- later children drawn first
    end
    root:addChild(cc.Node:create(), 0, "named")
    director:runWithScene(scene)
    built = scene
end
step("BuildTree", buildTree)

-- After two frames of the tree BuildTree made. engineChildCount() is the
-- root's child count as the engine sees it.
step("ReadTreeBack", function()
    expect_eq(director:getRunningScene() == built, true)
    local root = built:getChildByName("root")
    expect_eq(root:getTag() .. root:getName() .. root:getChildrenCount(), "1root4")
    local n = root:getChildByTag(12)
    expect_eq(n:getName() .. " " .. n:getPosition3D().x .. "," .. n:getPosition3D().y .. " " .. n:getLocalZOrder(),
              "n2 20,40 1")
    expect_eq(root:getChildByTag(12):getParent() == root and root:getParent() == built, true)
    expect_eq(root:getChildByName("named") == root:getChildren()[2], true)
    expect_eq(root:getChildByTag(11):isRunning() and tolua.type(root:getScene()), "cc.Scene")
    -- Children in the order the engine keeps them: sorted by local z order
    -- (arrival breaks ties) by the frames' visits.
    local s = ""
    for _, c in ipairs(root:getChildren()) do s = s .. c:getName() .. ";" end
    expect_eq(s, "n3;named;n2;n1;")

    -- Removal through the bindings takes effect in the engine.
    root:getChildByTag(11):removeFromParent()
    root:removeChildByTag(13, true)
    expect_eq(engineChildCount(), 2)
    root:removeAllChildren(true)
    expect_eq(engineChildCount(), 0)
    director:mainLoop(1 / 60)
    expect_eq(built:getChildByName("root"):getChildrenCount(), 0)
end)

case("SceneStackFromLua", function()
    buildTree()
    director:mainLoop(1 / 60)
    local second = cc.Scene:create()
    director:pushScene(second)
    director:mainLoop(1 / 60)
    expect_eq(director:getRunningScene() == second, true)
    director:popScene()
    director:mainLoop(1 / 60)
    expect_eq(director:getRunningScene() == built, true)
    expect_eq(director:getTotalFrames() > 0, true)
end)
