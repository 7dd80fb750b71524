#pragma once
// Every GL call of the engine goes through one dispatch table. The real table
// is loaded from EGL at start-up; tests install a recording table and
// benchmarks a table that does nothing, so CPU-side costs can be measured
// without the driver.
//
// Engine code includes this header instead of <GLES2/gl2.h> and calls the
// usual gl* names; they are inline forwarders to the current table.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GLFunctions.inc"

namespace cairn {
namespace gl {

struct Table {
#define CAIRN_GL_FIELD(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_FIELD)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_FIELD)
#undef CAIRN_GL_FIELD
};

// The table every gl* forwarder calls through.
extern Table g_table;

// Fills a table from eglGetProcAddress. Core entry points that are missing
// make it fail; extensions the driver lacks stay null.
bool loadFromEGL(Table& out);

// A table whose functions do nothing but answer like a healthy driver:
// names count up from 1, shaders compile, programs link, framebuffers are
// complete and queries return plausible limits.
Table nullTable();

// Installs a table and gives back the one it replaced.
Table install(const Table& t);

// Whether the current table offers vertex array objects.
inline bool hasVertexArrays() {
    return g_table.GenVertexArraysOES && g_table.BindVertexArrayOES && g_table.DeleteVertexArraysOES;
}

// What the calls made so far say of the window's depth buffer, kept per
// context. Draws change depth only while the depth test is on, so a full
// clear of the window's depth with the test off fixes its value until the
// test is turned on again; a full-screen pass that would write that same
// value can then be left out. Anything the calls cannot tell (a swap, a
// partial clear of another value) makes the value unknown.
struct DepthTracker {
    bool testOn = false;
    bool scissorOn = false;
    // A polygon offset moves what a draw writes off the depth it asks for.
    bool offsetOn = false;
    bool writable = true;
    bool windowBound = true;
    bool defaultRange = true;
    float clearValue = 1.0f;
    bool known = false;
    float value = 1.0f;

    void enable(GLenum cap, bool on) {
        if (cap == GL_DEPTH_TEST) {
            testOn = on;
            if (on) known = false;
        } else if (cap == GL_SCISSOR_TEST) {
            scissorOn = on;
        } else if (cap == GL_POLYGON_OFFSET_FILL) {
            offsetOn = on;
        }
    }
    void clear(GLbitfield mask) {
        // With the test on, the value is unknown already and stays so.
        if (!(mask & GL_DEPTH_BUFFER_BIT) || !windowBound || !writable || testOn) return;
        if (!scissorOn) {
            known = true;
            value = clearValue;
        } else if (value != clearValue) {
            known = false;
        }
    }
    // Whether every pixel of the window's depth buffer holds `windowDepth`
    // (0..1) and no draw can have changed it.
    bool windowHolds(float windowDepth) const { return known && !testOn && windowBound && value == windowDepth; }
};

// The current context's tracker; a surface points it at its own when its
// context is made current.
extern DepthTracker* g_depth;
// A surface whose context is no longer current, or is gone, hands the
// tracking back.
void trackNoSurface(const DepthTracker* leaving);

// Calls that change what the tracker knows see their arguments first; every
// other call passes straight through.
template <auto Entry>
struct Watch {
    template <typename... A>
    static void call(A...) {}
};
template <>
struct Watch<&Table::Enable> {
    static void call(GLenum cap) { g_depth->enable(cap, true); }
};
template <>
struct Watch<&Table::Disable> {
    static void call(GLenum cap) { g_depth->enable(cap, false); }
};
template <>
struct Watch<&Table::Clear> {
    static void call(GLbitfield mask) { g_depth->clear(mask); }
};
template <>
struct Watch<&Table::ClearDepthf> {
    static void call(GLfloat d) { g_depth->clearValue = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d); }
};
template <>
struct Watch<&Table::DepthMask> {
    static void call(GLboolean flag) { g_depth->writable = flag != GL_FALSE; }
};
template <>
struct Watch<&Table::DepthRangef> {
    static void call(GLfloat n, GLfloat f) { g_depth->defaultRange = n == 0.0f && f == 1.0f; }
};
template <>
struct Watch<&Table::BindFramebuffer> {
    static void call(GLenum, GLuint framebuffer) { g_depth->windowBound = framebuffer == 0; }
};

}  // namespace gl
}  // namespace cairn

#define CAIRN_GL_FORWARDER(ret, name, params, args)                    \
    inline ret gl##name params {                                       \
        ::cairn::gl::Watch<&::cairn::gl::Table::name>::call args;      \
        return ::cairn::gl::g_table.name args;                         \
    }
CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_FORWARDER)
CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_FORWARDER)
#undef CAIRN_GL_FORWARDER
