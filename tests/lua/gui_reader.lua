-- Old UI files from a script: the widget tree of ccs.GUIReader, a custom
-- widget class whose Lua parser runs after its base reader, and a UI
-- animation played through ccs.ActionManagerEx. Run by cairn-app --test; a
-- failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
cc.FileUtils:getInstance():addSearchPath(here .. "../fixtures/studio/", true)
cc.FileUtils:getInstance():addSearchPath(here .. "../fixtures/", true)

local reader = ccs.GUIReader:getInstance()
check(tolua.type(reader) == "ccs.GUIReader", "the reader")

-- The tree of a file from before 0.2.5.0: old class names, their keys.
local root = reader:widgetFromJsonFile("ui/v0249.json")
check(root ~= nil and root:getName() == "root", "the root of the old file")
root:retain()
local size = root:getContentSize()
check(size.width == 480 and size.height == 320, "a root of no size takes the design size")
local cases = {
    {"text_button", "ccui.Button"},
    {"button", "ccui.Button"},
    {"label", "ccui.Text"},
    {"area", "ccui.Text"},
    {"image", "ccui.ImageView"},
    {"scroll", "ccui.ScrollView"},
}
for _, c in ipairs(cases) do
    local w = root:getChildByName(c[1])
    check(w ~= nil and tolua.type(w) == c[2], c[1] .. " is a " .. c[2] .. ": " .. tostring(w and tolua.type(w)))
end
check(root:getChildByName("button"):getTitleText() == "Go", "the button's title")
check(root:getChildByName("label"):getString() == "hello", "the label's text")
check(root:getChildByName("image"):getOpacity() == 300 % 256, "an opacity out of range wraps as stored")
check(root:getChildByName("lost") == nil, "an unknown class is dropped")
check(reader:widgetFromJsonFile("ui/broken.json") == nil, "a truncated file gives no tree")
check(reader:widgetFromJsonFile("ui/missing.json") == nil, "no file, no tree")
check(reader:getVersionInteger("0.2.5.0") == 250, "the version as a number")
root:release()

-- A custom class: its base reader sets the name and size, then the Lua
-- parser gets the class, the widget and the file's "customProperty".
local created, parsed = 0, {}
local custom = ccs.CustomGUIReader:create("Probe", function()
    created = created + 1
    return ccui.Widget:create()
end, function(class, widget, json)
    local size = widget:getContentSize()
    parsed[#parsed + 1] = {class = class, name = widget:getName(), json = json, width = size.width}
end)
check(tolua.type(custom) == "ccs.CustomGUIReader", "the custom reader")
local tree = reader:widgetFromJsonFile("ui/v0250.json")
check(tree ~= nil, "the tree of the newer file")
local holder = tree and tree:getChildByName("holder")
check(holder ~= nil and tolua.type(holder) == "ccui.Widget", "the custom widget is the one the script made")
check(created == 6 and #parsed == 6, ("six custom widgets made and parsed: %d, %d"):format(created, #parsed))
local first = parsed[1] or {}
check(first.class == "Probe" and first.name == "holder", "the parser sees the class and the named widget")
check(first.width == 100, "the base reader ran before the parser: width " .. tostring(first.width))
check(type(first.json) == "string" and first.json:find('"speed"') and first.json:find("7"),
      "the custom property as JSON: " .. tostring(first.json))
check(parsed[6] and parsed[6].name == "broken_custom", "a custom property that is not JSON still parses")
check(not pcall(ccs.CustomGUIReader.create, ccs.CustomGUIReader, "Probe"), "create wants three arguments")

-- A UI animation moves its widget from (0, 0) to (100, 50) in one second,
-- then calls back once.
local ui = reader:widgetFromJsonFile("studio_scene/ui_actions.json")
check(ui ~= nil, "the animated file")
ui:retain()
local mover = ui:getChildByName("mover")
local done = 0
local manager = ccs.ActionManagerEx:getInstance()
local move = manager:playActionByName("ui_actions.json", "move", cc.CallFunc:create(function() done = done + 1 end))
check(tolua.type(move) == "ccs.ActionObject" and move:isPlaying(), "the animation plays")
-- Outside a running scene the widget's actions wait paused.
cc.Director:getInstance():getActionManager():resumeTarget(mover)
local actions = cc.Director:getInstance():getActionManager()
-- The first step only starts the clock.
for _ = 1, 11 do actions:update(0.05) end
check(math.abs(mover:getPositionX() - 50) < 1 and math.abs(mover:getPositionY() - 25) < 1,
      ("half way at half time: %.2f, %.2f"):format(mover:getPositionX(), mover:getPositionY()))
-- The object's own per-frame check (the Director's scheduler runs it)
-- calls back only once every node is done.
move:simulationActionUpdate(0)
check(done == 0 and move:isPlaying(), "no callback half way")
for _ = 1, 20 do actions:update(0.05) end
move:simulationActionUpdate(0)
check(mover:getPositionX() == 100 and mover:getPositionY() == 50, "the last frame's position")
check(done == 1 and not move:isPlaying(), "it ends and calls back once: " .. done)
check(manager:playActionByName("ui_actions.json", "absent") == nil, "no animation of that name")
check(manager:getActionByName("ui_actions.json", "move") == move, "the same animation by name")
manager:releaseActions()
ui:release()
