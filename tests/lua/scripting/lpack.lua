-- lpack: string.pack and string.unpack, checked against bytes worked out by
-- hand (x86-64 sizes: l and L are 8 bytes, the machine is little-endian).
local loaded = require("pack")
local pack, unpack = string.pack, string.unpack

case("LoadsIntoTheStringTable", function()
    expect_eq(loaded, true)
    expect_eq(package.loaded.pack, true)
    expect_eq(type(pack), "function")
    expect_eq(type(unpack), "function")
    expect_eq(rawget(_G, "bpack"), nil)
end)

local function hex(s)
    return (s:gsub(".", function(c) return string.format("%02X", c:byte()) end))
end

-- unpack's results joined by commas, strings quoted.
local function results(...)
    local out = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        out[i] = type(v) == "string" and string.format("%q", v) or tostring(v)
    end
    return table.concat(out, ",")
end

case("PackWritesTheBytesOfEachLetter", function()
    local x = 3.14159265
    local i = 314159265
    local cases = {
        {{"Ab8", "\27Lua", 81, 0, 1, 4, 4, 4, 8, 0}, "1B4C75615100010404040800"},
        {{"<d>d=d", x, x, x}, "F1D4C853FB210940400921FB53C8D4F1F1D4C853FB210940"},
        {{"<I>I=I", i, i, i}, "A1B0B91212B9B0A1A1B0B912"},
        {{"b,b", 1, 2}, "0102"},
        {{"b b", 1, 2}, "0102"},
        {{"z", "ab"}, "616200"},
        {{"p", "abc"}, "03616263"},
        {{">P", "abc"}, "0003616263"},
        {{"<a", "ab"}, "02000000000000006162"},
        {{"A2", "x", "yz"}, "78797A"},
        {{"A0", "unused"}, ""},
        {{"b0", 1}, ""},
        {{">h2", -2, 513}, "FFFE0201"},
        {{"<H", 0xabcd}, "CDAB"},
        {{">f", 1.5}, "3FC00000"},
        {{"n", 1 / 3}, "555555555555D53F"},
        {{">L", 2 ^ 40 + 5}, "0000010000000005"},
        {{"<l", -2}, "FEFFFFFFFFFFFFFF"},
        {{"c", -1}, "FF"},
        -- An endianness mark ignores its count; numbers and numeric strings
        -- are interchangeable.
        {{"<3H", 1}, "0100"},
        {{"d", "12"}, "0000000000002840"},
        {{"z", 42}, "343200"},
        -- Out of range: truncated toward zero, then the low bytes kept.
        {{"b", 2.7}, "02"},
        {{"<i", -2.5}, "FEFFFFFF"},
        {{"b", 255.9}, "FF"},
        {{"b", -1.5}, "FF"},
        {{"b", -1}, "FF"},
        {{"b", 300}, "2C"},
        {{"c", 200}, "C8"},
        {{"<h", 40000}, "409C"},
        {{"<H", 70000}, "7011"},
        {{"<H", -1}, "FFFF"},
        {{"<I", -1}, "FFFFFFFF"},
        {{"<I", -1.5}, "FFFFFFFF"},
        {{"<I", 5e9}, "00F2052A"},
        {{"<i", 3e9}, "005ED0B2"},
        {{"<L", -1}, "FFFFFFFFFFFFFFFF"},
        {{"<L", 2 ^ 64}, "0000000000000000"},
        {{"<L", 2 ^ 64 + 2 ^ 12}, "0010000000000000"},
        {{"<l", 2 ^ 63}, "0000000000000080"},
        {{"<l", -2 ^ 63 - 2 ^ 11}, "00F8FFFFFFFFFF7F"},
        {{"<f", 1e40}, "0000807F"},
        {{"<f", -1e40}, "000080FF"},
        -- NaN and infinities have no integer value: zero.
        {{"<i", 0 / 0}, "00000000"},
        {{"<L", math.huge}, "0000000000000000"},
        {{"b", -math.huge}, "00"},
    }
    for _, c in ipairs(cases) do
        local args = c[1]
        expect_eq(hex(pack(_G.unpack(args, 1, table.maxn(args)))), c[2], args[1])
    end
    -- A length prefix keeps its low byte; the string is written whole.
    local long = pack("p", string.rep("a", 300))
    expect_eq(#long, 301)
    expect_eq(long:byte(1), 44)
    expect_eq(hex(pack("<P", string.rep("b", 65537)):sub(1, 2)), "0100")
    -- The method form works through the string table.
    expect_eq(hex(("<I"):pack(7)), "07000000")
end)

case("UnpackReadsWhatFitsAndAnswersThePosition", function()
    local x = 3.14159265
    local cases = {
        {{pack("<d>d=d", x, x, x), "<d>d=d"}, results(25, x, x, x)},
        {{"\1\2", "b,b"}, "3,1,2"},
        {{"\1\2", " b , b "}, "3,1,2"},
        {{"abc", "z"}, '5,"abc"'},
        {{"ab\0cd", "z2"}, '7,"ab","cd"'},
        {{"ab\0\0", "z3"}, '5,"ab",""'},
        {{"x", "A0"}, '1,""'},
        {{"abc", "A2b"}, '4,"ab",99'},
        {{"\1\2", "A5"}, "1"},
        {{"\5abc", "p"}, "1"},
        {{"\3abc", "p"}, '5,"abc"'},
        {{"\0\3abcd", ">P"}, '6,"abc"'},
        {{"\3\0\0\0\0\0\0\0abc", "<a"}, '12,"abc"'},
        {{"\1\2\3", "<I b"}, "1"},
        {{"\1\2\3", "b", 2}, "3,2"},
        {{"\1\2\3", "b", 4}, "4"},
        {{"\1\2\3", "b", 9}, "9"},
        {{"\1\2\3", "b", 2.7}, "3,2"},
        {{"\1\2\3", "b", -1}, "-1"},
        {{"\1\2\3", "b", 0}, "0"},
        {{"\1\2\3", "b", 0 / 0}, "0"},
        {{"\1\2\3", "A0", 4}, '4,""'},
        {{"\1\2\3", "A0", 5}, "5"},
        {{"\254\255\1\2", "<h2"}, "5,-2,513"},
        {{"\1\2\3\4", ">I"}, "5,16909060"},
        {{"\255\255\255\255\255\255\255\253", ">l"}, "9,-3"},
        {{"\255\255\255\255\255\255\255\255", "<L"}, "9,1.844674407371e+19"},
        {{"\255", "c"}, "2,-1"},
        {{"\255", "b"}, "2,255"},
        {{"\1\2\3", "b3"}, "4,1,2,3"},
        {{"\1\2\3", "b0"}, "1"},
        {{"\0\0\192\63", "<f"}, "5,1.5"},
        -- The first item that does not fit ends the unpack, bad letters
        -- after it included.
        {{"\1", "bbq"}, "2,1"},
        {{"\1", "Hq"}, "1"},
        -- 'z' past the end of a previous 'z' without a terminator.
        {{"ab", "zb"}, '4,"ab"'},
    }
    for _, c in ipairs(cases) do
        expect_eq(results(unpack(c[1][1], c[1][2], c[1][3])), c[2], c[1][2])
    end
    expect_eq(results(("<I"):pack(7):unpack("<I")), "5,7")
    -- The position feeds the next call.
    local data = pack("<bz>H", 5, "name", 258)
    local pos, b = unpack(data, "<b")
    local pos2, name = unpack(data, "z", pos)
    expect_eq(results(b, name, unpack(data, ">H", pos2)), '5,"name",9,258')
end)

-- Every letter in each byte order comes back as it went in.
case("RoundTrips", function()
    local values = {c = -128, b = 200, h = -300, H = 60000, i = -70000, I = 4000000000, l = -5000000000,
                    L = 9007199254740992, f = 0.25, d = -1e300, n = 3.5, z = "zero", p = "short", P = "medium",
                    a = "sized", A = "x"}
    for _, order in ipairs({"<", ">", "="}) do
        for letter, v in pairs(values) do
            local s = pack(order .. letter, v)
            local pos, back = unpack(s, order .. letter)
            expect_eq(pos, #s + 1, order .. letter)
            expect_eq(back, v, order .. letter)
        end
    end
end)

case("BadFormatsAndArguments", function()
    local cases = {
        {function() pack("x", 1) end, "bad argument #1 to 'pack' (bad code `x')"},
        {function() pack("3b", 1) end, "bad argument #1 to 'pack' (bad code `3')"},
        {function() pack("b\tb", 1, 2) end, "bad argument #1 to 'pack' (bad code `\t')"},
        {function() pack("q0") end, "bad argument #1 to 'pack' (bad code `q')"},
        {function() unpack("\1", "q") end, "bad argument #1 to 'unpack' (bad code `q')"},
        {function() unpack("\1", "b0q") end, "bad argument #1 to 'unpack' (bad code `q')"},
        {function() ("x"):pack(1) end, "calling 'pack' on bad self (bad code `x')"},
        {function() pack("b") end, "bad argument #2 to 'pack' (number expected, got no value)"},
        {function() pack("bb", 1, {}) end, "bad argument #3 to 'pack' (number expected, got table)"},
        {function() pack("d", "x") end, "bad argument #2 to 'pack' (number expected, got string)"},
        {function() pack("z", true) end, "bad argument #2 to 'pack' (string expected, got boolean)"},
        {function() pack("A2", "x") end, "bad argument #3 to 'pack' (string expected, got no value)"},
        {function() pack({}) end, "bad argument #1 to 'pack' (string expected, got table)"},
        {function() unpack(nil, "b") end, "bad argument #1 to 'unpack' (string expected, got nil)"},
        {function() unpack("x", nil) end, "bad argument #2 to 'unpack' (string expected, got nil)"},
        {function() unpack("x", "b", {}) end, "bad argument #3 to 'unpack' (number expected, got table)"},
    }
    for i, c in ipairs(cases) do expect_error(c[2], c[1], i) end
    -- Huge counts and positions are answered, not looped over or misread.
    expect_eq(results(unpack("\1\2", "b99999999999999999999")), "3,1,2")
    expect_eq(results(unpack("\1\2", "A99999999999999999999")), "1")
    expect_eq(results(unpack("\1\2", "b", 1e300)), "1e+300")
    expect_eq(results(unpack("\1\2", "b", -math.huge)), "-inf")
    expect_error("bad argument #2 to 'pack' (string expected, got no value)",
                 function() pack("A99999999999999999999") end)
end)
