-- Editor files read by scripts, placed small in the free corners of the
-- scene (all three made by res/make_extras.py):
-- - a builder banner (res/ui/banner.ccbi) whose sliding disc reports each
--   turn through a Lua keyframe callback and whose button logs its taps;
-- - an editor scene (res/extras_scene.json) of a sprite and a swinging
--   armature;
-- - an old UI panel (res/extras_panel.json) of an image view and a button.

local M = {}

local TOUCH_UP_INSIDE = 32

local function addBanner(scene, x, y)
    local proxy = cc.CCBProxy:create()
    local reader = proxy:createCCBReader()
    local banner = proxy:readCCBFromFile("res/ui/banner.ccbi", reader)
    if not banner then
        release_print("cairn demo: no banner")
        return
    end
    banner:setPosition(x, y)
    scene:addChild(banner)
    local manager = reader:getActionManager()
    local turns = 0
    manager:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function()
        turns = turns + 1
        release_print(("cairn demo: banner turned %d times"):format(turns))
    end), "1:onTurn")
    local names, nodes = manager:getDocumentCallbackNames(), manager:getDocumentCallbackNodes()
    for i, name in ipairs(names) do
        if name == "onTap" and nodes[i] then
            proxy:setCallback(nodes[i], function() release_print("cairn demo: banner tapped") end, TOUCH_UP_INSIDE)
        end
    end
    -- The document started its sequence while it was read, before the
    -- callback above existed: start it again so every turn reports.
    manager:runAnimationsForSequenceNamed("slide")
end

local function addScene(scene, x, y)
    local node = ccs.SceneReader:getInstance():createNodeWithSceneFile("res/extras_scene.json")
    if not node then
        release_print("cairn demo: no editor scene")
        return
    end
    node:setPosition(x, y)
    scene:addChild(node)
end

local function addPanel(scene, x, y)
    local panel = ccs.GUIReader:getInstance():widgetFromJsonFile("res/extras_panel.json")
    if not panel then
        release_print("cairn demo: no old UI panel")
        return
    end
    panel:setPosition(x, y)
    panel:setScale(0.75)
    local off = panel:getChildByName("off")
    if off then
        off:addClickEventListener(function() release_print("cairn demo: old panel button") end)
    end
    scene:addChild(panel)
end

-- Each piece at the lower left corner of its place, in design points.
function M.add(scene, places)
    addBanner(scene, places.banner[1], places.banner[2])
    addScene(scene, places.scene[1], places.scene[2])
    addPanel(scene, places.panel[1], places.panel[2])
end

return M
