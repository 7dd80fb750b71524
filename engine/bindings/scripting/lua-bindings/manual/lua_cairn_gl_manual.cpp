// The scripts' "gl" table: thin wrappers over OpenGL ES 2.0 that take and
// return plain Lua numbers, strings and tables. Most rows follow one rule and
// are instantiated from tools/gl_lua_functions.txt; the rest are written out
// below. Every call goes through the GL dispatch table.
//
// Whatever the script passes as a count, GL reads or writes exactly what its
// other arguments describe; a buffer smaller than that raises the function's
// argument error before GL is reached, so GL never runs past a buffer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/GL.h"
#include "renderer/ccGLStateCache.h"
#include "scripting/lua-bindings/manual/GLLuaFunctions.inc"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "base/MathBase.h"

void glLuaRegisterFunctions(lua_State* L);

namespace lua_cairn_gl_manual {

using cairn::manual::argumentsOk;
using cairn::manual::toInt;
using cairn::manual::toUnsigned;

// Copies from scripts are refused (as a failed allocation) beyond this many
// elements: a count from a script must not decide how much memory the
// process asks for.
constexpr lua_Number kMaxElements = 1 << 24;

int argumentError(lua_State* L, const char* function, tolua_Error* err) {
    const std::string text = std::string("#ferror in function '") + function + "'.";
    tolua_error(L, text.c_str(), err);
    return 0;
}

// The error of a function whose argument `index` passes the type test but
// asks for something GL cannot give: `what` says what was expected.
int valueError(lua_State* L, const char* function, int index, const std::string& what) {
    tolua_Error err{};
    err.index = index;
    err.array = 0;
    err.type = what.c_str();
    return argumentError(L, function, &err);
}

lua_Number number(lua_State* L, int lo) { return tolua_tonumber(L, lo, 0); }
GLuint unsignedArg(lua_State* L, int lo) { return toUnsigned(number(L, lo)); }
GLint intArg(lua_State* L, int lo) { return toInt(number(L, lo)); }
GLfloat floatArg(lua_State* L, int lo) { return static_cast<GLfloat>(number(L, lo)); }

// A count the script gives: the signed rows take a negative one as a failed
// allocation, the unsigned rows as 0. False when the copy is refused.
bool signedCount(lua_State* L, int lo, size_t* out) {
    const lua_Number v = number(L, lo);
    if (!(v >= 0) || v >= kMaxElements) return false;
    *out = cairn::saturatingCast<size_t>(v);
    return true;
}
bool unsignedCount(lua_State* L, int lo, size_t* out) {
    const lua_Number v = number(L, lo);
    if (!(v >= kMaxElements)) {
        *out = v > 0 ? cairn::saturatingCast<size_t>(v) : 0;
        return true;
    }
    return false;
}

// Owned by the frame: reading a table field may raise (an __index), and the
// error unwinds through here.
template <class T>
std::unique_ptr<T[]> allocate(size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n > 0 ? n : 1]());
}

template <class T>
std::unique_ptr<T[]> readValues(lua_State* L, int lo, size_t n) {
    std::unique_ptr<T[]> values = allocate<T>(n);
    if (!values) return values;
    for (size_t i = 0; i < n; ++i) {
        const lua_Number v = tolua_tofieldnumber(L, lo, static_cast<int>(i + 1), 0);
        if constexpr (std::is_floating_point<T>::value)
            values[i] = static_cast<T>(v);
        else if constexpr (std::is_signed<T>::value)
            values[i] = static_cast<T>(toInt(v));
        else
            values[i] = static_cast<T>(toUnsigned(v));
    }
    return values;
}

// Bytes from the low byte of each entry's integer part.
std::unique_ptr<GLubyte[]> readBytes(lua_State* L, int lo, size_t n) {
    std::unique_ptr<GLubyte[]> values = allocate<GLubyte>(n);
    if (!values) return values;
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<GLubyte>(toInt(tolua_tofieldnumber(L, lo, static_cast<int>(i + 1), 0)) & 0xff);
    return values;
}

