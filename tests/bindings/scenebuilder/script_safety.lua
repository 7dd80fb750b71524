-- Readers that a script hands to themselves, or to each other, as the owner
-- of a load: a reader holds its owner, so either would hold itself for ever.

case("ReaderRefusesToOwnItself", function()
    local proxy = cc.CCBProxy:create()
    local a, b = proxy:createCCBReader(), proxy:createCCBReader()
    local outlet = cc.Node:create()
    for _, r in ipairs({a, b}) do r:retain() end
    outlet:retain()
    a:addOwnerOutletNode(outlet)
    -- The document is missing: the load fails, but the owner is taken first.
    a:load("absent", a)
    a:load("absent", a, {width = 4, height = 4})
    b:load("absent", a)
    a:load("absent", b)
    frames()
    -- b holds a; a holds neither itself nor b.
    expect_eq(a:getReferenceCount(), 2, "a: the script and b")
    expect_eq(b:getReferenceCount(), 1, "b: the script alone")
    b:release()
    expect_eq(a:getReferenceCount(), 1, "a: freed with the script's reference")
    a:release()
    frames()
    expect_eq(outlet:getReferenceCount(), 1, "the outlet went with its reader")
    outlet:release()
end)

-- A script-controlled document whose root is one of its own outlets: the
-- root holds its animation manager, so the manager must not hold the root,
-- or the document would never be freed.
case("DocumentThatIsItsOwnOutletGoesWithTheScene", function()
    cc.FileUtils:getInstance():addSearchPath(fixtures .. "builder/", true)
    local proxy = cc.CCBProxy:create()
    local scene = cc.Scene:create()
    scene:retain()
    local doc = proxy:readCCBFromFile("self_outlet", proxy:createCCBReader())
    if not expect_true(doc ~= nil, "the document") then
        scene:release()
        return
    end
    local manager = doc:getUserObject()
    local outlets = manager:getDocumentOutletNodes()
    expect_true(#outlets == 2 and outlets[1] == doc and outlets[2]:getParent() == doc, "the root is an outlet")
    expect_eq(table.concat(manager:getDocumentOutletNames(), " "), "root child", "the outlet names")
    scene:addChild(doc)
    frames()
    expect_true(pcall(doc.getChildrenCount, doc), "alive while in the scene")
    scene:removeAllChildren()
    scene:release()
    frames()
    -- The script's reference does not own the node: once the engine frees
    -- it, the reference leads nowhere.
    expect_true(not pcall(doc.getChildrenCount, doc), "freed once the scene let it go")
end)

-- The root holds its manager, so the manager does not hold the root; a
-- script may give a manager a root that dies before it.
case("AnimationManagerForgetsARootThatDied", function()
    local m = cc.CCBAnimationManager:new()
    m:retain()
    m:setRootNode(cc.Node:create())
    frames()
    expect_eq(m:getRootNode(), nil)
    m:runAnimationsForSequenceNamed("absent")
    m:release()
end)
