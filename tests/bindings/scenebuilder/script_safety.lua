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
