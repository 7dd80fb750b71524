-- Scripts that run in the middle of a visit (the enter and exit handlers of
-- the nodes a rich text adds and drops while it formats) and visit again a
-- stencil clip around them, or the rich text itself.

local director = cc.Director:getInstance()
local renderer = director:getRenderer()

-- A rich text whose one custom node calls back on "enter" and "exit".
local function richTextCallingBack(callback)
    local rt = ccui.RichText:create()
    rt:ignoreContentAdaptWithSize(true)
    local node = cc.Node:create()
    node:setContentSize({width = 10, height = 10})
    node:registerScriptHandler(function(event)
        if event == "enter" or event == "exit" then callback(event) end
    end)
    rt:pushBackElement(ccui.RichElementCustomNode:create(1, {r = 255, g = 255, b = 255}, 255, node))
    return rt, node
end

-- The next visit formats again: the rows are built anew.
local function reformat(rt)
    rt:pushBackElement(ccui.RichElementNewLine:create(9, {r = 255, g = 255, b = 255}, 255))
end

local function stencilLayout()
    local l = ccui.Layout:create()
    l:setContentSize({width = 100, height = 100})
    l:setClippingEnabled(true)
    return l
end

-- Its saved scissor box belongs to the visit under way too.
local function scissorLayout()
    local l = stencilLayout()
    l:setClippingType(1)
    return l
end

local function clippingNode()
    local stencil = cc.DrawNode:create()
    stencil:drawSolidRect({x = 0, y = 0}, {x = 100, y = 100}, {r = 1, g = 1, b = 1, a = 1})
    return cc.ClippingNode:create(stencil)
end

local function scrollView(kind)
    return function()
        local v = kind:create()
        v:setContentSize({width = 100, height = 100})
        return v
    end
end

