/*
 * Owns the two dispatch tables behind the engine's GL calls, one for ordinary calls and one for
 * state calls, and supplies both a driver-backed and a do-nothing version of each. A Table carries
 * a pointer to its state calls, and install() copies what it points at into the global state
 * table, so the two change together. The pointed-at state tables are function-local statics, which
 * keeps those pointers valid however often a Table is copied. Loading only fills a table; nothing
 * reaches the driver until that table is installed.
 */
#include "platform/GL.h"

#include <EGL/egl.h>

#include <cstring>
#include <sstream>
#include <type_traits>

#include "base/Log.h"

namespace cairn {
namespace gl {

// Once these initialisers have run, a call made without a loaded driver lands in a do-nothing
// function instead of jumping through a null pointer.
StateTable g_stateTable = nullStateTable();
Table g_table = nullTable();

namespace {

// The state calls of the driver's table, as loadFromEGL last found them.
StateTable& driverState() {
    // Loaded tables hold this object's address, so it has to outlive them, and a later successful
    // load changes what they all bring along.
    static StateTable state;
    return state;
}

}  // namespace

// Works on local tables and copies them out only at the end, so a failed load leaves both `out`
// and the remembered driver state as they were. The loop of macros does not stop at the first
// missing core function: each one gets its log line before the result is returned.
bool loadFromEGL(Table& out) {
    Table t;
    StateTable state;
    bool ok = true;
// The name is pasted as text: the entry GenTextures is looked up as "glGenTextures" and cast to
// the field's exact signature.
#define CAIRN_GL_LOAD_CORE(table, ret, name, params, args)                                  \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(eglGetProcAddress("gl" #name)); \
    if (!table.name) {                                                                      \
        log("GL: missing entry point gl%s", #name);                                         \
        ok = false;                                                                         \
    }
// No check here, because a null field is how callers learn that an extension is absent;
// hasVertexArrays() tests for exactly that.
#define CAIRN_GL_LOAD_EXT(table, ret, name, params, args) \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(eglGetProcAddress("gl" #name));
#define CAIRN_GL_LOAD_CALL(ret, name, params, args) CAIRN_GL_LOAD_CORE(t, ret, name, params, args)
#define CAIRN_GL_LOAD_CALL_EXT(ret, name, params, args) CAIRN_GL_LOAD_EXT(t, ret, name, params, args)
#define CAIRN_GL_LOAD_STATE(ret, name, params, args) CAIRN_GL_LOAD_CORE(state, ret, name, params, args)
#define CAIRN_GL_LOAD_STATE_EXT(ret, name, params, args) CAIRN_GL_LOAD_EXT(state, ret, name, params, args)
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_LOAD_CALL)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_LOAD_CALL_EXT)
    CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_LOAD_STATE)
    CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_LOAD_STATE_EXT)
#undef CAIRN_GL_LOAD_CALL
#undef CAIRN_GL_LOAD_CALL_EXT
#undef CAIRN_GL_LOAD_STATE
#undef CAIRN_GL_LOAD_STATE_EXT
#undef CAIRN_GL_LOAD_CORE
#undef CAIRN_GL_LOAD_EXT
    if (!ok) return false;
    // The state calls must be stored before the table goes out, as the table receives only a
    // pointer to them.
    driverState() = state;
    out = withStateEntries(t, &driverState());
    return true;
}

// The returned copy keeps its own pointer to state calls, so handing it back to install() brings
// those back too. Recorder's destructor relies on this.
Table install(const Table& t) {
    Table previous = g_table;
    g_table = t;
    if (const StateTable* state = stateEntriesOf(t)) g_stateTable = *state;
    return previous;
}

// Binding is a state call while generating and deleting are ordinary ones, so the answer needs
// both tables; with any of the three missing, vertex arrays cannot be used.
bool hasVertexArrays() {
    return g_table.GenVertexArraysOES && g_stateTable.BindVertexArrayOES && g_table.DeleteVertexArraysOES;
}

