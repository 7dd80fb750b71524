-- Builder documents read from a script through cc.CCBProxy: the tree, the
-- owner, the lists a script-controlled document leaves in its reader and the
-- Lua names of loaded nodes. The test lends `fixtures`, the fixture folder.

local function proxy()
    cc.FileUtils:getInstance():addSearchPath(fixtures .. "builder/", true)
    return cc.CCBProxy:create()
end

-- The tree of a plain document, with the proxy as owner by default.
case("PlainDocumentTree", function()
    expect_true(type(cc.CCBProxy) == "table" and type(cc.CCBReader) == "table", "the builder module is open")
    local p = proxy()
    local reader = p:createCCBReader()
    local root = p:readCCBFromFile("nodes", reader)
    expect_true(root ~= nil and root:getChildrenCount() == 11, "the document's tree")
    expect_true(p:readCCBFromFile("nodes", p:createCCBReader(), false) ~= nil, "read without an owner")
    expect_eq(p:readCCBFromFile("", reader), nil, "no name, no tree")
end)

-- A script-controlled document keeps its owner lists in the reader and its
-- managers beside the roots that carry them.
case("ScriptControlledDocumentLists", function()
    local p = proxy()
    local sr = p:createCCBReader()
    local doc = p:readCCBFromFile("script", sr)
    if not expect_true(doc ~= nil, "the script-controlled document") then return end
    expect_eq(table.concat(sr:getOwnerCallbackNames(), " "), "onBuy", "owner callbacks")
    expect_eq(table.concat(sr:getOwnerCallbackControlEvents(), " "), "64", "owner control events")
    local outlets = table.concat(sr:getOwnerOutletNames(), " ")
    expect_eq(outlets:sub(1, 5), "a b c", "owner outlets depth first: " .. outlets)
    expect_eq(#sr:getOwnerOutletNodes(), #sr:getOwnerOutletNames(), "an outlet node for every name")
    local managers, nodes = sr:getAnimationManagersForNodes(), sr:getNodesWithAnimationManagers()
    expect_true(#managers == 2 and #nodes == 2, "two documents, two managers")
    for i = 1, 2 do
        expect_eq(tolua.type(managers[i]), "cc.CCBAnimationManager", "manager " .. i)
        expect_true(nodes[i] == doc or nodes[i]:getParent() == doc, "root " .. i)
    end
    local sm = sr:getActionManager()
    expect_eq(sm:getDocumentControllerName(), "MainCtl", "the controller name")
    expect_eq(table.concat(sm:getKeyframeCallbacks(), " "), "1:onTap 2:onEnd", "the Lua keyframe callbacks")
    expect_true(sm:getSequenceId("intro") == 0 and sm:getSequenceDuration("intro") == 2, "the timeline")
    expect_eq(#sm:getSequences(), 0, "sequences never reach Lua")
end)

-- Lua names of loaded nodes and of nodes made here.
case("NodeTypeNames", function()
    local p = proxy()
    local names = {
        {p:readCCBFromFile("layer_gradient", p:createCCBReader()), "cc.LayerGradient"},
        {p:readCCBFromFile("layer_color", p:createCCBReader()), "cc.LayerColor"},
        {p:readCCBFromFile("button", p:createCCBReader()), "cc.ControlButton"},
        {cc.MenuItemAtlasFont:new(), "cc.MenuItemAtlasFont"},
        {cc.Sprite:create(), "cc.Sprite"},
        {cc.Node:create(), "No Support"},
    }
    for i, c in ipairs(names) do expect_eq(p:getNodeTypeName(c[1]), c[2], "name " .. i) end
end)
