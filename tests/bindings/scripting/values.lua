-- Engine values as scripts receive them.

-- `t` is a dictionary pushed by the test: i = 5, f = 0.5, s = "text",
-- d = {k = true}, a = {1, "two"} and o, the object also pushed as `node`
-- (tag 7).
step("ReadPushedDictionary", function()
    expect_eq(t.i, 5)
    expect_eq(t.f, 0.5)
    expect_eq(t.s, "text")
    expect_eq(t.d.k, true)
    expect_eq(t.a[1], 1)
    expect_eq(t.a[2], "two")
    expect_eq(#t.a, 2)
    expect_eq(t.o, node)
    expect_eq(t.o:getTag(), 7)
end)
