-- Studio scene files from a script: the loaded tree, the action tags of its
-- extension components, and the loader's per-node handler. Run by
-- cairn-app --test; a failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
cc.FileUtils:getInstance():addSearchPath(here .. "../fixtures/studio/", true)

local root = cc.CSLoader:createNode("scene_tree.csb")
check(root ~= nil, "the tree of the file")
check(root:getName() == "root", "the root by name")
local tap = root:getChildByName("tap")
local group = root:getChildByName("group")
check(tap ~= nil and group ~= nil, "the named children")
check(tolua.type(tap:getComponent("ComExtensionData")) == "ccs.ComExtensionData", "the extension component")
check(tap:getComponent("ComExtensionData"):getActionTag() == 5, "the action tag of tap")
check(tap:getComponent("ComExtensionData"):getCustomProperty() == "w", "its custom property")
check(tap:getUserObjectString() == "w", "the node's user text is its extension's custom property")
local bare = cc.Node:create()
check(bare:getUserObjectString() == "", "a node without extension data has no user text")
local other = cc.Component:create()
other:setName("ComExtensionData")
bare:addComponent(other)
check(bare:getUserObjectString() == "", "a plain component under that name carries no user text")
check(group:getComponent("ComExtensionData"):getActionTag() == 6, "the action tag of group")

-- Every node below the root reaches the handler once; the root never does.
local seen, count = {}, 0
local tree = cc.CSLoader:createNode("scene_tree.csb", function(node)
    count = count + 1
    seen[node] = (seen[node] or 0) + 1
end)
check(tree ~= nil and seen[tree] == nil, "the root is not reported")
local below = 0
local function walk(node)
    for _, child in ipairs(node:getChildren()) do
        below = below + 1
        check(seen[child] == 1, "reported once: " .. child:getName())
        walk(child)
    end
end
walk(tree)
check(below > 0 and count == below, ("%d reports for %d nodes"):format(count, below))

check(cc.CSLoader:createNode("missing.csb") == nil, "no file, no tree")
check(not pcall(cc.CSLoader.createNode, cc.CSLoader, "scene_tree.csb", 3), "a handler must be a function")
