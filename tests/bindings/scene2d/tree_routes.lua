-- Every route by which a script moves a node, and what the tree must still
-- be after it: each child is in the list of the one node its parent link
-- names, once, and no node is more than 1000 links below its root (the
-- engine's limit). What would break either is refused with a log line and
-- changes nothing.

local director = cc.Director:getInstance()
local LIMIT = 1000

local function depth(node)
    local d = 0
    while node:getParent() do
        node = node:getParent()
        d = d + 1
    end
    return d
end

-- How many times `node` is in `list`.
local function count(list, node)
    local n = 0
    for _, c in ipairs(list) do
        if c == node then n = n + 1 end
    end
    return n
end

-- The one holder of each child among `nodes` is the node its link names,
-- and a node no list holds names none of them.
local function expect_tree(nodes, note)
    for _, child in ipairs(nodes) do
        local holders, times = {}, 0
        for _, n in ipairs(nodes) do
            local k = count(n:getChildren(), child)
            if k > 0 then
                holders[#holders + 1] = n
                times = times + k
            end
        end
        if times > 0 then
            expect_eq(times, 1, note .. ": held once")
            expect_true(holders[1] == child:getParent(), note .. ": held by the node its link names")
        end
    end
end

local function refused(fragment)
    return function(said, note) expect_true(said:find(fragment, 1, true) ~= nil, note .. ": " .. said) end
end
local function quiet(said, note) expect_eq(said, "", note) end

-- p holds c (which holds g); q is on its own; pn holds pc as a protected
-- child under tag 7; l is on its own.
case("EveryRouteLeavesATree", function()
    local routes = {
        {"setParent(nil) on a held child", function(w) w.c:setParent(nil) end, "p", refused("held by its parent")},
        {"setParent to another node", function(w) w.c:setParent(w.q) end, "p", refused("held by its parent")},
        {"setParent to its holder", function(w) w.c:setParent(w.p) end, "p", quiet},
        {"setParent(nil), then addChild elsewhere", function(w)
            w.c:setParent(nil)
            w.q:addChild(w.c)
        end, "p", refused("already has a parent")},
        {"setParent(nil), then addChild to the holder", function(w)
            w.c:setParent(nil)
            w.p:addChild(w.c)
        end, "p", refused("already has a parent")},
        {"setParent(nil), then removal and re-adding", function(w)
            w.c:setParent(nil)
            w.p:removeChild(w.c, false)
            w.p:addChild(w.c)
        end, "p", refused("held by its parent")},
        {"removal, then another holder", function(w)
            w.p:removeChild(w.c, false)
            w.q:addChild(w.c)
        end, "q", quiet},
        {"removeFromParent, then a link alone", function(w)
            w.c:removeFromParent()
            w.c:setParent(w.q)
        end, "q", quiet},
        {"a link alone, then addChild", function(w)
            w.c:removeFromParent()
            w.c:setParent(w.q)
            w.q:addChild(w.c)
            w.p:addChild(w.c)
        end, "q", refused("already has a parent")},
        {"a link alone, dropped, then addChild", function(w)
            w.c:removeFromParent()
            w.c:setParent(w.q)
            w.c:setParent(nil)
            w.q:addChild(w.c)
        end, "q", quiet},
        {"a link alone, then reordered by its parent", function(w)
            w.l:setParent(w.p)
            w.p:reorderChild(w.l, 3)
            w.l:setLocalZOrder(5)
            w.p:removeChild(w.l)
        end, "p", quiet},
        {"the holder under its child", function(w)
            w.c:setParent(nil)
            w.g:addChild(w.p)
        end, "p", refused("one of its ancestors")},
        {"a protected child's link dropped, then adds", function(w)
            w.pc:setParent(nil)
            w.q:addChild(w.pc)
            w.pn:addProtectedChild(w.pc)
        end, "p", refused("held by its parent")},
        {"a protected child linked to another node", function(w) w.pc:setParent(w.q) end, "p",
         refused("held by its parent")},
        {"a protected child removed, then a child elsewhere", function(w)
            w.pn:removeProtectedChild(w.pc, false)
            w.q:addChild(w.pc)
        end, "p", quiet},
        {"a protected child reordered, then removed twice", function(w)
            w.pn:reorderProtectedChild(w.pc, 2)
            w.pn:removeProtectedChild(w.pc, false)
            w.pn:removeProtectedChild(w.pc, false)
            w.pn:addProtectedChild(w.pc, 1, 7)
        end, "p", quiet},
    }
    for _, route in ipairs(routes) do
        local name, act, cHolder, said = route[1], route[2], route[3], route[4]
        local w = {p = cc.Node:create(), q = cc.Node:create(), c = cc.Node:create(), g = cc.Node:create(),
                   l = cc.Node:create(), pn = cc.ProtectedNode:create(), pc = cc.Node:create()}
        w.p:addChild(w.c)
        w.c:addChild(w.g)
        w.pn:addProtectedChild(w.pc, 0, 7)
        said(logged(function() act(w) end), name)
        expect_true(w.c:getParent() == w[cHolder], name .. ": the child's parent")
        expect_tree({w.p, w.q, w.c, w.g, w.l, w.pn, w.pc}, name)
        expect_true(w.g:getParent() == w.c and w.p:getParent() == nil, name .. ": the rest as it was")
        -- The protected child: under its holder once, or in one list elsewhere.
        local inPn = w.pn:getProtectedChildByTag(7) == w.pc
        if inPn then
            expect_true(w.pc:getParent() == w.pn, name .. ": the protected child's link")
            w.pn:removeProtectedChild(w.pc, false)
            expect_true(w.pn:getProtectedChildByTag(7) == nil, name .. ": held once by its holder")
        else
            expect_true(w.pc:getParent() == w.q and count(w.q:getChildren(), w.pc) == 1, name .. ": moved once")
        end
        drainPool()
    end
end)

-- A script that links a system to a batch without the batch holding it,
-- then reorders it there, would have the batch move another system in its
-- place.
case("ABatchReordersOnlyWhatItHolds", function()
    local batch = cc.ParticleBatchNode:create(fixtures .. "images/grey16.png")
    expect_true(batch ~= nil, "the fixture image loads")
    if not batch then return end
    local held, linked = cc.ParticleSystemQuad:createWithTotalParticles(4),
                         cc.ParticleSystemQuad:createWithTotalParticles(4)
    batch:addChild(held)
    linked:setParent(batch)
    local said = logged(function()
        batch:reorderChild(linked, 1)
        linked:setLocalZOrder(2)
        batch:removeChild(linked, true)
    end)
    expect_true(said:find("not a child of this batch", 1, true) ~= nil, said)
    expect_tree({batch, held, linked}, "the batch")
    expect_true(batch:getChildrenCount() == 1 and batch:getChildren()[1] == held, "the batch holds what it held")
    expect_true(linked:getParent() == batch, "the link stays")
end)

-- Below `top`, `levels` more nodes, each the only child of the one above:
-- plain children, or protected ones. Answers the deepest.
local function chain(top, levels, protected)
    local n = top
    for _ = 1, levels do
        local child = protected and cc.ProtectedNode:create() or cc.Node:create()
        if protected and n.addProtectedChild then n:addProtectedChild(child) else n:addChild(child) end
        if child:getParent() ~= n then return n end
        n = child
    end
    return n
end

case("NoRouteMakesATreeDeeperThanTheLimit", function()
    local routes = {
        -- The script of the report: every link dropped as soon as made, so
        -- that a count up the links starts again at each node.
        {"a chain whose links are dropped", function()
            local root = cc.Node:create()
            local n = root
            for _ = 1, LIMIT + 100 do
                local child = cc.Node:create()
                n:addChild(child)
                child:setParent(nil)
                if n:getChildrenCount() == 0 then break end
                n = child
            end
            return root, n
        end},
        {"a dropped link given back to the holder", function()
            local root, c = cc.Node:create(), cc.Node:create()
            root:addChild(c)
            c:setParent(nil)
            local deepest = chain(c, LIMIT + 10)
            c:setParent(root)
            return root, deepest
        end},
        {"a link alone, counted with what is linked below", function()
            local root = cc.Node:create()
            local deepest = chain(root, LIMIT - 1)
            local a, b = cc.Node:create(), cc.Node:create()
            b:setParent(a)
            a:setParent(deepest)
            deepest:addChild(a)
            return root, deepest
        end},
        {"protected children below a link alone", function()
            local root = cc.Node:create()
            local deepest = chain(root, LIMIT - 2)
            local a = cc.ProtectedNode:create()
            chain(a, 2, true)
            a:setParent(deepest)
            return root, deepest
        end},
    }
    for _, route in ipairs(routes) do
        local root, deepest
        local said = logged(function() root, deepest = route[2]() end)
        expect_true(said:find("more than " .. LIMIT .. " levels deep", 1, true) ~= nil, route[1] .. ": refused")
        expect_true(depth(deepest) <= LIMIT, route[1] .. ": the deepest is " .. depth(deepest) .. " links down")
        expect_true(deepest:getChildrenCount() == 0, route[1] .. ": nothing below the deepest")
        -- Every node on the way holds the next once, by its link.
        local n, sound = deepest, true
        while n:getParent() do
            local up = n:getParent()
            sound = sound and (count(up:getChildren(), n) == 1 or up.getProtectedChildByTag ~= nil)
            n = up
        end
        expect_true(sound and n == root, route[1] .. ": one chain up to the root")
        drainPool()
    end
end)

-- The deepest tree the limit lets through runs, draws and goes in both
-- builds: plain children and protected ones (whose holders clean their
-- subtree up as they go).
case("TheDeepestTreeAllowedRunsAndGoes", function()
    local s = cc.Scene:create()
    if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
    frames(1)
    for _, protected in ipairs({false, true}) do
        local top = protected and cc.ProtectedNode:create() or cc.Node:create()
        s:addChild(top)
        local deepest = chain(top, LIMIT - 1, protected)
        expect_eq(depth(deepest), LIMIT, "the chain reaches the limit")
        local said = logged(function() chain(deepest, 1, protected) end)
        expect_true(said:find("more than " .. LIMIT .. " levels deep", 1, true) ~= nil, "one more is refused")
        top:setCascadeOpacityEnabled(true)
        top:setOpacity(100)
        frames()
        top:removeFromParent()
        deepest = nil
        frames()
        drainPool()
    end
end)