template <class T>
void pushArray(lua_State* L, const T* values, size_t n) {
    lua_createtable(L, static_cast<int>(n), 0);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(values[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

GLint getInteger(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Bytes of one pixel of a client image; formats and types GL ES 2.0 does not
// name are taken at the largest size an extension gives them, so an unknown
// kind can only make the check stricter.
uint64_t pixelBytes(GLenum format, GLenum type) {
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return 2;
        default:
            break;
    }
    uint64_t components = 4;
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_DEPTH_COMPONENT:
            components = 1;
            break;
        case GL_LUMINANCE_ALPHA:
            components = 2;
            break;
        case GL_RGB:
            components = 3;
            break;
        default:
            break;
    }
    uint64_t size = 4;
    switch (type) {
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            size = 1;
            break;
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
        case GL_HALF_FLOAT_OES:
            size = 2;
            break;
        default:
            break;
    }
    return components * size;
}

// Bytes GL touches for a width x height image with the given row alignment
// (GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT): every row but the last padded.
uint64_t imageBytes(GLint width, GLint height, GLenum format, GLenum type, GLint alignment) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t row = static_cast<uint64_t>(width) * pixelBytes(format, type);
    // GL takes only these; anything else is a driver that did not answer, and
    // GL's own default stands.
    const uint64_t align = alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8 ? alignment : 4;
    const uint64_t stride = (row + align - 1) / align * align;
    return stride * static_cast<uint64_t>(height - 1) + row;
}

std::string atLeast(uint64_t n, const char* what) { return "at least " + std::to_string(n) + " " + what; }

// ---- the shared rule ------------------------------------------------------

template <class T>
constexpr char kindOf() {
    if constexpr (std::is_same<T, const GLchar*>::value)
        return 's';
    else
        return 'n';
}

template <class T>
T convert(lua_State* L, int lo) {
    if constexpr (std::is_same<T, const GLchar*>::value) {
        return tolua_tostring(L, lo, "");
    } else if constexpr (std::is_floating_point<T>::value) {
        return static_cast<T>(number(L, lo));
    } else if constexpr (std::is_same<T, GLboolean>::value) {
        return static_cast<GLboolean>(toInt(number(L, lo)) & 0xff);
    } else if constexpr (std::is_unsigned<T>::value) {
        return static_cast<T>(toUnsigned(number(L, lo)));
    } else {
        static_assert(std::is_same<T, GLint>::value, "a GL parameter type the shared rule does not convert");
        return toInt(number(L, lo));
    }
}

// The table a row's entry point is in: the state calls have their own.
inline cairn::gl::Table& tableOf(cairn::gl::Table*) { return cairn::gl::g_table; }
inline cairn::gl::StateTable& tableOf(cairn::gl::StateTable*) { return cairn::gl::g_stateTable; }

template <class Fn, class Owner>
struct Rule;

template <class R, class... A, class Owner>
struct Rule<R (*)(A...), Owner> {
    template <R (*Owner::*Field)(A...), const char* Name>
    static int call(lua_State* L) {
        return run<Field, Name>(L, std::index_sequence_for<A...>{});
    }
    template <R (*Owner::*Field)(A...), const char* Name, size_t... I>
    static int run(lua_State* L, std::index_sequence<I...>) {
        static const char kinds[] = {kindOf<A>()..., '\0'};
        tolua_Error err;
        if (!argumentsOk(L, kinds, &err)) return argumentError(L, Name, &err);
        Owner& table = tableOf(static_cast<Owner*>(nullptr));
        if constexpr (std::is_void<R>::value) {
            (table.*Field)(convert<A>(L, static_cast<int>(I + 1))...);
            return 0;
        } else {
            const R result = (table.*Field)(convert<A>(L, static_cast<int>(I + 1))...);
            if constexpr (std::is_same<R, GLboolean>::value)
                tolua_pushboolean(L, result != 0);
            else
                tolua_pushnumber(L, static_cast<lua_Number>(result));
            return 1;
        }
    }
};

template <class T>
struct FieldOf;
template <class F, class Owner>
struct FieldOf<F Owner::*> {
    using type = F;
    using owner = Owner;
};

template <auto Field, const char* Name>
int shared(lua_State* L) {
    using Of = FieldOf<decltype(Field)>;
    return Rule<typename Of::type, typename Of::owner>::template call<Field, Name>(L);
}

// Each entry point's field, in whichever table holds it.
#define CAIRN_GL_LUA_CALL_FIELD(ret, name, params, args) \
    [[maybe_unused]] constexpr auto kField##name = &cairn::gl::Table::name;
#define CAIRN_GL_LUA_STATE_FIELD(ret, name, params, args) \
    [[maybe_unused]] constexpr auto kField##name = &cairn::gl::StateTable::name;
CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_LUA_CALL_FIELD)
CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_LUA_CALL_FIELD)
CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_LUA_STATE_FIELD)
CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_LUA_STATE_FIELD)
#undef CAIRN_GL_LUA_CALL_FIELD
#undef CAIRN_GL_LUA_STATE_FIELD

// ---- rows of their own ----------------------------------------------------

// Whether a draw would make GL read a client-side array: an attribute the
// current program reads, enabled with no buffer behind it. A script cannot
// point one at its own memory (vertexAttribPointer takes buffer offsets
// only), so such an array is one the engine left behind, and its memory may
// be gone.
bool attributeReadsClientMemory(GLuint location) {
    GLint enabled = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) return false;
    GLint buffer = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    return buffer == 0;
}

