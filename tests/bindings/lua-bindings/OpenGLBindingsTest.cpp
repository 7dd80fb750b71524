// The "gl" table, GL nodes and cc.DrawPrimitives from Lua. The GL calls a
// script makes are checked on the recording table (over the null table, or
// over Mesa where GL must hold real objects); pictures are in
// tests/bindings/lua-bindings/opengl.lua.
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "NullGLView.h"
#include "GLBindingsTestSupport.h"
#include "core/Configuration.h"
#include "platform/GLRecorder.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

const char* const kOpenGLScenarios = "lua-bindings/opengl.lua";


// A 64x64 point view on a 64x64 pixel surface with the 2D projection, so
// node coordinates are pixels.
class OpenGLPixelTest : public GLBindingsTest {
protected:
    // The base fixture comes first because the steps after it need its GL context and director.
    // Render state is torn down and rebuilt, and the state cache invalidated, so that nothing
    // remembered from an earlier test is taken for the state of this context.
    void SetUp() override {
        GLBindingsTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        director->setOpenGLView(test::NullGLView::create(64, 64));
        director->setProjection(Director::Projection::_2D);
        director->setClearColor(Color4F(0, 0, 0, 1));
        // show(node) puts the node in a new scene, runs it and draws one frame, so a script can
        // read pixels right after the call. A null node shows an empty scene, which leaves the
        // black clear color.
        test::setLuaFunction(L, "show", [this](lua_State* S) {
            auto* content = static_cast<Node*>(tolua_tousertype(S, 1, nullptr));
            Scene* scene = Scene::create();
            if (content) scene->addChild(content);
            director->runWithScene(scene);
            director->mainLoop(0);
            return 0;
        });
        // Draws one more frame with a time step of 0, for changes a script makes after show.
        test::setLuaFunction(L, "frame", [this](lua_State*) {
            director->mainLoop(0);
            return 0;
        });
        // pixel(x, y) returns red, green, blue and alpha as four integers from 0 to 255. GL counts
        // y from the bottom row. The array starts at zero, so a read that GL rejects gives four
        // zeros.
        test::setLuaFunction(L, "pixel", [](lua_State* S) {
            unsigned char rgba[4] = {};
            glReadPixels(static_cast<GLint>(luaL_checkinteger(S, 1)), static_cast<GLint>(luaL_checkinteger(S, 2)), 1, 1,
                         GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            for (unsigned char c : rgba) lua_pushinteger(S, c);
            return 4;
        });
    }
    // The render state is finalized last, after the base fixture has torn down.
    void TearDown() override {
        GLBindingsTest::TearDown();
        RenderState::finalize();
    }
};

CAIRN_LUA_SCENARIOS(OpenGLPixelTest, kOpenGLScenarios);

using OpenGLCallsTest = BindingsTest;

TEST_F(OpenGLCallsTest, BufferCopiesAndObjectsReachGLAsGiven) {
    gl::Recorder rec;
    // The script gives an offset of 2 and a count of 3, both in floats of 4 bytes: GL must get
    // byte offset 2 * 4 = 8 and size 3 * 4 = 12.
    run("gl.bufferSubData(0x8892, 2, 3, {1, 2, 3})");
    ASSERT_EQ(rec.count("glBufferSubData"), 1u);
    const gl::Call& sub = rec.calls().back();
    EXPECT_EQ(sub.args[1], 8) << "offset counted in floats";
    EXPECT_EQ(sub.args[2], 12);

    rec.clear();
    EXPECT_EQ(eval("", "type(gl._createFramebuffer(7))"), "number");
    ASSERT_EQ(rec.count("glGenFramebuffers"), 1u);
    EXPECT_EQ(rec.calls().back().args[0], 1) << "one framebuffer whatever the number";

    rec.clear();
    // The fractions are exact in binary, so their recorded text has no rounding digits. Comparing
    // the whole list of texts also proves that each function was called once. The negative stencil
    // value reaches GL as 0.
    run("gl.blendColor(0.25, 0.5, 0.125, 0.75) gl.clearDepthf(0.375) gl.clearStencil(-5)");
    EXPECT_EQ(rec.texts("glBlendColor"), std::vector<std::string>{"glBlendColor(0.25, 0.5, 0.125, 0.75)"});
    EXPECT_EQ(rec.texts("glClearDepthf"), std::vector<std::string>{"glClearDepthf(0.375)"});
    EXPECT_EQ(rec.texts("glClearStencil"), std::vector<std::string>{"glClearStencil(0)"});

    // Shared rule: the argument tests and the message of the GL function.
    EXPECT_EQ(startOf(errorOf("gl.activeTexture('x')"), "error in function 'glActiveTexture'."),
              "error in function 'glActiveTexture'.");
    // One argument too many is refused just like one of the wrong type.
    EXPECT_EQ(startOf(errorOf("gl._attachShader(1, 2, 3)"), "error in function 'glAttachShader'."),
              "error in function 'glAttachShader'.");
    EXPECT_EQ(eval("", "gl.isBuffer(3)"), "true");
    EXPECT_EQ(eval("", "gl.checkFramebufferStatus(0x8D40)"), std::to_string(GL_FRAMEBUFFER_COMPLETE));
}

// Counts the script gives never make GL read or write past what was copied.
TEST_F(OpenGLCallsTest, BuffersSmallerThanWhatGLTouchesAreRefused) {
    gl::Recorder rec;
    struct Case {
        const char* code;
        const char* function;
    };
    // Most cases fall one short of what GL would touch: 4 x 4 pixels of 4 bytes need 64 and get
    // 63, three pairs need 6 integers and get 5, a 4 x 4 matrix needs 16 floats and gets 15. The
    // last two pass an offset with no buffer bound, which GL would take for an address in client
    // memory.
    const Case cases[] = {
        {"gl.readPixels(0, 0, 4, 4, 0x1908, 0x1401, 63)", "glReadPixels"},
        {"gl.uniform4fv(1, 2, 4, {1, 2, 3, 4})", "glUniform4fv"},
        {"gl.uniform2iv(1, 3, 5, {})", "glUniform2iv"},
        {"gl.uniformMatrix4fv(1, false, 15, {})", "glUniformMatrix4fv"},
        {"gl.uniformMatrix3fv(1, 0, 8, {})", "glUniformMatrix3fv"},
        {"gl.vertexAttrib3fv(0, 2, {1, 2})", "glVertexAttrib3fv"},
        {"gl._texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, 15, {})", "glTexImage2D"},
        {"gl._texSubImage2D(0x0DE1, 0, 0, 0, 3, 1, 0x1907, 0x1401, 8)", "glTexSubImage2D"},
        {"gl.compressedTexImage2D(0x0DE1, 0, 0x8D64, 4, 4, 0, 8, 7, {})", "glCompressedTexImage2D"},
        {"gl.compressedTexSubImage2D(0x0DE1, 0, 0, 0, 4, 4, 0x8D64, 8, 7, {})", "glCompressedTexSubImage2D"},
        {"gl.drawElements(4, 6, 0x1403, 5, {0, 1, 2, 3, 4})", "glDrawElements"},
        {"gl.drawElements(4, 3, 0x1403, 0)", "glDrawElements"},
        {"gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 4096)", "glVertexAttribPointer"},
    };
    // A case passes when the error names the GL function and no call to it was recorded. The
    // recorder is cleared each time, so a call from one case cannot count against the next.
    for (const Case& c : cases) {
        rec.clear();
        const std::string prefix = std::string("error in function '") + c.function + "'.";
        EXPECT_EQ(startOf(errorOf(c.code), prefix), prefix) << c.code;
        EXPECT_EQ(rec.count(c.function), 0u) << c.code;
    }
    // Enough values, rows padded to the pack alignment (4): 3 RGB pixels a
    // row take 12 bytes, two rows 9 + 12.
    rec.clear();
    EXPECT_EQ(eval("", "#gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, 21)"), "21");
    // One byte below the 21 that the padded rows need is refused.
    EXPECT_EQ(startOf(errorOf("gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, 20)"), "error in function 'glReadPixels'."),
              "error in function 'glReadPixels'.");
    // An empty area needs no bytes, so a size of 0 is accepted and the result is an empty string
    // or table.
    EXPECT_EQ(eval("", "#gl.readPixels(0, 0, 0, 0, 0x1908, 0x1401, 0)"), "0");
    // The test is on the declared count, not on the length of the table: 2 vectors of 4 need 8, so
    // an empty table with a count of 8 goes through.
    run("gl.uniform4fv(1, 2, 8, {})");
    EXPECT_EQ(rec.count("glUniform4fv"), 1u);
    // No pixels: GL makes the texture without reading.
    run("gl._texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, 0, {})");
    ASSERT_EQ(rec.count("glTexImage2D"), 1u);
    // The last argument is the pixel pointer, recorded as 0 for null.
    EXPECT_EQ(rec.calls().back().args.back(), 0);
    // A negative count is a failed copy: no call, no error.
    rec.clear();
    run("gl.bufferData(0x8892, -1, {}, 0x88E4)");
    EXPECT_EQ(rec.count("glBufferData"), 0u);
}

// A GL table entry is a plain function pointer and cannot capture, so the test hands each
// extension string to the fake through this global.
const char* g_openglFakeExtensions = "";
// Answers every query with the same string, whatever name is asked for. The calling convention has
// to match the table entry it replaces.
const GLubyte* GL_APIENTRY openglFakeGetString(GLenum) {
    return reinterpret_cast<const GLubyte*>(g_openglFakeExtensions);
}

TEST_F(OpenGLCallsTest, ExtensionNamesAreCutAtSpacesAndCommas) {
    // A copy of the null table with one entry replaced, so other GL calls still do nothing.
    // install returns the table it displaced, which is kept to be put back at the end.
    gl::Table fake = gl::nullTable();
    fake.GetString = openglFakeGetString;
    const gl::Table previous = gl::install(fake);
    struct Case {
        const char* extensions;
        const char* names;
    };
    // Brackets make stray spaces and empty names visible. In "a, b" the cut falls at the comma and
    // the space stays with the second name, giving "[a][ b]". A leading or trailing space adds no
    // empty name.
    const Case cases[] = {
        {"a b", "[a][b]"}, {"a, b", "[a][ b]"}, {"GL_x GL_y ", "[GL_x][GL_y]"}, {"", ""}, {" a", "[a]"},
    };
    for (const Case& c : cases) {
        g_openglFakeExtensions = c.extensions;
        EXPECT_EQ(
            eval("local s = '' for _, n in ipairs(gl.getSupportedExtensions()) do s = s .. '[' .. n .. ']' end", "s"),
            c.names)
            << "'" << c.extensions << "'";
    }
    // The loop uses EXPECT, which does not leave the test on a mismatch, so the previous table is
    // put back even then.
    gl::install(previous);
}

TEST_F(OpenGLCallsTest, DrawPrimitivesCountsAndErrors) {
    gl::Recorder rec;
    const std::string five = "local p = {{x=1,y=1},{x=2,y=2},{x=3,y=3},{x=4,y=4},{x=5,y=5}}";
    // A count of 0 draws nothing although five points are given. A count of 3 draws the first
    // three of them.
    run(five + " cc.DrawPrimitives.drawPoints(p, 0)");
    EXPECT_EQ(rec.count("glDrawArrays"), 0u);
    run(five + " cc.DrawPrimitives.drawPoints(p, 3)");
    EXPECT_EQ(rec.texts("glDrawArrays"), std::vector<std::string>{"glDrawArrays(0, 0, 3)"});

    rec.clear();
    // Four points are asked for and three given, so the call must fail instead of reading past the
    // table.
    EXPECT_EQ(startOf(errorOf("cc.DrawPrimitives.drawPoints({{x=1,y=1},{x=2,y=2},{x=3,y=3}}, 4)"),
                      "error in function 'drawPoints'."),
              "error in function 'drawPoints'.");
    // The error carries the name ccDrawPoly, not the drawPoly that the script called.
    EXPECT_EQ(startOf(errorOf("cc.DrawPrimitives.drawPoly({}, 1)"), "error in function 'ccDrawPoly'."),
              "error in function 'ccDrawPoly'.");
    // The second point is a number instead of a table. The count after it covers this call and the
    // two failing ones above, since the recorder was cleared before them.
    run("cc.DrawPrimitives.drawCatmullRom({{x=1,y=1}, 2, {x=3,y=3}}, 8)");
    EXPECT_EQ(rec.count("glDrawArrays"), 0u) << "nothing drawn by the failed calls";
    // A segment count the engine would allocate by is bounded.
    EXPECT_NE(errorOf("cc.DrawPrimitives.drawCircle({x=0,y=0}, 1, 0, 2^32, false)"), "");
    EXPECT_EQ(rec.count("glDrawArrays"), 0u);
    // A point with only x draws at y = 0.
    run("cc.DrawPrimitives.drawPoly({{x=1},{x=2},{x=3}}, 3, true)");
    EXPECT_EQ(rec.count("glDrawArrays"), 1u);
}

// Over Mesa: element buffers, uniforms read back and their errors.
using OpenGLMesaTest = GLBindingsTest;

TEST_F(OpenGLMesaTest, ElementsAndUniformsOnRealObjects) {
    // prog and elements are Lua globals because each later run or eval is a chunk of its own and
    // could not see locals of this one. The element buffer stays bound for the draw calls below.
    run(R"(
        local function compile(kind, src)
            local s = gl._createShader(kind) gl._shaderSource(s, src) gl._compileShader(s) return s
        end
        prog = gl._createProgram()
        gl._attachShader(prog, compile(0x8B31, 'attribute vec4 a_p; uniform mat3 u_m; void main() { gl_Position = a_p + vec4(u_m[2], 0.0); }'))
        gl._attachShader(prog, compile(0x8B30, 'precision mediump float; uniform sampler2D u_t; uniform vec2 u_v; void main() { gl_FragColor = texture2D(u_t, u_v); }'))
        gl._linkProgram(prog)
        gl._useProgram(prog)
        elements = gl._createBuffer()
        gl._bindBuffer(0x8893, elements)
        gl.bufferData(0x8893, 2, {0, 0}, 0x88E4))");
    EXPECT_EQ(eval("", "gl._getProgramParameter(prog, 0x8B82)"), "1");
    EXPECT_EQ(eval("", "gl._getProgramInfoLog(prog)"), eval("", "''"));
    EXPECT_EQ(eval("", "gl._getShaderSource(12345)"), "") << "a length of 0 is the empty string";
    // The table read back has as many values as the uniform's type holds: 2 for a vec2 here, 9 for
    // the mat3 below. The values are exact in binary, so their text can be compared.
    EXPECT_EQ(eval("gl.uniform2fv(gl._getUniformLocation(prog, 'u_v'), 1, 2, {0.5, 0.25})",
                   "table.concat(gl._getUniform(prog, gl._getUniformLocation(prog, 'u_v')), ',')"),
              "0.5,0.25");
    EXPECT_EQ(eval("gl.uniformMatrix3fv(gl._getUniformLocation(prog, 'u_m'), 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9})",
                   "table.concat(gl._getUniform(prog, gl._getUniformLocation(prog, 'u_m')), ',')"),
              "1,2,3,4,5,6,7,8,9");
    // A sampler is neither a float nor an integer vector or matrix, and reading it is an error
    // that names glGetUniformfv.
    EXPECT_EQ(startOf(errorOf("gl._getUniform(prog, gl._getUniformLocation(prog, 'u_t'))"),
                      "error in function 'glGetUniformfv'."),
              "error in function 'glGetUniformfv'.");

    // Recording starts after the setup, here over the real GL table, so the bound element buffer
    // is real.
    gl::Recorder rec(true);
    // The same call is refused in the null table test, where no element buffer is bound. Here 0 is
    // an offset into the bound buffer. The text shows the index type in decimal: 0x1403 is 5123.
    run("gl.drawElements(4, 3, 0x1403, 0)");
    EXPECT_EQ(rec.texts("glDrawElements"), std::vector<std::string>{"glDrawElements(4, 3, 5123, 0)"});
    rec.clear();
    run("gl.drawElements(4, 3, 0x1406, 0)");
    EXPECT_EQ(rec.count("glDrawElements"), 0u) << "an index type GL does not take draws nothing";
    // With an element buffer bound GL would take a table's address for an
    // offset into it.
    EXPECT_NE(errorOf("gl.drawElements(4, 3, 0x1403, 3, {0, 0, 0})"), "");
    EXPECT_EQ(rec.count("glDrawElements"), 0u);
    // Once the element buffer is unbound, a table of indices is accepted, and its count of 3
    // covers the 3 indices drawn.
    run("gl._bindBuffer(0x8893, 0) gl.drawElements(4, 3, 0x1401, 3, {0, 0, 0})");
    EXPECT_EQ(rec.count("glDrawElements"), 1u);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