bool getLimit(GLenum pname, GLint* values) {
    switch (pname) {
        case GL_MAX_TEXTURE_SIZE:
        case GL_MAX_CUBE_MAP_TEXTURE_SIZE:
        case GL_MAX_RENDERBUFFER_SIZE:
        case GL_MAX_VIEWPORT_DIMS:
        case GL_MAX_VERTEX_ATTRIBS:
        case GL_MAX_VERTEX_UNIFORM_VECTORS:
        case GL_MAX_VARYING_VECTORS:
        case GL_MAX_FRAGMENT_UNIFORM_VECTORS:
        case GL_MAX_TEXTURE_IMAGE_UNITS:
        case GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS:
        case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS:
        case GL_MAX_SAMPLES_EXT:
        case GL_SUBPIXEL_BITS:
        case GL_RED_BITS:
        case GL_GREEN_BITS:
        case GL_BLUE_BITS:
        case GL_ALPHA_BITS:
        case GL_DEPTH_BITS:
        case GL_STENCIL_BITS:
            // Reads through the installed state table, so under a Recorder the query shows up as a
            // glGetIntegerv call.
            g_stateTable.GetIntegerv(pname, values);
            return true;
        default:
            log("GL: 0x%x is not one of the driver's limits; its state is the state record's", pname);
            return false;
    }
}

namespace {

// --- the table that does nothing -------------------------------------------

GLuint g_nextName = 1;

// Stands in for a function of any signature: it takes whatever arguments come and returns a zero
// value of R, which is null for pointers and 0 for numbers. The void case needs its own branch
// because there is no value to build.
template <typename R>
struct Nothing {
    template <typename... A>
    R operator()(A...) const {
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            return R{};
        }
    }
};

// One counter serves every kind of object, so names are unique across kinds: three textures on a
// fresh counter get 1, 2 and 3, and the next shader gets 4. Zero is never the starting point
// because GL reserves it for "no object".
void GL_APIENTRY nullGenNames(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; names && i < n; ++i) names[i] = g_nextName++;
}
GLuint GL_APIENTRY nullCreate() { return g_nextName++; }
GLuint GL_APIENTRY nullCreateShader(GLenum) { return g_nextName++; }
GLenum GL_APIENTRY nullCheckFramebufferStatus(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
// Any other query reads 0, so a caller asking for the info log's length is told there is no log.
void GL_APIENTRY nullGetShaderiv(GLuint, GLenum pname, GLint* v) {
    if (v) *v = (pname == GL_COMPILE_STATUS) ? GL_TRUE : 0;
}
void GL_APIENTRY nullGetProgramiv(GLuint, GLenum pname, GLint* v) {
    if (v) *v = (pname == GL_LINK_STATUS || pname == GL_VALIDATE_STATUS) ? GL_TRUE : 0;
}
void GL_APIENTRY nullGetIntegerv(GLenum pname, GLint* v) {
    if (!v) return;
    switch (pname) {
        case GL_MAX_TEXTURE_SIZE:
            *v = 4096;
            break;
        case GL_MAX_TEXTURE_IMAGE_UNITS:
        case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS:
            *v = 16;
            break;
        case GL_MAX_VERTEX_ATTRIBS:
            *v = 16;
            break;
        case GL_MAX_VERTEX_UNIFORM_VECTORS:
            *v = 256;
            break;
        case GL_STENCIL_BITS:
            *v = 8;
            break;
        case GL_DEPTH_BITS:
            *v = 24;
            break;
        case GL_RED_BITS:
        case GL_GREEN_BITS:
        case GL_BLUE_BITS:
        case GL_ALPHA_BITS:
            *v = 8;
            break;
        // Names without a case read 0: with this table installed, getLimit(GL_MAX_SAMPLES_EXT)
        // returns true and writes 0.
        default:
            *v = 0;
            break;
    }
}
const GLubyte* GL_APIENTRY nullGetString(GLenum pname) {
    switch (pname) {
        case GL_VENDOR:
            return reinterpret_cast<const GLubyte*>("cairn");
        case GL_RENDERER:
            return reinterpret_cast<const GLubyte*>("cairn null renderer");
        case GL_VERSION:
            return reinterpret_cast<const GLubyte*>("OpenGL ES 2.0 cairn-null");
        case GL_SHADING_LANGUAGE_VERSION:
            return reinterpret_cast<const GLubyte*>("OpenGL ES GLSL ES 1.00");
        // Names the extensions whose entries nullTable() replaces with functions that give usable
        // answers; a change to one belongs in the other.
        case GL_EXTENSIONS:
            return reinterpret_cast<const GLubyte*>("GL_OES_vertex_array_object GL_OES_mapbuffer");
        default:
            return nullptr;
    }
}
GLint GL_APIENTRY nullGetLocation(GLuint, const GLchar*) { return 0; }
// Existence is judged by the name alone, so a deleted object still counts as one.
GLboolean GL_APIENTRY nullIs(GLuint name) { return name != 0 ? GL_TRUE : GL_FALSE; }

// Map buffer needs real memory behind it; one scratch block serves every map,
// as large as the largest buffer given a size so far.
std::vector<unsigned char>& mapScratch() {
    static std::vector<unsigned char> scratch(1 << 20);
    return scratch;
}
void GL_APIENTRY nullBufferData(GLenum, GLsizeiptr size, const void*, GLenum) {
    // The block starts at 1,048,576 bytes and only grows: a 2,000,000-byte buffer enlarges it, a
    // later 500-byte one leaves it alone. Growing may move the memory, so a pointer from an
    // earlier map holds only until then.
    if (size > 0 && static_cast<size_t>(size) > mapScratch().size()) mapScratch().resize(static_cast<size_t>(size));
}
void* GL_APIENTRY nullMapBuffer(GLenum, GLenum) { return mapScratch().data(); }
GLboolean GL_APIENTRY nullUnmapBuffer(GLenum) { return GL_TRUE; }

}  // namespace