-- Each clip is visited again from inside its own visit, on the first format
-- (the node enters) and on a later one (it exits and enters again). The
-- nested visit is refused with a log line, and the clip is drawn once, as
-- in a frame where nothing visits it again.
case("AClipVisitedAgainFromItsOwnVisitIsRefused", function()
    local clips = {
        {"a stencil-clipping Layout", stencilLayout},
        {"a scissor-clipping Layout", scissorLayout},
        {"a ClippingNode", clippingNode},
        {"a ScrollView", scrollView(ccui.ScrollView)},
        {"a ListView", scrollView(ccui.ListView)},
        {"a PageView", scrollView(ccui.PageView)},
    }
    for _, entry in ipairs(clips) do
        local name = entry[1]
        local scene = runningScene()
        local clip = entry[2]()
        local calls = {}
        local rt = richTextCallingBack(function(event)
            calls[#calls + 1] = event
            clip:visit()
        end)
        if clip.addPage then
            local page = ccui.Layout:create()
            page:addChild(rt)
            clip:addPage(page)
        else
            clip:addChild(rt)
        end
        clip:addChild(cc.LayerColor:create({r = 0, g = 255, b = 0, a = 255}, 50, 50))
        scene:addChild(clip)
        local said = logged(function() frames(1) end)
        local drawn = renderer:getDrawnBatches()
        expect_eq(table.concat(calls, ","), "enter", name)
        expect_true(said:find("visited again during its own visit", 1, true) ~= nil, name .. ": " .. said)

        -- Formatting again drops the node and adds it back.
        reformat(rt)
        said = logged(function() frames(1) end)
        expect_eq(table.concat(calls, ","), "enter,exit,enter", name)
        expect_true(said:find("visited again during its own visit", 1, true) ~= nil, name .. ": " .. said)

        -- A frame that formats nothing draws the same.
        frames(1)
        expect_true(drawn > 0, name)
        expect_eq(renderer:getDrawnBatches(), drawn, name)

        -- Visits from outside any visit of the clip are not refused.
        said = logged(function()
            clip:visit()
            frames(1)
        end)
        expect_eq(said, "", name)
        clip:removeFromParent()
    end
    frames(1)
end)

-- Two clips, each visiting the other from inside the inner one's visit:
-- the outer is being visited and refuses; nothing queues a group into a
-- group that holds it.
case("NestedClipsVisitingEachOtherAreRefused", function()
    local scene = runningScene()
    local outer = stencilLayout()
    local inner = clippingNode()
    local rt = richTextCallingBack(function()
        outer:visit()
        inner:visit()
    end)
    inner:addChild(rt)
    outer:addChild(inner)
    scene:addChild(outer)
    local said = logged(function() frames(1) end)
    local _, refusals = said:gsub("visited again during its own visit", "")
    expect_eq(refusals, 2, said)
    outer:removeFromParent()
    frames(1)
end)

-- A rich text visited, formatted or asked for its size from the handlers of
-- its own nodes while it formats: the nested request waits for the pass
-- under way, and what the handlers changed is formatted on the next visit.
case("ARichTextReenteredWhileItFormats", function()
    local requests = {
        {"visit", function(rt) rt:visit() end},
        {"formatText", function(rt) rt:formatText() end},
        {"setMaxLineWidth", function(rt) rt:setMaxLineWidth(50) end},
        {"xxgetRealSize", function(rt) rt:xxgetRealSize() end},
    }
    for _, request in ipairs(requests) do
        local name = request[1]
        local scene = runningScene()
        local rt
        local added
        local calls = 0
        rt = richTextCallingBack(function(event)
            calls = calls + 1
            request[2](rt)
            -- A change made from inside the pass is not lost.
            if event == "enter" and not added then
                added = cc.Node:create()
                added:setContentSize({width = 7, height = 3})
                rt:pushBackElement(ccui.RichElementCustomNode:create(2, {r = 255, g = 255, b = 255}, 255, added))
            end
        end)
        scene:addChild(rt)
        frames(1)
        expect_true(calls >= 1, name)
        frames(1)
        expect_true(added ~= nil and added:getParent() == rt, name .. ": the element added while formatting")
        expect_eq(rt:xxgetRealSize().width, 17, name)
        reformat(rt)
        frames(1)
        expect_true(added:getParent() == rt, name)
        rt:removeFromParent()
    end
    frames(1)
end)

-- A handler that lets go of the clip or the rich text whose visit runs it,
-- which only the scene held: the visit under way finishes on a node that is
-- still there, and the frame draws what it queued.
case("AClipOrRichTextLetGoOfDuringItsVisit", function()
    local holders = {
        {"a stencil-clipping Layout", stencilLayout},
        {"a ClippingNode", clippingNode},
        {"a ScrollView", scrollView(ccui.ScrollView)},
        {"the rich text itself", nil},
    }
    for _, entry in ipairs(holders) do
        local scene = runningScene()
        local armed, ran = false, false
        local rt = richTextCallingBack(function(event)
            if armed and event == "enter" then
                ran = true
                armed = false
                scene:getChildByName("holder"):removeFromParent()
            end
        end)
        local holder = rt
        if entry[2] then
            holder = entry[2]()
            holder:addChild(rt)
        end
        holder:setName("holder")
        scene:addChild(holder)
        -- The frame's pool lets go of what create made.
        frames(1)
        armed = true
        reformat(rt)
        frames(1)
        expect_true(ran, entry[1])
        expect_true(scene:getChildByName("holder") == nil, entry[1])
    end
    frames(1)
end)

-- What a draw read is let go of before the frame is drawn, by its last
-- holder and not by a parent: the clip's stencil switched off or replaced,
-- a label's old text, a node the script visited and released. Each was
-- drawn into a render texture by the script, so its commands wait for the
-- frame's render; the frame draws them, and the node goes after.
case("WhatADrawReadLivesUntilTheFrameIsDrawn", function()
    local routes = {
        {"a layout's stencil switched off", function(target)
            local l = stencilLayout()
            l:addChild(cc.LayerColor:create({r = 0, g = 255, b = 0, a = 255}, 50, 50))
            target:addChild(l)
            return l, function() l:setClippingEnabled(false) end
        end},
        {"a layout's stencil changed for a scissor", function(target)
            local l = stencilLayout()
            target:addChild(l)
            return l, function() l:setClippingType(1) end
        end},
        {"a clipping node's stencil replaced", function(target)
            local c = clippingNode()
            c:addChild(cc.LayerColor:create({r = 0, g = 255, b = 0, a = 255}, 50, 50))
            target:addChild(c)
            return c, function() c:setStencil(cc.DrawNode:create()) end
        end},
        {"a label's text changed and drawn again", function(target)
            local label = cc.Label:createWithSystemFont("first", "Arial", 20)
            target:addChild(label)
            return label, function()
                label:setString("second")
                label:visit()
            end
        end},
        {"a node the script visited and released", function()
            local sprite = cc.Sprite:create()
            sprite:setTextureRect({x = 0, y = 0, width = 8, height = 8})
            sprite:retain()
            return sprite, function() sprite:release() end
        end},
    }
    for _, route in ipairs(routes) do
        local name = route[1]
        local scene = runningScene()
        local target = cc.RenderTexture:create(64, 64)
        scene:addChild(target)
        local holder = cc.Node:create()
        holder:retain()
        local node, letGo = route[2](holder)
        frames(1)
        target:begin()
        node:visit()
        target:endToLua()
        letGo()
        frames(1)
        expect_true(renderer:getDrawnBatches() > 0, name)
        holder:release()
        target:removeFromParent()
    end
    frames(1)
end)

-- A handler that runs while a node is destroyed (the cleanup of its
-- children) and reaches for it finds it gone: a saved handle raises, and
-- the child's parent reads as nil.
case("AHandlerRunByADestructorFindsItsNodeGone", function()
    local scene = runningScene()
    local rt
    local cleanups, visited, parent = 0, nil, nil
    rt = richTextCallingBack(function() end)
    local node = cc.Node:create()
    node:registerScriptHandler(function(event)
        if event ~= "cleanup" then return end
        cleanups = cleanups + 1
        visited = pcall(rt.visit, rt)
        parent = node:getParent()
    end)
    rt:pushBackElement(ccui.RichElementCustomNode:create(2, {r = 255, g = 255, b = 255}, 255, node))
    scene:addChild(rt)
    frames(1)
    expect_true(node:getParent() == rt)
    -- The scene held it alone: its removal cleans it up (the handler finds
    -- it), then its destructor cleans its children up again.
    rt:removeFromParent()
    expect_true(cleanups >= 2, "the destructor's cleanup ran the handler")
    expect_eq(visited, false)
    expect_eq(parent, nil)
end)
