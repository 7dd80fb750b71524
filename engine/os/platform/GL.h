#pragma once
// Every GL call of the engine goes through one dispatch table. The real table
// is loaded from EGL at start-up; tests install a recording table and
// benchmarks a table that does nothing, so CPU-side costs can be measured
// without the driver.
//
// Engine code includes this header instead of <GLES2/gl2.h> and calls the
// usual gl* names; they are inline forwarders to the current table.
//
// The calls that set a piece of state the engine's state record keeps
// (renderer/ccGLStateCache.h) and the driver state queries are not in this
// table: they sit in a table of their own (gl-state/GLStateCalls.h, under
// the private root engine/os/private), which only the sources given that
// root see: the record, the recorder, the scripts' gl rows and the tests.
// Every other source has their names poisoned (platform/GLStateNames.h, put
// before its first line by the build), so no spelling of them compiles
// there: a raw set behind the record's back would leave it answering wrong.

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

// The state calls' table; complete only in gl-state/GLStateCalls.h.
struct StateTable;

struct Table {
#define CAIRN_GL_FIELD(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_FIELD)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_FIELD)
#undef CAIRN_GL_FIELD

private:
    friend struct StateAccess;
    // The state calls that come with this table: install() puts them in
    // place with it. Null leaves the installed ones. Private, so that no
    // aggregate spelling (a structured binding) reaches it either.
    const StateTable* stateEntries = nullptr;
};

// The table every gl* forwarder calls through.
extern Table g_table;

// Fills a table, its state calls included, from eglGetProcAddress. Core
// entry points that are missing make it fail; extensions the driver lacks
// stay null. The state calls of the last table loaded are kept here, so a
// table loaded earlier brings them.
bool loadFromEGL(Table& out);

// A table whose functions do nothing but answer like a healthy driver:
// names count up from 1, shaders compile, programs link, framebuffers are
// complete and queries return plausible limits.
Table nullTable();

// Installs a table and the state calls that come with it, and gives back the
// one it replaced.
Table install(const Table& t);

// Whether the current tables offer vertex array objects.
bool hasVertexArrays();

// Asks the driver for one of its limits (GL_MAX_TEXTURE_SIZE, GL_STENCIL_BITS
// and the other GL_MAX_* and *_BITS of GL ES 2.0, and GL_MAX_SAMPLES_EXT):
// the one driver query every tier may make, as they are not state. A name
// that is not a limit is refused, with a log line, and nothing is written.
// `values` has room for what the name answers (two for GL_MAX_VIEWPORT_DIMS).
bool getLimit(GLenum pname, GLint* values);

}  // namespace gl
}  // namespace cairn

#define CAIRN_GL_FORWARDER(ret, name, params, args) \
    inline ret gl##name params { return ::cairn::gl::g_table.name args; }
CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_FORWARDER)
CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_FORWARDER)
#undef CAIRN_GL_FORWARDER

#if __has_include("gl-state/GLStateCalls.h")
#include "gl-state/GLStateCalls.h"
#endif
