-- Shader programs and program states from Lua, on Mesa: uniform arrays from
-- flat tables reach GL with the values the script gave, and the wrong forms
-- report their documented texts. The test reads uniforms back from GL with
-- uniformInts(name, n) and uniformFloats(name, n), each a table of n values.

local function ints(name, n) return table.concat(uniformInts(name, n), ",") end
local function floats(name, n) return table.concat(uniformFloats(name, n), ",") end

-- A program whose fragment stage reads every uniform kind the array setters
-- reach, so that all of them stay active after linking.
step("BuildProgram", function()
    vs = [[
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_tc;
void main() { gl_Position = a_position; v_tc = a_texCoord; }
]]
    fs = [[
uniform ivec2 u_iv2[2];
uniform ivec3 u_iv3;
uniform ivec4 u_iv4;
uniform mat2 u_m2;
uniform mat3 u_m3;
uniform mat4 u_m4;
uniform float u_f;
uniform int u_i;
uniform vec4 u_v4;
varying vec2 v_tc;
void main() {
  float i = float(u_iv2[0].x + u_iv2[1].y + u_iv3.z + u_iv4.w);
  gl_FragColor = vec4(i + u_m2[1][1] + u_m3[2][2] + u_m4[3][3] + u_f + float(u_i) + v_tc.x, u_v4.y, 0.0, 1.0);
}
]]
    p = cc.GLProgram:createWithByteArrays(vs, fs)
    p:retain()
    p:use()
    function loc(name) return p:getUniform(name).location end
end)