bool readsClientArray() {
    const GLint program = getInteger(GL_CURRENT_PROGRAM);
    if (program <= 0) return false;
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 1;
    std::vector<GLchar> name(room + 1, '\0');
    for (GLint i = 0; i < count && i < 64; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(static_cast<GLuint>(program), static_cast<GLuint>(i), static_cast<GLsizei>(room), &length,
                          &size, &type, name.data());
        name[std::min(room, length > 0 ? static_cast<size_t>(length) : 0)] = '\0';
        const GLint location = glGetAttribLocation(static_cast<GLuint>(program), name.data());
        if (location < 0) continue;
        // A matrix attribute takes one location per column.
        const GLint columns = type == GL_FLOAT_MAT4 ? 4 : type == GL_FLOAT_MAT3 ? 3 : type == GL_FLOAT_MAT2 ? 2 : 1;
        for (GLint c = 0; c < columns; ++c)
            if (attributeReadsClientMemory(static_cast<GLuint>(location + c))) return true;
    }
    return false;
}

constexpr const char* kClientArrayText = "attributes of the current program that all read from buffers";

int glLua_getSupportedExtensions(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "", &err)) return argumentError(L, "glGetSupportedExtensions", &err);
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    lua_newtable(L);
    if (!extensions) return 1;
    const std::string all(reinterpret_cast<const char*>(extensions));
    // A name starts right after its separator, whatever that character is;
    // the one after it is where the search for the next separator begins.
    int key = 1;
    size_t start = 0;
    size_t i = 0;
    while (start < all.size()) {
        if (i >= all.size() || all[i] == ' ' || all[i] == ',') {
            const size_t end = i < all.size() ? i : all.size();
            if (end > start) {
                lua_pushlstring(L, all.data() + start, end - start);
                lua_rawseti(L, -2, key++);
            }
            start = end + 1;
            i = start + 1;
        } else {
            ++i;
        }
    }
    return 1;
}

int glLua_bufferData(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "nntn", &err)) return argumentError(L, "glBufferData", &err);
    size_t n = 0;
    if (!signedCount(L, 2, &n)) return 0;
    auto values = readValues<GLfloat>(L, 3, n);
    if (!values) return 0;
    glBufferData(unsignedArg(L, 1), static_cast<GLsizeiptr>(n * sizeof(GLfloat)), values.get(), unsignedArg(L, 4));
    return 0;
}

int glLua_bufferSubData(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "nnnt", &err)) return argumentError(L, "glBufferSubData", &err);
    size_t n = 0;
    if (!signedCount(L, 3, &n)) return 0;
    auto values = readValues<GLfloat>(L, 4, n);
    if (!values) return 0;
    const GLintptr offset = static_cast<GLintptr>(intArg(L, 2)) * static_cast<GLintptr>(sizeof(GLfloat));
    glBufferSubData(unsignedArg(L, 1), offset, static_cast<GLsizeiptr>(n * sizeof(GLfloat)), values.get());
    return 0;
}

int glLua_clearStencil(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, "glClearStencil", &err);
    glClearStencil(static_cast<GLint>(unsignedArg(L, 1)));
    return 0;
}

// The compressed rows: GL reads exactly `imageSize` bytes.
int glLua_compressedTexImage2D(lua_State* L) {
    static const char* const kName = "glCompressedTexImage2D";
    tolua_Error err;
    if (!argumentsOk(L, "nnnnnnnnt", &err)) return argumentError(L, kName, &err);
    size_t n = 0;
    if (!signedCount(L, 8, &n)) return 0;
    const GLsizei imageSize = intArg(L, 7);
    if (imageSize > 0 && static_cast<size_t>(imageSize) > n)
        return valueError(L, kName, 8, atLeast(static_cast<uint64_t>(imageSize), "bytes (the image size)"));
    auto bytes = readBytes(L, 9, n);
    if (!bytes) return 0;
    glCompressedTexImage2D(unsignedArg(L, 1), intArg(L, 2), unsignedArg(L, 3), intArg(L, 4), intArg(L, 5), intArg(L, 6),
                           imageSize, bytes.get());
    return 0;
}

int glLua_compressedTexSubImage2D(lua_State* L) {
    static const char* const kName = "glCompressedTexSubImage2D";
    tolua_Error err;
    if (!argumentsOk(L, "nnnnnnnnnt", &err)) return argumentError(L, kName, &err);
    size_t n = 0;
    if (!signedCount(L, 9, &n)) return 0;
    const GLsizei imageSize = intArg(L, 8);
    if (imageSize > 0 && static_cast<size_t>(imageSize) > n)
        return valueError(L, kName, 9, atLeast(static_cast<uint64_t>(imageSize), "bytes (the image size)"));
    auto bytes = readBytes(L, 10, n);
    if (!bytes) return 0;
    glCompressedTexSubImage2D(unsignedArg(L, 1), intArg(L, 2), intArg(L, 3), intArg(L, 4), intArg(L, 5), intArg(L, 6),
                              unsignedArg(L, 7), imageSize, bytes.get());
    return 0;
}

