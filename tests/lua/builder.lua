-- Builder documents read from a script through cc.CCBProxy: the tree, the
-- owner, the lists a script-controlled document leaves in its reader and the
-- Lua names of loaded nodes. Run by cairn-app --test; a failure names the
-- file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
cc.FileUtils:getInstance():addSearchPath(here .. "../fixtures/builder/", true)

check(type(cc.CCBProxy) == "table" and type(cc.CCBReader) == "table", "the builder module is open at launch")
local proxy = cc.CCBProxy:create()
proxy:retain()

-- The tree of a plain document, with the proxy as owner by default.
local reader = proxy:createCCBReader()
local root = proxy:readCCBFromFile("nodes", reader)
check(root ~= nil and root:getChildrenCount() == 11, "the document's tree")
check(proxy:readCCBFromFile("nodes", proxy:createCCBReader(), false) ~= nil, "read without an owner")
check(proxy:readCCBFromFile("", reader) == nil, "no name, no tree")

-- A script-controlled document keeps its owner lists in the reader and its
-- managers beside the roots that carry them.
local sr = proxy:createCCBReader()
local doc = proxy:readCCBFromFile("script", sr)
check(doc ~= nil, "the script-controlled document")
check(table.concat(sr:getOwnerCallbackNames(), " ") == "onBuy", "owner callbacks")
check(table.concat(sr:getOwnerCallbackControlEvents(), " ") == "64", "owner control events")
local outlets = table.concat(sr:getOwnerOutletNames(), " ")
check(outlets:sub(1, 5) == "a b c", "owner outlets depth first: " .. outlets)
check(#sr:getOwnerOutletNodes() == #sr:getOwnerOutletNames(), "an outlet node for every name")
local managers, nodes = sr:getAnimationManagersForNodes(), sr:getNodesWithAnimationManagers()
check(#managers == 2 and #nodes == 2, "two documents, two managers")
for i = 1, 2 do
    check(tolua.type(managers[i]) == "cc.CCBAnimationManager", "manager " .. i)
    check(nodes[i] == doc or nodes[i]:getParent() == doc, "root " .. i)
end
local sm = sr:getActionManager()
check(sm:getDocumentControllerName() == "MainCtl", "the controller name")
check(table.concat(sm:getKeyframeCallbacks(), " ") == "1:onTap 2:onEnd", "the Lua keyframe callbacks")
check(sm:getSequenceId("intro") == 0 and sm:getSequenceDuration("intro") == 2, "the timeline")
check(#sm:getSequences() == 0, "sequences never reach Lua")

-- Lua names of loaded nodes and of nodes made here.
local names = {
    {proxy:readCCBFromFile("layer_gradient", proxy:createCCBReader()), "cc.LayerGradient"},
    {proxy:readCCBFromFile("layer_color", proxy:createCCBReader()), "cc.LayerColor"},
    {proxy:readCCBFromFile("button", proxy:createCCBReader()), "cc.ControlButton"},
    {cc.MenuItemAtlasFont:new(), "cc.MenuItemAtlasFont"},
    {cc.Sprite:create(), "cc.Sprite"},
    {cc.Node:create(), "No Support"},
}
for i, c in ipairs(names) do
    local got = proxy:getNodeTypeName(c[1])
    check(got == c[2], ("name %d: %s, not %s"):format(i, tostring(got), c[2]))
end

proxy:release()
