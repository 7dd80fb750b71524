-- A seeded walk of changes made from inside visits: handlers of the nodes
-- rich texts place while they format (enter, exit, cleanup) add, remove,
-- reorder, move, clip and visit again lists, clips, rich texts, page views,
-- render textures and the scene, replace the scene and the program states
-- and textures of sprites that queued their draws, while updates draw into
-- render textures and change what was drawn. Every change is
-- allowed to fail as a Lua error; the process must not crash, and under
-- the sanitizer build must stay clean. CI runs 300 frames (`--frames`);
-- REENTRANT_SEED (default 1) and more frames widen it by hand.
local seed = tonumber(os.getenv("REENTRANT_SEED") or "") or 1
math.randomseed(seed)
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local lists, clips, richs, texts, rts, all, clips2, pages, sprites = {}, {}, {}, {}, {}, {}, {}, {}, {}
local depth = 0
local opsDone = 0

local function pick(t)
    if #t == 0 then return nil end
    return t[math.random(#t)]
end

local function alive(n)
    return n ~= nil and pcall(n.getParent, n)
end

local newItem, randomOp

-- A program state of its own, so the sprite is its last holder.
local function ownState()
    return cc.GLProgramState:create(cc.GLProgramCache:getInstance():getGLProgram("ShaderPositionTextureColor_noMVP"))
end

local function customNode()
    local custom = cc.Node:create()
    custom:setContentSize({width = 8, height = 8})
    custom:registerScriptHandler(function(event)
        if depth > 3 then return end
        depth = depth + 1
        for _ = 1, math.random(3) do randomOp() end
        depth = depth - 1
    end)
    return custom
end

local function richText()
    local rich = ccui.RichText:create()
    rich:ignoreContentAdaptWithSize(math.random() < 0.5)
    rich:setContentSize({width = 150, height = 30})
    rich:pushBackElement(ccui.RichElementText:create(1, {r = 255, g = 255, b = 255}, 255, "rich " .. math.random(100), "Arial", 12))
    rich:pushBackElement(ccui.RichElementCustomNode:create(2, {r = 255, g = 255, b = 255}, 255, customNode()))
    richs[#richs + 1] = rich
    all[#all + 1] = rich
    return rich
end

newItem = function()
    local r = math.random()
    if r < 0.3 then return richText() end
    local layout = ccui.Layout:create()
    layout:setContentSize({width = 200, height = 20})
    layout:setBackGroundColorType(1)
    layout:setBackGroundColor({r = 0, g = 200, b = 0})
    if math.random() < 0.2 then layout:setClippingEnabled(true); clips[#clips + 1] = layout end
    local text = ccui.Text:create("item " .. math.random(1000), "Arial", 12)
    text:setPosition({x = 60, y = 10})
    layout:addChild(text)
    texts[#texts + 1] = text
    if math.random() < 0.3 then layout:addChild(richText()) end
    if math.random() < 0.2 then
        local b = ccui.Button:create()
        b:setTitleText("b")
        layout:addChild(b)
        all[#all + 1] = b
    end
    all[#all + 1] = layout
    return layout
end

local function newList(parent)
    local list = ccui.ListView:create()
    list:setDirection(1)
    list:setContentSize({width = 200, height = 100})
    list:setPosition({x = math.random(0, 700), y = math.random(0, 500)})
    for _ = 1, math.random(3, 30) do list:pushBackCustomItem(newItem()) end
    lists[#lists + 1] = list
    all[#all + 1] = list
    parent:addChild(list)
    return list
end

local ops = {
    function() local l = pick(lists); if alive(l) then l:pushBackCustomItem(newItem()) end end,
    function() local l = pick(lists); if alive(l) and #l:getItems() > 0 then l:removeItem(math.random(0, #l:getItems() - 1)) end end,
    function() local l = pick(lists); if alive(l) then l:removeAllItems() end end,
    function() local l = pick(lists); if alive(l) then l:jumpToPercentVertical(math.random(0, 100)) end end,
    function()
        local l = pick(lists)
        if alive(l) then
            local inner = l:getInnerContainer()
            local ch = inner:getChildren()
            if #ch > 0 then inner:reorderChild(ch[math.random(#ch)], math.random(-5, 5)) end
        end
    end,
    function() local l = pick(lists); if alive(l) then l:getInnerContainer():visit() end end,
    function() local l = pick(lists); if alive(l) then l:visit() end end,
    function() local c = pick(clips); if alive(c) then c:visit() end end,
    function() local c = pick(clips); if alive(c) then c:setClippingEnabled(not c:isClippingEnabled()) end end,
    function() local c = pick(clips); if alive(c) then c:setClippingType(math.random(0, 1)) end end,
    function() local r = pick(richs); if alive(r) then r:visit() end end,
    function() local r = pick(richs); if alive(r) then r:formatText() end end,
    function() local r = pick(richs); if alive(r) then r:pushBackElement(ccui.RichElementCustomNode:create(3, {r = 1, g = 1, b = 1}, 255, customNode())) end end,
    function() local r = pick(richs); if alive(r) then r:removeElement(0) end end,
    function() local n = pick(all); if alive(n) then n:removeFromParent() end end,
    function() local n = pick(all); if alive(n) then n:setVisible(not n:isVisible()) end end,
    function() local n = pick(all); if alive(n) then n:visit() end end,
    function() local n = pick(all); if alive(n) then n:setPosition({x = math.random(-500, 1500), y = math.random(-500, 1500)}) end end,
    function() local n = pick(all); if alive(n) then n:setScale(math.random() * 3) end end,
    function() local t = pick(texts); if alive(t) then t:setString("changed " .. math.random(1000)) end end,
    function()
        local rt = pick(rts)
        local n = pick(all)
        if alive(rt) and alive(n) then
            rt:begin()
            n:visit()
            rt:endToLua()
        end
    end,
    function() local n, m = pick(all), pick(all); if alive(n) and alive(m) and n ~= m and not n:getParent() then pcall(function() m:addChild(n) end) end end,
    function() local n = pick(all); if alive(n) then n:removeAllChildren() end end,
    function() if #lists < 30 then newList(pick({scene, pick(lists) or scene})) end end,
    function() local n = pick(all); if alive(n) then n:setLocalZOrder(math.random(-3, 3)) end end,
    function() local n = pick(all); if alive(n) then n:setContentSize({width = math.random(0, 300), height = math.random(0, 300)}) end end,
    function() local l = pick(lists); if alive(l) then l:scrollToPercentVertical(math.random(0, 100), 0.2, true) end end,
    function() local l = pick(lists); if alive(l) then l:jumpToBottom() end end,
    function() local l = pick(lists); if alive(l) then l:insertCustomItem(newItem(), math.random(0, 3)) end end,
    function() local l = pick(lists); if alive(l) then l:setItemsMargin(math.random(0, 10)) end end,
    function() local l = pick(lists); if alive(l) then l:setGravity(math.random(0, 5)) end end,
    function() local l = pick(lists); if alive(l) then l:refreshView() end end,
    function() local l = pick(lists); if alive(l) then l:doLayout() end end,
    function() local l = pick(lists); if alive(l) then l:setInnerContainerSize({width = math.random(0, 500), height = math.random(0, 5000)}) end end,
    function() local r = pick(richs); if alive(r) then r:setMaxLineWidth(math.random(0, 200)) end end,
    function() local r = pick(richs); if alive(r) then r:ignoreContentAdaptWithSize(math.random() < 0.5) end end,
    function() local r = pick(richs); if alive(r) then r:pushBackElement(ccui.RichElementText:create(5, {r = 1, g = 1, b = 1}, 255, "more text " .. math.random(99), "Arial", 10)) end end,
    function() local t = pick(texts); if alive(t) then t:setFontSize(math.random(1, 40)) end end,
    function() local t = pick(texts); if alive(t) then t:setTextAreaSize({width = math.random(0, 100), height = math.random(0, 50)}) end end,
    function() local t = pick(texts); if alive(t) then t:enableOutline({r = 0, g = 0, b = 0, a = 255}, math.random(0, 3)) end end,
    function() local t = pick(texts); if alive(t) then t:enableShadow() end end,
    function() local t = pick(texts); if alive(t) then t:visit() end end,
    function()
        local n = pick(all)
        if alive(n) and n.setEnabled then n:setEnabled(math.random() < 0.5) end
    end,
    function()
        local n = pick(all)
        if alive(n) and n.setBright then n:setBright(math.random() < 0.5) end
    end,
    function()
        local n = pick(all)
        if alive(n) and n.setHighlighted then n:setHighlighted(math.random() < 0.5) end
    end,
    function()
        local n = pick(all)
        if alive(n) and n.setScale9Enabled then n:setScale9Enabled(math.random() < 0.5) end
    end,
    function()
        local n = pick(all)
        if alive(n) and n.setTitleText then n:setTitleText("t" .. math.random(100)) end
    end,
    function()
        local c = pick(clips)
        if alive(c) and c.setBackGroundColorType then c:setBackGroundColorType(math.random(0, 2)) end
    end,
    function()
        local p = pick(all)
        if alive(p) then
            local ps = cc.ParticleSystemQuad:createWithTotalParticles(50)
            ps:setDuration(-1)
            ps:setEmissionRate(30)
            ps:setLife(1)
            ps:setStartSize(4)
            ps:setEndSize(4)
            p:addChild(ps)
            all[#all + 1] = ps
        end
    end,
    function()
        local p = pick(all)
        if alive(p) then
            local d = cc.DrawNode:create()
            d:drawSolidRect({x = 0, y = 0}, {x = math.random(1, 100), y = math.random(1, 100)}, {r = 1, g = 0, b = 0, a = 1})
            p:addChild(d)
            all[#all + 1] = d
        end
    end,
    function()
        local p = pick(all)
        if alive(p) then
            local stencil = cc.DrawNode:create()
            stencil:drawSolidRect({x = 0, y = 0}, {x = 50, y = 50}, {r = 1, g = 1, b = 1, a = 1})
            local c = cc.ClippingNode:create(stencil)
            c:setInverted(math.random() < 0.5)
            c:addChild(newItem())
            p:addChild(c)
            all[#all + 1] = c
            clips2[#clips2 + 1] = c
        end
    end,
    function() local c = pick(clips2); if alive(c) then c:setStencil(cc.DrawNode:create()) end end,
    function() local c = pick(clips2); if alive(c) then c:setInverted(not c:isInverted()) end end,
    function() local c = pick(clips2); if alive(c) then c:visit() end end,
    function()
        local p = pick(all)
        if alive(p) then
            local pv = ccui.PageView:create()
            pv:setContentSize({width = 200, height = 100})
            for _ = 1, math.random(1, 4) do
                local page = ccui.Layout:create()
                page:setContentSize({width = 200, height = 100})
                page:addChild(newItem())
                pv:addPage(page)
            end
            p:addChild(pv)
            all[#all + 1] = pv
            pages[#pages + 1] = pv
        end
    end,
    function() local pv = pick(pages); if alive(pv) then pv:scrollToPage(math.random(0, 4)) end end,
    function() local pv = pick(pages); if alive(pv) then pv:removePageAtIndex(0) end end,
    function() local pv = pick(pages); if alive(pv) then pv:visit() end end,
    function() local rt = pick(rts); if alive(rt) then rt:setAutoDraw(not rt:isAutoDraw()) end end,
    function() local rt = pick(rts); if alive(rt) then rt:clear(0, 0, 0, 1) end end,
    function() local rt = pick(rts); if alive(rt) then rt:visit() end end,
    function()
        if math.random() < 0.02 then
            local s = cc.Scene:create()
            newList(s)
            scene = s
            director:replaceScene(s)
        end
    end,

    function() local n = pick(all); if alive(n) then n:cleanup() end end,
    function()
        local p = pick(all)
        if alive(p) then
            local sprite = cc.Sprite:create()
            sprite:setTextureRect({x = 0, y = 0, width = math.random(1, 40), height = math.random(1, 40)})
            sprite:setGLProgramState(ownState())
            p:addChild(sprite)
            sprites[#sprites + 1] = sprite
            all[#all + 1] = sprite
        end
    end,
    function() local s = pick(sprites); if alive(s) then s:setGLProgramState(ownState()) end end,
    -- The render texture goes with the frame: the sprite holds its texture alone.
    function() local s = pick(sprites); if alive(s) then s:setTexture(cc.RenderTexture:create(8, 8):getSprite():getTexture()) end end,
}

randomOp = function()
    opsDone = opsDone + 1
    local op = ops[math.random(#ops)]
    pcall(op)
end

for _ = 1, 4 do newList(scene) end
for _ = 1, 2 do
    local rt = cc.RenderTexture:create(1920, 1280)
    rt:setPosition({x = 480, y = 320})
    rt:setAutoDraw(math.random() < 0.5)
    rt:setClearColor({r = 0, g = 0, b = 0, a = 1})
    scene:addChild(rt)
    rts[#rts + 1] = rt
    local l = newList(rt)
end
local clipNode = cc.ClippingRectangleNode:create({x = 0, y = 0, width = 300, height = 300})
scene:addChild(clipNode)
newList(clipNode)

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    -- Mark some rich texts to format at the next visit.
    for _ = 1, 3 do
        local r = pick(richs)
        if alive(r) then r:pushBackElement(ccui.RichElementCustomNode:create(4, {r = 1, g = 1, b = 1}, 255, customNode())) end
    end
    if math.random() < 0.3 then randomOp() end
    -- What the scene shows is kept from running out.
    if frame % 20 == 0 then
        local kept = {}
        for _, l in ipairs(lists) do if alive(l) and l:getParent() then kept[#kept + 1] = l end end
        lists = kept
        while #lists < 4 do newList(scene) end
    end
    -- Keep the tables from growing without end.
    if #all > 3000 then
        local keep = {}
        for _, n in ipairs(all) do if alive(n) and n:getParent() then keep[#keep + 1] = n end end
        all = keep
    end
    if frame % 100 == 0 then release_print(string.format("reentrant walk: seed %d, frame %d, %d changes", seed, frame, opsDone)) end
end, 0, false)
director:runWithScene(scene)
