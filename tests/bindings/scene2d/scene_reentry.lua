-- What a script's handler asks of the scene from inside the engine's own
-- walk: a node that removes itself in the handlers its removal runs, and a
-- frame started from inside a frame.

local director = cc.Director:getInstance()

-- The node events a script's handler hears as its node leaves.
local handlers = {"exitTransitionStart", "exit", "cleanup"}

-- Each way the node is taken out of the running scene; remove(scene,
-- parent, node) does it.
local routes = {
    {"removeChild", function(_, parent, node) parent:removeChild(node) end},
    {"the parent's removeFromParent", function(_, parent) parent:removeFromParent() end},
    {"replaceScene", function() director:replaceScene(cc.Scene:create()); frames(1) end},
}

case("AHandlerThatRemovesItsNodeHearsEachEventOnce", function()
    for _, route in ipairs(routes) do
        for _, handler in ipairs(handlers) do
            local note = handler .. " under " .. route[1]
            local s = runningScene()
            local parent, node = cc.Node:create(), cc.Node:create()
            s:addChild(parent)
            parent:addChild(node)
            local heard, gone = {}, false
            -- Every event is counted; the one under test removes its node.
            node:registerScriptHandler(function(event)
                heard[event] = (heard[event] or 0) + 1
                if event == handler then
                    node:removeFromParent()
                    gone = node:getParent() == nil
                end
            end)
            local ok, err = pcall(route[2], s, parent, node)
            expect_true(ok, note .. ": " .. tostring(err))
            for _, event in ipairs({"exitTransitionStart", "exit", "cleanup"}) do
                expect_eq(heard[event], 1, note .. ": " .. event)
            end
            expect_true(gone, note .. ": removed")
            node, parent = nil, nil
            frames(1)
        end
    end
end)

-- The handler of a removal started inside another removal's handler: each
-- removal still ends, and the node is in no list.
case("AHandlerMayStillMoveItsNodeElsewhere", function()
    local s = runningScene()
    local parent, other, node = cc.Node:create(), cc.Node:create(), cc.Node:create()
    s:addChild(parent)
    s:addChild(other)
    parent:addChild(node)
    local exits = 0
    node:registerScriptHandler(function(event)
        if event ~= "exit" then return end
        exits = exits + 1
        if node:getParent() == parent then
            node:removeFromParent()
            other:addChild(node)
        end
    end)
    parent:removeChild(node)
    expect_true(node:getParent() == other, "moved")
    expect_eq(#parent:getChildren(), 0, "left its first parent")
    expect_eq(exits, 1)
    frames(1)
end)

-- A frame asked for from a GL node's draw (inside the render) and from an
-- enter handler run by a rich text's formatting (inside the visit) is
-- refused: the outer frame ends and the next one runs.
case("NoFrameStartsInsideAFrame", function()
    local starts = {
        {"drawScene", function() director:drawScene() end},
        {"mainLoop", function() director:mainLoop() end},
        {"mainLoop(dt)", function() director:mainLoop(1 / 60) end},
    }
    local heard = ""
    for _, start in ipairs(starts) do
        local s = runningScene()
        local draws = 0
        local glnode = cc.GLNode:create()
        glnode:setContentSize({width = 10, height = 10})
        glnode:registerScriptDrawHandler(function()
            draws = draws + 1
            if draws < 5 then start[2]() end
        end)
        s:addChild(glnode)
        heard = heard .. logged(function() frames(2) end)
        expect_eq(draws, 2, start[1] .. " in the render: one draw a frame")

        local entered = 0
        local rich = ccui.RichText:create()
        local custom = cc.Node:create()
        custom:setContentSize({width = 10, height = 10})
        custom:registerScriptHandler(function(event)
            if event == "enter" then
                entered = entered + 1
                start[2]()
            end
        end)
        rich:pushBackElement(ccui.RichElementCustomNode:create(1, {r = 255, g = 255, b = 255}, 255, custom))
        s:addChild(rich)
        local before = director:getTotalFrames()
        heard = heard .. logged(function() frames(1) end)
        expect_true(entered >= 1, start[1] .. ": the handler ran in the visit")
        expect_eq(director:getTotalFrames(), before + 1, start[1] .. " in the visit: one frame")
        frames(1)
    end
    -- Said once: a script that asks each frame would fill the log.
    local _, times = heard:gsub("refused a frame started inside the frame", "")
    expect_eq(times, 1, heard)
end)
