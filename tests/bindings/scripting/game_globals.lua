-- The game's Lua globals: bsReadFile, and the seeded streams. The streams'
-- expected values come from an independent model of the generator:
-- Park-Miller seeding by Schrage's method, LFSR113 steps, the 31-bit output
-- and the single-precision mapping onto [a, b]. The fixture
-- (LuaGlobalsTest.cpp) makes `bundle`, the bundle's folder ending with "/",
-- the one files are read from.

case("ReadFileTakesTheLastArgumentAndKeepsZeroBytes", function()
    local f = assert(io.open(bundle .. "blob.bin", "wb"))
    f:write("a\0b\0")
    f:close()
    expect_eq(#bsReadFile("ignored", "blob.bin"), 4)
    expect_eq(bsReadFile("nope.bin"), "")
end)

local function draws(type, seed, a, b, n)
    gameSeedRandom(type, seed)
    local out = {}
    for i = 1, n do out[i] = gameRandom(type, a, b) end
    return table.concat(out, ",")
end

case("SeededStreamsDrawTheModelsValues", function()
    local cases = {
        -- type, seed, a, b, expected
        {1, 1, 0, 100, "74,22,89,45,52"},
        {1, 0, 0, 100, "74,22,89,45,52"},            -- seeds below 2 start from 1
        {2, -5, 0, 100, "74,22,89,45,52"},
        {1, 2147483647, 0, 100, "0,0,25,0,19"},       -- first step reaches 0: state 2, 8, 16, 128
        {2, 12345, 0, 100, "25,11,76,4,69"},
        {1, 777, -50, 50, "40,30,-43,8,47"},
        {1, 777, 10, -10, "-9,-7,8,-2,-10"},          -- a > b runs from b up to a
        {2, 4294967297, 0, 100, "74,22,89,45,52"},    -- wider seeds pass their low 32 bits
    }
    for _, c in ipairs(cases) do
        expect_eq(draws(c[1], c[2], c[3], c[4], 5), c[5], ("type %d seed %d [%d, %d]"):format(c[1], c[2], c[3], c[4]))
    end
end)

case("AnEmptyIntervalGivesItsBound", function()
    gameSeedRandom(1, 99)
    for _ = 1, 5 do expect_eq(gameRandom(1, 5, 5), 5) end
end)

-- The streams are independent, and every type but 1 is stream 2.
case("TheTwoStreamsAdvanceAlone", function()
    gameSeedRandom(1, 1)
    gameSeedRandom(2, 1)
    local a = gameRandom(1, 0, 100)
    expect_eq(gameRandom(7, 0, 100), a, "type 7 draws from stream 2, untouched by stream 1")
    expect_true(gameRandom(1, 0, 100) == 22 and gameRandom(2, 0, 100) == 22, "each stream advances alone")
end)

case("ReseedingRepeatsAStreamAndAnswersNothing", function()
    gameSeedRandom(1, 1234)
    local a1, a2 = gameRandom(1, 0, 10), gameRandom(1, 0, 10)
    gameSeedRandom(2, 99)
    local b = gameRandom(7, 0, 1000)
    gameSeedRandom(1, 1234)
    expect_eq(gameRandom(1, 0, 10), a1)
    expect_eq(gameRandom(1, 0, 10), a2)
    gameSeedRandom(2, 99)
    expect_eq(gameRandom(2, 0, 1000), b, "type 7 uses stream 2, untouched by stream 1")
    expect_eq(select("#", gameSeedRandom(1, 1)), 0)
    expect_error_with("bad argument", function() gameRandom(1, "x") end)
end)