case("UniformArraysFromFlatTablesReachGL", function()
    -- Two vectors from one flat table; the setter returns the program.
    expect_eq(p:setUniformLocationWith2iv(loc("u_iv2"), {1, 2, 3, 4}, 2) == p, true)
    expect_eq(ints("u_iv2[0]", 2), "1,2")
    expect_eq(ints("u_iv2[1]", 2), "3,4")

    -- Elements are truncated toward zero; missing and non-number ones read 0.
    p:setUniformLocationWith3iv(loc("u_iv3"), {7.9, -2.5}, 1)
    expect_eq(ints("u_iv3", 3), "7,-2,0")
    p:setUniformLocationWith4iv(loc("u_iv4"), {1, "x", 3, 4, 99}, 1)
    expect_eq(ints("u_iv4", 4), "1,0,3,4")

    -- A 2x2 matrix of three numbers takes 0 as its fourth.
    p:setUniformLocationWithMatrix2fv(loc("u_m2"), {1.5, 2, 3}, 1)
    expect_eq(floats("u_m2", 4), "1.5,2,3,0")
    p:setUniformLocationWithMatrix3fv(loc("u_m3"), {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1)
    expect_eq(floats("u_m3", 9), "1,2,3,4,5,6,7,8,9")
    local t = {}
    for i = 1, 16 do t[i] = i / 2 end
    p:setUniformLocationWithMatrix4fv(loc("u_m4"), t, 1)
    expect_eq(uniformFloats("u_m4", 16)[16], 8)

    -- Count 0 changes nothing and still returns the program.
    expect_eq(p:setUniformLocationWith3iv(loc("u_iv3"), {}, 0) == p, true)
    expect_eq(ints("u_iv3", 3), "7,-2,0")

    -- One to four floats after the location.
    p:setUniformLocationF32(loc("u_f"), 0.5)
    expect_eq(floats("u_f", 1), "0.5")
    p:setUniformLocationF32(loc("u_v4"), 1, 2, 3, 4)
    expect_eq(floats("u_v4", 4), "1,2,3,4")
    p:setUniformLocationI32(loc("u_i"), 5)
    expect_eq(uniformInts("u_i", 1)[1], 5)
end)

case("WrongFormsReportTheirTexts", function()
    expect_error("Parse params error in the lua_cairn_GLProgram_setUniformLocationWith4iv",
                 function() p:setUniformLocationWith4iv("here", {1, 2, 3, 4}, 1) end)
    expect_error("Parse params error in the lua_cairn_GLProgram_setUniformLocationWithMatrix3fv",
                 function() p:setUniformLocationWithMatrix3fv(0, {1}, "many") end)
    -- A count GL cannot take is refused like an allocation that failed.
    expect_error("Allocate matrixArry in the lua_cairn_GLProgram_setUniformLocationWithMatrix3fv failed!",
                 function() p:setUniformLocationWithMatrix3fv(0, {1}, 2 ^ 31) end)
    expect_error("Allocate intArray in the lua_cairn_GLProgram_setUniformLocationWith2iv failed!",
                 function() p:setUniformLocationWith2iv(0, {1}, 2 ^ 31) end)
    expect_error(member("cc.GLProgram:setUniformLocationWith2iv", 2, 3),
                 function() p:setUniformLocationWith2iv(0, {1, 2}) end)
    expect_error(" cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was expecting 2\n",
                 function() p:setUniformLocationF32(0) end)
    expect_error(" cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n",
                 function() p:setUniformLocationF32(0, 1, 2, 3, 4, 5) end)
    expect_error(member("cc.GLProgram:getUniform:getUniform", 0, 1), function() p:getUniform() end)
    expect_error("cc.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n",
                 function() p:getProgram(1) end)
    expect_error("cc.GLProgram:create wrong number of arguments: 1, was expecting 2\n",
                 function() cc.GLProgram:create("a.vsh") end)
    expect_error(member("cc.GLProgram:setUniformLocationWith1i", 1, 2), function() p:setUniformLocationI32(1) end)
    expect_error("invalid arguments in function 'lua_cairn_GLProgram_setUniformLocationWith1i'",
                 function() p:setUniformLocationI32(1, {}) end)
    expect_error("cc.GLProgram:createWithByteArrays has wrong number of arguments: 5, was expecting 4",
                 function() cc.GLProgram:createWithByteArrays(vs, fs, "", "", "") end)
    expect_error(member("cc.GLProgram:initWithFilenames", 3, 4), function() p:initWithFilenames("a", "b", {}) end)
    expect_error("cc.GLProgramState:getOrCreateWithGLProgramName has wrong number of arguments: 3, was expecting 1",
                 function() cc.GLProgramState:getOrCreateWithGLProgramName("a", nil, 1) end)
    expect_error(member("cc.GLProgramState:setUniformFloatv", 3, 3),
                 function() cc.GLProgramState:create(p):setUniformFloatv(0, 1, nil) end)
    expect_error(member("cc.GLProgramState:setVertexAttribPointer", 2, 6),
                 function() cc.GLProgramState:create(p):setVertexAttribPointer("a_position", 2) end)
    -- A texture is no program.
    expect_error(true, function() cc.GLProgram.use(cc.Texture2D:new()) end)
end)

-- texCoordFlag is the attribute flag of the texture coordinates.
case("ProgramStatesFromLua", function()
    local s = cc.GLProgramState:create(p)
    expect_eq(s:getGLProgram() == p, true)
    expect_eq(s:getUniformCount() > 0 and s:getVertexAttribCount() == 2, true)
    -- A number, or a string that reads as one, is a location; other strings
    -- are names.
    s:setUniformFloat(loc("u_f"), 0.25)
    s:setUniformVec4("u_v4", {x = 1, y = 2, z = 3, w = 4})
    s:setUniformInt(tostring(loc("u_i")), 9)
    s:applyGLProgram({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
    s:applyUniforms()
    expect_eq(uniformFloats("u_f", 1)[1], 0.25)
    expect_eq(floats("u_v4", 4), "1,2,3,4")
    expect_eq(uniformInts("u_i", 1)[1], 9)

    -- The vector-array setters reach the engine only with a null array; with
    -- a count that array is refused, so nothing is read from it later.
    s:setUniformVec2v(loc("u_f"), 2, nil)
    s:setUniformVec4v("u_v4", 1, nil)
    s:applyUniforms()
    expect_eq(floats("u_v4", 4), "1,2,3,4")

    s:setVertexAttribPointer("a_texCoord", 2, 5126, false, 16, 8)
    expect_eq(s:getVertexAttribsFlags(), texCoordFlag)
    expect_eq(select("#", s:setVertexAttribPointer("a_texCoord", 2, 5126, false, 16, {})), 0)

    expect_eq(tolua.type(s:clone()) .. tostring(s:clone() ~= s), "cc.GLProgramStatetrue")
    expect_eq(cc.GLProgramState:getOrCreateWithGLProgram(p) == cc.GLProgramState:getOrCreateWithGLProgram(p), true)
    expect_eq(cc.GLProgramState:getOrCreateWithGLProgramName("no such program"), nil)
    expect_eq(cc.GLProgramState:create(nil), nil)
    -- nil is no program to switch to.
    s:setGLProgram(nil)
    expect_eq(s:getGLProgram() == p, true)
    -- A node binding needs a node.
    local n = cc.Node:create()
    s:setNodeBinding(n)
    s:setNodeBinding(nil)
    expect_eq(s:getNodeBinding() == n, true)
end)

case("TheProgramCache", function()
    local cache = cc.GLProgramCache:getInstance()
    expect_eq(tolua.type(cache:getGLProgram('ShaderPositionTextureColor')), "cc.GLProgram")
    expect_eq(cache:getGLProgram('no such key'), nil)
    local before = p:getReferenceCount()
    cache:addGLProgram(p, 'mine')
    expect_eq(p:getReferenceCount(), before + 1)
    cache:addGLProgram(p, 'mine')
    expect_eq(p:getReferenceCount(), before + 1)
    expect_true(cache:getGLProgram('mine') == p)
    -- A cache of its own starts empty and leaves the shared one alone.
    local c = cc.GLProgramCache:new()
    expect_eq(tostring(c:getGLProgram('mine')) .. tostring(c ~= cc.GLProgramCache:getInstance()), "niltrue")
    expect_true(cache:getGLProgram('mine') == p)
    expect_error(member("cc.GLProgramCache:addGLProgram", 1, 2), function() cache:addGLProgram(p) end)
end)
