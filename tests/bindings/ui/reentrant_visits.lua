-- A list changed and visited again by a script in the middle of its own
-- visit. A rich text among the items formats at its visit; the enter
-- handler of the custom node it places runs then, changes the list (adds,
-- removes, reorders items) and visits the list's inner container again
-- before the outer visit has reached the items after the rich text.

local director = cc.Director:getInstance()

local function frames(n)
    for _ = 1, n do director:mainLoop(1 / 60) end
end

local function item(name)
    local layout = ccui.Layout:create()
    layout:setContentSize({width = 200, height = 20})
    layout:setBackGroundColorType(1)
    layout:setBackGroundColor({r = 0, g = 200, b = 0})
    local text = ccui.Text:create(name, "Arial", 12)
    text:setPosition({x = 60, y = 10})
    layout:addChild(text)
    return layout
end

-- A list of `count` items, the rich text third, of which the view shows five.
local function listWithRichText(count, onEnter)
    local list = ccui.ListView:create()
    list:setDirection(1)
    list:setContentSize({width = 200, height = 100})
    list:setPosition({x = 10, y = 10})
    local rich = ccui.RichText:create()
    local custom = cc.Node:create()
    custom:setContentSize({width = 10, height = 10})
    custom:registerScriptHandler(function(event)
        if event == "enter" then onEnter(list, rich) end
    end)
    rich:pushBackElement(ccui.RichElementCustomNode:create(1, {r = 255, g = 255, b = 255}, 255, custom))
    for i = 1, count do
        if i == 3 then list:pushBackCustomItem(rich) end
        list:pushBackCustomItem(item("item " .. i))
    end
    return list, rich
end

-- The rich text is formatting while the handler runs: it is left out of the
-- nested visit (visiting it again is its own business).
local function visitAgain(list, rich)
    rich:setVisible(false)
    list:getInnerContainer():visit()
    rich:setVisible(true)
end

local changes = {
    {"AddsItems", function(list, rich)
        for i = 1, 40 do list:pushBackCustomItem(item("added " .. i)) end
        visitAgain(list, rich)
    end},
    {"RemovesItemsBeforeAndAfter", function(list, rich)
        -- Item 0 has queued its draw already; nothing else holds it.
        for _, index in ipairs({0, 29, 5}) do list:removeItem(index) end
        visitAgain(list, rich)
    end},
    {"ReordersItems", function(list, rich)
        local inner = list:getInnerContainer()
        local children = inner:getChildren()
        for i = #children, 1, -1 do inner:reorderChild(children[i], -i) end
        visitAgain(list, rich)
    end},
    {"VisitsTwiceThenEmptiesTheList", function(list, rich)
        visitAgain(list, rich)
        list:pushBackCustomItem(item("late"))
        visitAgain(list, rich)
        list:removeAllItems()
    end},
}

-- Each change in a scene of its own.
local function run(change)
    local calls = 0
    local armed = false
    local scene = cc.Scene:create()
    local list, rich = listWithRichText(30, function(l, r)
        if not armed then return end
        calls = calls + 1
        -- Once: the nested visit places nothing again.
        if calls == 1 then change[2](l, r) end
    end)
    scene:addChild(list)
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
    -- A frame first, so the items have left the frame's autorelease pool:
    -- one removed from then on is freed at once unless something holds it.
    -- The rich text then formats again at its next visit, which places its
    -- custom node again and runs the handler.
    frames(1)
    armed = true
    rich:pushBackElement(ccui.RichElementText:create(2, {r = 255, g = 255, b = 255}, 255, "more", "Arial", 12))
    frames(3)
    expect_true(calls >= 1, "the handler ran during a visit")
    -- The list keeps working: scrolled through and back.
    list:jumpToBottom()
    frames(1)
    list:jumpToTop()
    frames(1)
    for _, it in ipairs(list:getItems()) do expect_true(it:getParent() == list:getInnerContainer()) end
end

case("AddsItemsAndVisitsTheListAgain", function() run(changes[1]) end)
case("RemovesItemsAndVisitsTheListAgain", function() run(changes[2]) end)
case("ReordersItemsAndVisitsTheListAgain", function() run(changes[3]) end)
case("VisitsTheListTwiceThenEmptiesIt", function() run(changes[4]) end)

-- Every change in one case, a scene each, as a game replaces its scenes:
-- the items removed mid-frame and the scenes replaced go only once what
-- they queued is drawn.
case("EveryChangeInTurnInScenesOfTheirOwn", function()
    for _, change in ipairs(changes) do run(change) end
    for _, change in ipairs(changes) do run(change) end
end)