template <void (*Delete)(GLsizei, const GLuint*)>
int deleteOne(lua_State* L, const char* name) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, name, &err);
    const GLuint id = unsignedArg(L, 1);
    Delete(1, &id);
    return 0;
}
int glLua__deleteBuffer(lua_State* L) { return deleteOne<glDeleteBuffers>(L, "glDeleteBuffers"); }
int glLua__deleteFramebuffer(lua_State* L) { return deleteOne<glDeleteFramebuffers>(L, "glDeleteFramebuffers"); }
int glLua__deleteRenderbuffer(lua_State* L) { return deleteOne<glDeleteRenderbuffers>(L, "glDeleteRenderbuffers"); }
int glLua__deleteTexture(lua_State* L) { return deleteOne<glDeleteTextures>(L, "glDeleteTextures"); }

template <void (*Gen)(GLsizei, GLuint*)>
int createOne(lua_State* L, const char* name, const char* kinds) {
    tolua_Error err;
    if (!argumentsOk(L, kinds, &err)) return argumentError(L, name, &err);
    GLuint id = 0;
    Gen(1, &id);
    tolua_pushnumber(L, id);
    return 1;
}
int glLua__createBuffer(lua_State* L) { return createOne<glGenBuffers>(L, "glGenBuffers", ""); }
int glLua__createTexture(lua_State* L) { return createOne<glGenTextures>(L, "glGenTextures", ""); }
// The number is tested and not used: one object per call.
int glLua__createFramebuffer(lua_State* L) { return createOne<glGenFramebuffers>(L, "glGenFramebuffers", "n"); }
int glLua__createRenderbuffer(lua_State* L) { return createOne<glGenRenderbuffers>(L, "glGenRenderbuffers", "n"); }

int glLua_drawArrays(lua_State* L) {
    static const char* const kName = "glDrawArrays";
    tolua_Error err;
    if (!argumentsOk(L, "nnn", &err)) return argumentError(L, kName, &err);
    if (readsClientArray()) return valueError(L, kName, 1, kClientArrayText);
    glDrawArrays(unsignedArg(L, 1), static_cast<GLint>(unsignedArg(L, 2)), static_cast<GLsizei>(unsignedArg(L, 3)));
    return 0;
}

template <class Index>
int drawIndices(lua_State* L, GLenum mode, GLsizei count, GLenum type, size_t n) {
    auto indices = readValues<Index>(L, 5, n);
    if (!indices) return 0;
    glDrawElements(mode, count, type, indices.get());
    return 0;
}

// With n = 0 GL takes its indices from the bound element buffer; with a
// table, from the first `count` entries of it.
int glLua_drawElements(lua_State* L) {
    static const char* const kName = "glDrawElements";
    tolua_Error err;
    const bool ok = tolua_isnumber(L, 1, 0, &err) && tolua_isnumber(L, 2, 0, &err) && tolua_isnumber(L, 3, 0, &err) &&
                    tolua_isnumber(L, 4, 0, &err) && tolua_istable(L, 5, 1, &err) && tolua_isnoobj(L, 6, &err);
    if (!ok) return argumentError(L, kName, &err);
    const GLenum mode = unsignedArg(L, 1);
    const GLsizei count = intArg(L, 2);
    const GLenum type = unsignedArg(L, 3);
    if (type != GL_UNSIGNED_INT && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE) return 0;
    size_t n = 0;
    if (!unsignedCount(L, 4, &n)) return 0;
    if (readsClientArray()) return valueError(L, kName, 1, kClientArrayText);
    if (n == 0) {
        if (count > 0 && getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0)
            return valueError(L, kName, 4, "indices in a table or a bound element array buffer");
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }
    if (!lua_istable(L, 5)) return valueError(L, kName, 5, "table");
    if (count > 0 && static_cast<size_t>(count) > n)
        return valueError(L, kName, 4, atLeast(static_cast<uint64_t>(count), "indices (the count)"));
    // GL would take the table's address as an offset into the bound buffer.
    if (getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING) != 0)
        return valueError(L, kName, 5, "no index table while an element array buffer is bound");
    if (type == GL_UNSIGNED_INT) return drawIndices<GLuint>(L, mode, count, type, n);
    if (type == GL_UNSIGNED_SHORT) return drawIndices<GLushort>(L, mode, count, type, n);
    return drawIndices<GLubyte>(L, mode, count, type, n);
}

