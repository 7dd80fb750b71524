#pragma once
// The GL calls that set what the engine's state record keeps, and the driver
// state queries: their table and their gl* forwarders. This folder is on the
// include path only of the record (renderer/ccGLStateCache.cpp), the
// dispatch table and its recorder (platform/GL.cpp, platform/GLRecorder.cpp),
// the scripts' gl rows and the tests (engine/CMakeLists.txt,
// tests/CMakeLists.txt); platform/GL.h includes this header, at its end,
// wherever it can be found, so the include runs one way only. Everywhere
// else these names are poisoned (platform/GLStateNames.h).
#ifndef CAIRN_GL_STATE_FUNCTIONS
#error "include platform/GL.h, which brings the state calls where they may be seen"
#endif

namespace cairn {
namespace gl {

struct StateTable {
#define CAIRN_GL_STATE_FIELD(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_STATE_FIELD)
    CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_STATE_FIELD)
#undef CAIRN_GL_STATE_FIELD
};

// The state calls every state forwarder calls through.
extern StateTable g_stateTable;

// State calls that do nothing; queries answer 0 and false.
const StateTable& nullStateTable();

struct StateAccess {
    static const StateTable* of(const Table& t) { return t.stateEntries; }
    static void set(Table& t, const StateTable* state) { t.stateEntries = state; }
};

// The state calls a table brings (null: it leaves the installed ones).
inline const StateTable* stateEntriesOf(const Table& t) { return StateAccess::of(t); }
// `t` bringing `state`, which must outlive every install of the result.
inline Table withStateEntries(Table t, const StateTable* state) {
    StateAccess::set(t, state);
    return t;
}

}  // namespace gl
}  // namespace cairn

#define CAIRN_GL_STATE_FORWARDER(ret, name, params, args) \
    inline ret gl##name params { return ::cairn::gl::g_stateTable.name args; }
CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_STATE_FORWARDER)
CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_STATE_FORWARDER)
#undef CAIRN_GL_STATE_FORWARDER
