-- Studio scene files from a script: the loaded tree, the action tags of its
-- extension components, and the loader's per-node handler. The test lends
-- `fixtures`, the fixture folder.

local function useStudioFixtures()
    cc.FileUtils:getInstance():addSearchPath(fixtures .. "studio/", true)
end

case("TreeAndExtensionData", function()
    useStudioFixtures()
    local root = cc.CSLoader:createNode("scene_tree.csb")
    expect_true(root ~= nil, "the tree of the file")
    expect_eq(root:getName(), "root")
    local tap = root:getChildByName("tap")
    local group = root:getChildByName("group")
    expect_true(tap ~= nil and group ~= nil, "the named children")
    expect_eq(tolua.type(tap:getComponent("ComExtensionData")), "ccs.ComExtensionData")
    expect_eq(tap:getComponent("ComExtensionData"):getActionTag(), 5, "the action tag of tap")
    expect_eq(tap:getComponent("ComExtensionData"):getCustomProperty(), "w", "its custom property")
    expect_eq(tap:getUserObjectString(), "w", "the node's user text is its extension's custom property")
    expect_eq(group:getComponent("ComExtensionData"):getActionTag(), 6, "the action tag of group")
end)

case("UserTextNeedsExtensionData", function()
    local bare = cc.Node:create()
    expect_eq(bare:getUserObjectString(), "", "a node without extension data has no user text")
    local other = cc.Component:create()
    other:setName("ComExtensionData")
    bare:addComponent(other)
    expect_eq(bare:getUserObjectString(), "", "a plain component under that name carries no user text")
end)

-- Every node below the root reaches the handler once; the root never does.
-- A plain load of the same file first must not change what the handler sees.
local function expectEveryNodeReportedOnce()
    local seen, count = {}, 0
    local tree = cc.CSLoader:createNode("scene_tree.csb", function(node)
        count = count + 1
        seen[node] = (seen[node] or 0) + 1
    end)
    if not expect_true(tree ~= nil, "the tree of the file with a handler") then return end
    expect_eq(seen[tree], nil, "the root is not reported")
    local below = 0
    local function walk(node)
        for _, child in ipairs(node:getChildren()) do
            below = below + 1
            expect_eq(seen[child], 1, "reported once: " .. child:getName())
            walk(child)
        end
    end
    walk(tree)
    expect_true(below > 0, "the tree has nodes below its root")
    expect_eq(count, below, "one report per node below the root")
end

case("HandlerSeesEveryNodeBelowTheRoot", function()
    useStudioFixtures()
    expectEveryNodeReportedOnce()
end)

case("HandlerAfterAPlainLoadOfTheSameFile", function()
    useStudioFixtures()
    expect_true(cc.CSLoader:createNode("scene_tree.csb") ~= nil, "the plain load")
    expectEveryNodeReportedOnce()
end)

case("MissingFileAndBadHandler", function()
    useStudioFixtures()
    expect_eq(cc.CSLoader:createNode("missing.csb"), nil, "no file, no tree")
    expect_true(not pcall(cc.CSLoader.createNode, cc.CSLoader, "scene_tree.csb", 3), "a handler must be a function")
end)