// Three results: size, type (-1 each when GL leaves them unset) and name.
template <void (*GetActive)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>
int getActive(lua_State* L, const char* name, GLenum maxLengthName) {
    tolua_Error err;
    if (!argumentsOk(L, "nn", &err)) return argumentError(L, name, &err);
    const GLuint program = unsignedArg(L, 1);
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 1;
    std::vector<GLchar> buffer(room + 1, '\0');
    GLsizei length = 0;
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    GetActive(program, unsignedArg(L, 2), static_cast<GLsizei>(room), &length, &size, &type, buffer.data());
    tolua_pushnumber(L, size);
    tolua_pushnumber(L, type == static_cast<GLenum>(-1) ? -1.0 : static_cast<lua_Number>(type));
    const size_t used = length > 0 ? std::min(static_cast<size_t>(length), room) : std::strlen(buffer.data());
    lua_pushlstring(L, buffer.data(), used);
    return 3;
}
int glLua__getActiveAttrib(lua_State* L) {
    return getActive<glGetActiveAttrib>(L, "glGetActiveAttrib", GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
}
int glLua__getActiveUniform(lua_State* L) {
    return getActive<glGetActiveUniform>(L, "glGetActiveUniform", GL_ACTIVE_UNIFORM_MAX_LENGTH);
}

int glLua__getAttachedShaders(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, "glGetAttachedShaders", &err);
    const GLuint program = unsignedArg(L, 1);
    GLint n = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &n);
    if (n <= 0 || n > 1024) {
        lua_newtable(L);
        return 1;
    }
    std::vector<GLuint> ids(static_cast<size_t>(n), 0);
    GLsizei written = 0;
    glGetAttachedShaders(program, n, &written, ids.data());
    pushArray(L, ids.data(), ids.size());
    return 1;
}

// A log or source: GL gives its length, terminator included; a length of 0
// (or an object GL does not know) is the empty string.
template <void (*GetIv)(GLuint, GLenum, GLint*), void (*GetText)(GLuint, GLsizei, GLsizei*, GLchar*)>
int getText(lua_State* L, const char* name, GLenum lengthName) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, name, &err);
    const GLuint object = unsignedArg(L, 1);
    GLint length = 0;
    GetIv(object, lengthName, &length);
    if (length <= 0) {
        lua_pushstring(L, "");
        return 1;
    }
    std::vector<GLchar> buffer(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    GetText(object, length, &written, buffer.data());
    const size_t used = written > 0 ? std::min(static_cast<size_t>(written), static_cast<size_t>(length)) : 0;
    lua_pushlstring(L, buffer.data(), used);
    return 1;
}
int glLua__getProgramInfoLog(lua_State* L) {
    return getText<glGetProgramiv, glGetProgramInfoLog>(L, "glGetProgramInfoLog", GL_INFO_LOG_LENGTH);
}
int glLua__getShaderInfoLog(lua_State* L) {
    return getText<glGetShaderiv, glGetShaderInfoLog>(L, "glGetShaderInfoLog", GL_INFO_LOG_LENGTH);
}
int glLua__getShaderSource(lua_State* L) {
    return getText<glGetShaderiv, glGetShaderSource>(L, "glGetShaderSource", GL_SHADER_SOURCE_LENGTH);
}

template <class V, void (*Get)(GLuint, GLenum, V*)>
int getParameter(lua_State* L, const char* name) {
    tolua_Error err;
    if (!argumentsOk(L, "nn", &err)) return argumentError(L, name, &err);
    // Room for the widest answer a query can give.
    V values[16] = {};
    Get(unsignedArg(L, 1), unsignedArg(L, 2), values);
    tolua_pushnumber(L, static_cast<lua_Number>(values[0]));
    return 1;
}
int glLua__getProgramParameter(lua_State* L) { return getParameter<GLint, glGetProgramiv>(L, "glGetProgramiv"); }
int glLua__getShaderParameter(lua_State* L) { return getParameter<GLint, glGetShaderiv>(L, "glGetShaderiv"); }
int glLua_getTexParameter(lua_State* L) { return getParameter<GLfloat, glGetTexParameterfv>(L, "glGetTexParameterfv"); }

// The uniform at a location is found by its name: locations and uniform
// indices are numbered apart, so an index would describe another uniform.
bool uniformTypeAt(GLuint program, GLint location, GLenum* type) {
    if (location < 0) return false;
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 1;
    std::vector<GLchar> buffer(room + 1, '\0');
    for (GLint i = 0; i < count && i < 4096; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum t = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(room), &length, &size, &t,
                           buffer.data());
        std::string name(buffer.data(), length > 0 ? std::min(static_cast<size_t>(length), room) : 0);
        if (name.empty()) continue;
        if (glGetUniformLocation(program, name.c_str()) == location) {
            *type = t;
            return true;
        }
        // The other elements of an array, by their own names.
        const size_t bracket = name.rfind("[0]");
        if (size > 1 && bracket != std::string::npos && bracket + 3 == name.size()) {
            name.erase(bracket);
            for (GLint k = 1; k < size && k < 4096; ++k) {
                const std::string element = name + "[" + std::to_string(k) + "]";
                if (glGetUniformLocation(program, element.c_str()) == location) {
                    *type = t;
                    return true;
                }
            }
        }
    }
    return false;
}