// Expands to a lambda without captures, which converts to the plain function pointer the field
// needs. `args` brings its own parentheses and so forms the call on Nothing.
#define CAIRN_GL_NULL(ret, name, params, args) \
    t.name = [] params -> ret {                \
        return Nothing<ret> {}                 \
        args;                                  \
    };

Table nullTable() {
    Table t;
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_NULL)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_NULL)
    static const StateTable* const state = &nullStateTable();
    StateAccess::set(t, state);
    // These replacements have to follow the macros above, which assign every entry and would
    // overwrite them.
    t.GenTextures = nullGenNames;
    t.GenBuffers = nullGenNames;
    t.GenFramebuffers = nullGenNames;
    t.GenRenderbuffers = nullGenNames;
    t.GenVertexArraysOES = nullGenNames;
    t.CreateProgram = nullCreate;
    t.CreateShader = nullCreateShader;
    t.CheckFramebufferStatus = nullCheckFramebufferStatus;
    t.GetShaderiv = nullGetShaderiv;
    t.GetProgramiv = nullGetProgramiv;
    t.GetString = nullGetString;
    t.GetAttribLocation = nullGetLocation;
    t.GetUniformLocation = nullGetLocation;
    t.IsTexture = nullIs;
    t.IsBuffer = nullIs;
    t.IsProgram = nullIs;
    t.IsShader = nullIs;
    t.BufferData = nullBufferData;
    t.MapBufferOES = nullMapBuffer;
    t.UnmapBufferOES = nullUnmapBuffer;
    return t;
}

const StateTable& nullStateTable() {
    // Built once, on first use, so the initialisers of the global tables can call this function
    // without depending on their order. GetIntegerv is replaced after the macros, since the
    // generic version would leave the caller's variable unwritten.
    static const StateTable table = [] {
        StateTable t;
        CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_NULL)
        CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_NULL)
        t.GetIntegerv = nullGetIntegerv;
        return t;
    }();
    return table;
}

#undef CAIRN_GL_NULL

}  // namespace gl
}  // namespace cairn
