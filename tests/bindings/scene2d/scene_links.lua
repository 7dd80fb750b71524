-- Every link a walk of the scene follows (a child list, a protected list, a
-- stencil, a grid's target, a render texture's sprite, a view's inner
-- container, a bone's child bones): a cycle through it, or a chain past the
-- engine's depth limit, is refused with a log line, and frames, searches
-- and removals of what was built come through.

local director = cc.Director:getInstance()
local LIMIT = 1000

local function said(text, fragment, note)
    expect_true(text:find(fragment, 1, true) ~= nil, note .. ": " .. text)
end

local function clip()
    local c = cc.ClippingNode:create()
    c:addChild(cc.Node:create())
    return c
end

local function view()
    local v = ccui.ScrollView:create()
    v:setContentSize({width = 10, height = 10})
    v:setName("view")
    return v
end

-- `top` and n nodes made by `make`, each linked below the one before.
local function linkChain(top, n, make, link)
    local at = top
    for _ = 1, n do
        local next = make()
        link(at, next)
        at = next
    end
    return top
end

-- Each kind: close(a, b) tries to make a and b hold each other; it answers
-- the nodes whose link must be as it was. chain(n) links n new holders one
-- below the other and answers the top.
local kinds = {
    {"child",
     make = function() return cc.Node:create(), cc.Node:create() end,
     close = function(a, b) a:addChild(b); b:addChild(a) end,
     held = function(a, b) return a:getParent() == nil and b:getParent() == a end,
     chain = function(n)
         return linkChain(cc.Node:create(), n, function() return cc.Node:create() end, function(a, b) a:addChild(b) end)
     end},
    {"protected child",
     make = function() return cc.ProtectedNode:create(), cc.ProtectedNode:create() end,
     close = function(a, b) a:addProtectedChild(b); b:addProtectedChild(a) end,
     held = function(a, b) return a:getParent() == nil and b:getParent() == a end,
     chain = function(n)
         local make = function() return cc.ProtectedNode:create() end
         return linkChain(make(), n, make, function(a, b) a:addProtectedChild(b) end)
     end},
    {"stencil",
     make = function() return clip(), clip() end,
     close = function(a, b) a:setStencil(b); b:setStencil(a) end,
     held = function(a, b) return a:getStencil() == b and b:getStencil() == nil end,
     chain = function(n) return linkChain(clip(), n, clip, function(a, b) a:setStencil(b) end) end},
    {"stencil that holds its clip",
     make = function() return clip(), cc.Node:create() end,
     close = function(a, b) a:setStencil(b); b:addChild(a) end,
     held = function(a, b) return a:getStencil() == b and a:getParent() == nil end},
    {"grid target",
     make = function() return cc.NodeGrid:create(), cc.NodeGrid:create() end,
     close = function(a, b) a:setTarget(b); b:setTarget(a) end,
     chain = function(n)
         local make = function() return cc.NodeGrid:create() end
         return linkChain(make(), n, make, function(a, b) a:setTarget(b) end)
     end},
    {"render-texture sprite",
     make = function() return cc.RenderTexture:create(4, 4), cc.Sprite:create() end,
     close = function(a, b) a:setSprite(b); b:addChild(a) end,
     held = function(a, b) return a:getSprite() == b and a:getParent() == nil end,
     -- Each step is a render texture whose sprite holds the next one.
     chain = function(n)
         local make = function() return cc.RenderTexture:create(2, 2) end
         return linkChain(make(), n / 2, make, function(a, b)
             local s = cc.Sprite:create()
             a:setSprite(s)
             s:addChild(b)
         end)
     end},
    {"inner container",
     make = function()
         local v = view()
         v:removeProtectedChild(v:getInnerContainer())
         return v, v:getInnerContainer()
     end,
     close = function(v) v:addChild(v) end,
     held = function(v) return v:getParent() == nil and #v:getChildren() == 0 end,
     -- Views without their inner containers, each added to the one above.
     chain = function(n)
         return linkChain(view(), n / 2, view, function(a, b)
             a:removeProtectedChild(a:getInnerContainer())
             a:addChild(b)
         end)
     end},
    {"bone",
     make = function() return ccs.Bone:create("a"), ccs.Bone:create("b") end,
     close = function(a, b) a:addChildBone(b); b:addChildBone(a) end,
     held = function(a, b) return a:getParentBone() == nil and b:getParentBone() == a end,
     -- Taken by a second bone, even once its link is dropped, b could
     -- then hold a.
     close2 = function(a, b)
         local c = ccs.Bone:create("c")
         c:addChildBone(b)
         b:setParentBone(nil)
         c:addChildBone(b)
         b:addChildBone(a)
     end,
     chain = function(n)
         local top = ccs.Bone:create("top")
         local at, first = top, nil
         for i = 1, n do
             local b = ccs.Bone:create("b" .. i)
             at:addChildBone(b)
             first = first or b
             at = b
         end
         return top, first
     end},
}

case("NoLinkClosesACycle", function()
    local s = runningScene()
    for _, kind in ipairs(kinds) do
        local a, b = kind.make()
        local text = logged(function() kind.close(a, b) end)
        expect_true(text:find("ancestor", 1, true) ~= nil, kind[1] .. ": " .. text)
        if kind.held then expect_true(kind.held(a, b), kind[1] .. ": the links are as they were") end
        if kind.close2 then
            text = logged(function() kind.close2(a, b) end)
            expect_true(text:find("held by another bone", 1, true) ~= nil and text:find("still holds", 1, true) ~= nil,
                        kind[1] .. ": " .. text)
            expect_true(kind.held(a, b), kind[1] .. ": held by one bone")
        end
        s:addChild(a)
        frames()
        expect_true(ccui.Helper:seekWidgetByName(s, "none") == nil, kind[1] .. ": a search ends")
        s:removeChild(a)
    end
    frames()
end)

case("NoLinkMakesAChainPastTheLimit", function()
    local s = runningScene()
    for _, kind in ipairs(kinds) do
        if kind.chain then
            local top, first
            local text = logged(function() top, first = kind.chain(LIMIT + 10) end)
            said(text, "more than " .. LIMIT .. " levels deep", kind[1])
            if first then
                top:update(1 / 60)
                first:removeFromParent(true)
                expect_true(first:getParentBone() == nil, kind[1] .. ": removed")
            else
                -- Too deep for the scene as a whole: visited on its own,
                -- then searched.
                top:visit()
                local found = 0
                top:enumerateChildren("//none", function() found = found + 1 end)
                expect_eq(found, 0, kind[1] .. ": searched")
                expect_true(ccui.Helper:seekWidgetByTag(top, 12345) == nil, kind[1] .. ": a search ends")
                expect_true(ccui.Helper:seekWidgetByName(top, "none") == nil, kind[1] .. ": a search ends")
            end
            top = nil
            frames()
        end
    end
end)

-- A link made top-down is counted from the holder's own links above it:
-- the chain stops at the limit wherever it is built from.
case("AChainBuiltFromTheBottomStopsAtTheLimitToo", function()
    local text = logged(function()
        local at = clip()
        for _ = 1, LIMIT + 10 do
            local c = clip()
            c:setStencil(at)
            if c:getStencil() ~= at then break end
            at = c
        end
    end)
    said(text, "more than " .. LIMIT .. " levels deep", "stencils")
    frames()
end)