int glLua__getUniform(lua_State* L) {
    static const char* const kName = "glGetUniformfv";
    tolua_Error err;
    if (!argumentsOk(L, "nn", &err)) return argumentError(L, kName, &err);
    const GLuint program = unsignedArg(L, 1);
    const GLint location = intArg(L, 2);
    GLenum type = 0;
    if (!uniformTypeAt(program, location, &type)) return valueError(L, kName, 2, "the location of an active uniform");
    // Values GL writes for each readable type, floats or integers.
    struct Readable {
        GLenum type;
        size_t floats;
        size_t ints;
    };
    static const Readable kReadable[] = {
        {GL_FLOAT, 1, 0},      {GL_FLOAT_VEC2, 2, 0}, {GL_FLOAT_VEC3, 3, 0},  {GL_FLOAT_VEC4, 4, 0},
        {GL_FLOAT_MAT2, 4, 0}, {GL_FLOAT_MAT3, 9, 0}, {GL_FLOAT_MAT4, 16, 0}, {GL_INT, 0, 1},
        {GL_INT_VEC2, 0, 2},   {GL_INT_VEC3, 0, 3},   {GL_INT_VEC4, 0, 4},
    };
    size_t floats = 0;
    size_t ints = 0;
    for (const Readable& r : kReadable) {
        if (r.type == type) {
            floats = r.floats;
            ints = r.ints;
        }
    }
    if (floats + ints == 0) return valueError(L, kName, 2, "a float, integer or matrix uniform");
    // As wide as the widest uniform GL can write.
    if (floats) {
        GLfloat values[16] = {};
        glGetUniformfv(program, location, values);
        pushArray(L, values, floats);
    } else {
        GLint values[16] = {};
        glGetUniformiv(program, location, values);
        pushArray(L, values, ints);
    }
    return 1;
}

int glLua_readPixels(lua_State* L) {
    static const char* const kName = "glReadPixels";
    tolua_Error err;
    if (!argumentsOk(L, "nnnnnnn", &err)) return argumentError(L, kName, &err);
    size_t n = 0;
    if (!signedCount(L, 7, &n)) return 0;
    const GLint width = intArg(L, 3);
    const GLint height = intArg(L, 4);
    const GLenum format = unsignedArg(L, 5);
    const GLenum type = unsignedArg(L, 6);
    const uint64_t needed = imageBytes(width, height, format, type, getInteger(GL_PACK_ALIGNMENT));
    if (needed > n) return valueError(L, kName, 7, atLeast(needed, "bytes (the pixels asked for)"));
    auto bytes = allocate<GLubyte>(n);
    if (!bytes) return 0;
    glReadPixels(intArg(L, 1), intArg(L, 2), width, height, format, type, bytes.get());
    pushArray(L, bytes.get(), n);
    return 1;
}

int glLua__shaderSource(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "ns", &err)) return argumentError(L, "glShaderSource", &err);
    const GLchar* source = tolua_tostring(L, 2, "");
    glShaderSource(unsignedArg(L, 1), 1, &source, nullptr);
    return 0;
}

int glLua__texImage2D(lua_State* L) {
    static const char* const kName = "glTexImage2D";
    tolua_Error err;
    if (!argumentsOk(L, "nnnnnnnnnt", &err)) return argumentError(L, kName, &err);
    size_t n = 0;
    if (!unsignedCount(L, 9, &n)) return 0;
    const GLint width = intArg(L, 4);
    const GLint height = intArg(L, 5);
    const GLenum format = unsignedArg(L, 7);
    const GLenum type = unsignedArg(L, 8);
    std::unique_ptr<GLubyte[]> bytes;
    // No pixels: GL makes the texture and leaves its contents undefined.
    if (n > 0) {
        const uint64_t needed = imageBytes(width, height, format, type, getInteger(GL_UNPACK_ALIGNMENT));
        if (needed > n) return valueError(L, kName, 9, atLeast(needed, "bytes (the image's pixels)"));
        bytes = readBytes(L, 10, n);
        if (!bytes) return 0;
    }
    glTexImage2D(unsignedArg(L, 1), intArg(L, 2), intArg(L, 3), width, height, intArg(L, 6), format, type, bytes.get());
    return 0;
}

