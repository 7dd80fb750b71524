-- Old UI files from a script: the widget tree of ccs.GUIReader, a custom
-- widget class whose Lua parser runs after its base reader, and a UI
-- animation played through ccs.ActionManagerEx. The test lends `fixtures`,
-- the fixture folder.

local function reader()
    cc.FileUtils:getInstance():addSearchPath(fixtures .. "studio/", true)
    cc.FileUtils:getInstance():addSearchPath(fixtures, true)
    return ccs.GUIReader:getInstance()
end

-- The tree of a file from before 0.2.5.0: old class names, their keys.
case("TreeOfAnOldFile", function()
    local r = reader()
    expect_eq(tolua.type(r), "ccs.GUIReader")
    local root = r:widgetFromJsonFile("ui/v0249.json")
    if not expect_true(root ~= nil, "the root of the old file") then return end
    expect_eq(root:getName(), "root")
    local size = root:getContentSize()
    expect_true(size.width == 480 and size.height == 320, "a root of no size takes the design size")
    for _, c in ipairs({
        {"text_button", "ccui.Button"},
        {"button", "ccui.Button"},
        {"label", "ccui.Text"},
        {"area", "ccui.Text"},
        {"image", "ccui.ImageView"},
        {"scroll", "ccui.ScrollView"},
    }) do
        local w = root:getChildByName(c[1])
        expect_eq(w and tolua.type(w), c[2], c[1])
    end
    expect_eq(root:getChildByName("button"):getTitleText(), "Go", "the button's title")
    expect_eq(root:getChildByName("label"):getString(), "hello", "the label's text")
    expect_eq(root:getChildByName("image"):getOpacity(), 300 % 256, "an opacity out of range wraps as stored")
    expect_eq(root:getChildByName("lost"), nil, "an unknown class is dropped")
    expect_eq(r:widgetFromJsonFile("ui/broken.json"), nil, "a truncated file gives no tree")
    expect_eq(r:widgetFromJsonFile("ui/missing.json"), nil, "no file, no tree")
    expect_eq(r:getVersionInteger("0.2.5.0"), 250, "the version as a number")
end)

-- A custom class: its base reader sets the name and size, then the Lua
-- parser gets the class, the widget and the file's "customProperty".
case("CustomClassParsedAfterItsBaseReader", function()
    local r = reader()
    local created, parsed = 0, {}
    local custom = ccs.CustomGUIReader:create("Probe", function()
        created = created + 1
        return ccui.Widget:create()
    end, function(class, widget, json)
        local size = widget:getContentSize()
        parsed[#parsed + 1] = {class = class, name = widget:getName(), json = json, width = size.width}
    end)
    expect_eq(tolua.type(custom), "ccs.CustomGUIReader")
    local tree = r:widgetFromJsonFile("ui/v0250.json")
    expect_true(tree ~= nil, "the tree of the newer file")
    local holder = tree and tree:getChildByName("holder")
    expect_eq(holder and tolua.type(holder), "ccui.Widget", "the custom widget is the one the script made")
    expect_eq(created, 6, "six custom widgets made")
    expect_eq(#parsed, 6, "six custom widgets parsed")
    local first = parsed[1] or {}
    expect_eq(first.class, "Probe", "the parser sees the class")
    expect_eq(first.name, "holder", "the parser sees the named widget")
    expect_eq(first.width, 100, "the base reader ran before the parser")
    expect_true(type(first.json) == "string" and first.json:find('"speed"') and first.json:find("7"),
                "the custom property as JSON: " .. tostring(first.json))
    expect_eq(parsed[6] and parsed[6].name, "broken_custom", "a custom property that is not JSON still parses")
    expect_true(not pcall(ccs.CustomGUIReader.create, ccs.CustomGUIReader, "Probe"), "create wants three arguments")
end)

-- A UI animation moves its widget from (0, 0) to (100, 50) in one second,
-- then calls back once.
case("AnimationMovesItsWidgetAndCallsBackOnce", function()
    local r = reader()
    local ui = r:widgetFromJsonFile("studio_scene/ui_actions.json")
    if not expect_true(ui ~= nil, "the animated file") then return end
    local mover = ui:getChildByName("mover")
    local done = 0
    local manager = ccs.ActionManagerEx:getInstance()
    local move = manager:playActionByName("ui_actions.json", "move", cc.CallFunc:create(function() done = done + 1 end))
    expect_true(tolua.type(move) == "ccs.ActionObject" and move:isPlaying(), "the animation plays")
    -- Outside a running scene the widget's actions wait paused.
    cc.Director:getInstance():getActionManager():resumeTarget(mover)
    local actions = cc.Director:getInstance():getActionManager()
    -- The first step only starts the clock.
    for _ = 1, 11 do actions:update(0.05) end
    expect_true(math.abs(mover:getPositionX() - 50) < 1 and math.abs(mover:getPositionY() - 25) < 1,
                ("half way at half time: %.2f, %.2f"):format(mover:getPositionX(), mover:getPositionY()))
    -- The object's own per-frame check (the Director's scheduler runs it)
    -- calls back only once every node is done.
    move:simulationActionUpdate(0)
    expect_true(done == 0 and move:isPlaying(), "no callback half way")
    for _ = 1, 20 do actions:update(0.05) end
    move:simulationActionUpdate(0)
    expect_true(mover:getPositionX() == 100 and mover:getPositionY() == 50, "the last frame's position")
    expect_eq(done, 1, "it calls back once")
    expect_true(not move:isPlaying(), "it ends")
    expect_eq(manager:playActionByName("ui_actions.json", "absent"), nil, "no animation of that name")
    expect_eq(manager:getActionByName("ui_actions.json", "move"), move, "the same animation by name")
    manager:releaseActions()
end)
