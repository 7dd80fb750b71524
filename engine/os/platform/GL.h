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

}  // namespace gl
}  // namespace cairn

#define CAIRN_GL_FORWARDER(ret, name, params, args) \
    inline ret gl##name params { return ::cairn::gl::g_table.name args; }
CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_FORWARDER)
CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_FORWARDER)
#undef CAIRN_GL_FORWARDER