// Hands GL n zeroed bytes and gives them back as a table.
int glLua__texSubImage2D(lua_State* L) {
    static const char* const kName = "glTexSubImage2D";
    tolua_Error err;
    if (!argumentsOk(L, "nnnnnnnnn", &err)) return argumentError(L, kName, &err);
    size_t n = 0;
    if (!unsignedCount(L, 9, &n)) return 0;
    const GLint width = intArg(L, 5);
    const GLint height = intArg(L, 6);
    const GLenum format = unsignedArg(L, 7);
    const GLenum type = unsignedArg(L, 8);
    const uint64_t needed = imageBytes(width, height, format, type, getInteger(GL_UNPACK_ALIGNMENT));
    if (needed > n) return valueError(L, kName, 9, atLeast(needed, "bytes (the region's pixels)"));
    auto bytes = allocate<GLubyte>(n);
    if (!bytes) return 0;
    glTexSubImage2D(unsignedArg(L, 1), intArg(L, 2), intArg(L, 3), intArg(L, 4), width, height, format, type,
                    bytes.get());
    pushArray(L, bytes.get(), n);
    return 1;
}

// location, count, n, values: GL reads count vectors of Width values.
template <class V, int Width, void (*Set)(GLint, GLsizei, const V*)>
int uniformVector(lua_State* L, const char* name) {
    tolua_Error err;
    if (!argumentsOk(L, "nnnt", &err)) return argumentError(L, name, &err);
    size_t n = 0;
    if (!signedCount(L, 3, &n)) return 0;
    const GLsizei count = intArg(L, 2);
    const uint64_t needed = count > 0 ? static_cast<uint64_t>(count) * Width : 0;
    if (needed > n) return valueError(L, name, 3, atLeast(needed, "values (count times the vector size)"));
    auto values = readValues<V>(L, 4, n);
    if (!values) return 0;
    Set(intArg(L, 1), count, values.get());
    return 0;
}
int glLua_uniform1fv(lua_State* L) { return uniformVector<GLfloat, 1, glUniform1fv>(L, "glUniform1fv"); }
int glLua_uniform2fv(lua_State* L) { return uniformVector<GLfloat, 2, glUniform2fv>(L, "glUniform2fv"); }
int glLua_uniform3fv(lua_State* L) { return uniformVector<GLfloat, 3, glUniform3fv>(L, "glUniform3fv"); }
int glLua_uniform4fv(lua_State* L) { return uniformVector<GLfloat, 4, glUniform4fv>(L, "glUniform4fv"); }
int glLua_uniform1iv(lua_State* L) { return uniformVector<GLint, 1, glUniform1iv>(L, "glUniform1iv"); }
int glLua_uniform2iv(lua_State* L) { return uniformVector<GLint, 2, glUniform2iv>(L, "glUniform2iv"); }
int glLua_uniform3iv(lua_State* L) { return uniformVector<GLint, 3, glUniform3iv>(L, "glUniform3iv"); }
int glLua_uniform4iv(lua_State* L) { return uniformVector<GLint, 4, glUniform4iv>(L, "glUniform4iv"); }

// location, transpose, n, values: one Size x Size matrix.
template <int Size, void (*Set)(GLint, GLsizei, GLboolean, const GLfloat*)>
int uniformMatrix(lua_State* L, const char* name, bool booleanTranspose) {
    tolua_Error err;
    if (!argumentsOk(L, booleanTranspose ? "nbnt" : "nnnt", &err)) return argumentError(L, name, &err);
    size_t n = 0;
    if (!signedCount(L, 3, &n)) return 0;
    if (static_cast<size_t>(Size * Size) > n)
        return valueError(L, name, 3, atLeast(Size * Size, "values (one matrix)"));
    auto values = readValues<GLfloat>(L, 4, n);
    if (!values) return 0;
    const GLboolean transpose = booleanTranspose ? static_cast<GLboolean>(tolua_toboolean(L, 2, 0) ? GL_TRUE : GL_FALSE)
                                                 : static_cast<GLboolean>(intArg(L, 2) & 0xff);
    Set(intArg(L, 1), 1, transpose, values.get());
    return 0;
}
int glLua_uniformMatrix2fv(lua_State* L) {
    return uniformMatrix<2, glUniformMatrix2fv>(L, "glUniformMatrix2fv", false);
}
int glLua_uniformMatrix3fv(lua_State* L) {
    return uniformMatrix<3, glUniformMatrix3fv>(L, "glUniformMatrix3fv", false);
}
int glLua_uniformMatrix4fv(lua_State* L) { return uniformMatrix<4, glUniformMatrix4fv>(L, "glUniformMatrix4fv", true); }

// index, n, values: GL reads Width values.
template <int Width, void (*Set)(GLuint, const GLfloat*)>
int vertexAttribVector(lua_State* L, const char* name) {
    tolua_Error err;
    if (!argumentsOk(L, "nnt", &err)) return argumentError(L, name, &err);
    size_t n = 0;
    if (!signedCount(L, 2, &n)) return 0;
    if (static_cast<size_t>(Width) > n) return valueError(L, name, 2, atLeast(Width, "values"));
    auto values = readValues<GLfloat>(L, 3, n);
    if (!values) return 0;
    Set(unsignedArg(L, 1), values.get());
    return 0;
}
int glLua_vertexAttrib1fv(lua_State* L) { return vertexAttribVector<1, glVertexAttrib1fv>(L, "glVertexAttrib1fv"); }
int glLua_vertexAttrib2fv(lua_State* L) { return vertexAttribVector<2, glVertexAttrib2fv>(L, "glVertexAttrib2fv"); }
int glLua_vertexAttrib3fv(lua_State* L) { return vertexAttribVector<3, glVertexAttrib3fv>(L, "glVertexAttrib3fv"); }
int glLua_vertexAttrib4fv(lua_State* L) { return vertexAttribVector<4, glVertexAttrib4fv>(L, "glVertexAttrib4fv"); }

// The last argument is a byte offset into the bound array buffer. Without
// one GL would take it for an address in this process.
int glLua_vertexAttribPointer(lua_State* L) {
    static const char* const kName = "glVertexAttribPointer";
    tolua_Error err;
    if (!argumentsOk(L, "nnnbnn", &err)) return argumentError(L, kName, &err);
    if (getInteger(GL_ARRAY_BUFFER_BINDING) == 0) return valueError(L, kName, 6, "an offset into a bound array buffer");
    const uintptr_t offset = unsignedArg(L, 6);
    glVertexAttribPointer(unsignedArg(L, 1), intArg(L, 2), unsignedArg(L, 3),
                          static_cast<GLboolean>(tolua_toboolean(L, 4, 0) ? GL_TRUE : GL_FALSE), intArg(L, 5),
                          reinterpret_cast<const void*>(offset));
    return 0;
}

int glLua_glEnableVertexAttribs(lua_State* L) {
    tolua_Error err;
    if (!argumentsOk(L, "n", &err)) return argumentError(L, "glEnableVertexAttribs", &err);
    cairn::glstate::enableVertexAttribs(static_cast<uint32_t>(intArg(L, 1)));
    return 0;
}

// A row reaches GL behind the engine's back: the record forgets everything
// it keeps, so that nothing it claims about GL (the window's depth among it)
// can be stale. Told first, as the row may raise.
template <lua_CFunction Row>
int scriptCall(lua_State* L) {
    cairn::glstate::forgetStateRecords();
    return Row(L);
}

// Rows that ask GL, make or fill shaders and programs or set uniforms and
// constant attributes change nothing the record keeps: they leave it whole.
bool keepsTheRecord(const char* name) {
    static const char* const kRows[] = {
        "getSupportedExtensions", "checkFramebufferStatus", "_getActiveAttrib", "_getActiveUniform",
        "_getAttachedShaders", "_getAttribLocation", "getError", "_getProgramInfoLog", "_getProgramParameter",
        "_getShaderInfoLog", "_getShaderSource", "_getShaderParameter", "getTexParameter", "_getUniformLocation",
        "_getUniform", "isBuffer", "isEnabled", "isFramebuffer", "isProgram", "isRenderbuffer", "isShader",
        "isTexture", "_createProgram", "_createShader", "_attachShader", "detachShader", "_bindAttribLocation",
        "_shaderSource", "_compileShader", "_validateProgram", "releaseShaderCompiler", "glEnableVertexAttribs"};
    for (const char* row : kRows)
        if (std::strcmp(row, name) == 0) return true;
    if (std::strncmp(name, "uniform", 7) == 0) return true;
    return std::strncmp(name, "vertexAttrib", 12) == 0 && std::strcmp(name, "vertexAttribPointer") != 0;
}

#define CAIRN_GL_LUA_NAME(lua, field) constexpr char kName##field[] = "gl" #field;
#define CAIRN_GL_LUA_NO_NAME(lua, body)
CAIRN_GL_LUA_FUNCTIONS(CAIRN_GL_LUA_NAME, CAIRN_GL_LUA_NO_NAME)
#undef CAIRN_GL_LUA_NAME
#undef CAIRN_GL_LUA_NO_NAME

}  // namespace lua_cairn_gl_manual

void glLuaRegisterFunctions(lua_State* L) {
    using namespace lua_cairn_gl_manual;
#define CAIRN_GL_LUA_SHARED(lua, field)                                        \
    tolua_function(L, #lua,                                                    \
                   keepsTheRecord(#lua) ? &shared<kField##field, kName##field> \
                                        : &scriptCall<&shared<kField##field, kName##field>>);
#define CAIRN_GL_LUA_OWN(lua, body) tolua_function(L, #lua, keepsTheRecord(#lua) ? &body : &scriptCall<&body>);
    CAIRN_GL_LUA_FUNCTIONS(CAIRN_GL_LUA_SHARED, CAIRN_GL_LUA_OWN)
#undef CAIRN_GL_LUA_SHARED
#undef CAIRN_GL_LUA_OWN
}
