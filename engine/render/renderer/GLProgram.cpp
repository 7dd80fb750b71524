/*
 * Builds a GL program from two shader sources, records its attributes and uniforms, and uploads
 * uniform values, skipping those equal to what was last sent. Creation runs in a fixed order:
 * compile and attach, link, then updateUniforms, which needs a linked program to find locations. A
 * draw then calls use and setUniformsForBuiltins, which fills the built-ins whose bits
 * updateUniforms set in _flags. The setters share one cache keyed by uniform location, and GL
 * writes to whichever program is current, so use must come before them.
 */
#include "renderer/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Types.h"
#include "files/FileUtils.h"
#include "renderer/RenderHost.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_NAME_GREY = "ShaderGreyShader";
const char* GLProgram::SHADER_NAME_DARK = "ShaderDarkShader";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE = "Shader3DSkinPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR = "#ShaderETC1ASPositionTextureColor";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP = "#ShaderETC1ASPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY = "#ShaderETC1ASPositionTextureGray";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP = "#ShaderETC1ASPositionTextureGray_noMVP";
const char* GLProgram::SHADER_LAYER_RADIAL_GRADIENT = "ShaderLayerRadialGradient";

// GL finds a uniform by its exact text. Where a name here also appears in BUILTIN_UNIFORM_BLOCK or
// kBuiltInUniformNames, the spellings must stay the same; a mismatch shows only as location -1,
// which leaves the uniform unset.
const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "CC_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "CC_PMatrix";
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX = "CC_MultiViewPMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "CC_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "CC_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX = "CC_MultiViewMVPMatrix";
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "CC_NormalMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "CC_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "CC_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "CC_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "CC_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "CC_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "CC_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "CC_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "CC_Texture3";
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "CC_alpha_value";

// Names a vertex shader uses for its inputs. link ties the first seven, position to normal, to
// fixed indices; the blend, tangent and binormal names get a location from the linker unless
// bindAttribLocation chose one before.
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

// compileShader puts this text ahead of the source of both stages, so a shader uses these uniforms
// without declaring them. The linker can leave unused ones inactive, and updateUniforms then sees
// -1 for them. CC_AmbientColor and CC_alpha_value are not declared here, so a shader that reads
// one declares it itself. The array size 4 must agree with kMultiViewCount.
const char* GLProgram::BUILTIN_UNIFORM_BLOCK =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MultiViewPMatrix[4];\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform mat4 CC_MultiViewMVPMatrix[4];\n"
    "uniform mat3 CC_NormalMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform sampler2D CC_Texture1;\n"
    "uniform sampler2D CC_Texture2;\n"
    "uniform sampler2D CC_Texture3;\n"
    "//CC INCLUDES END\n"
    "\n";

namespace glprogram_detail {

// Which built-ins setUniformsForBuiltins must fill.
enum : uint8_t {
    // updateUniforms sets a bit when GL reports a location, and setUniformsForBuiltins tests it,
    // so that a program without CC_NormalMatrix, for example, does not pay for a matrix inverse.
    // The eight bits fill the uint8_t; a ninth needs a wider type.
    kFlagTime = 0x01,
    kFlagNormalMatrix = 0x02,
    kFlagMVPMatrix = 0x04,
    kFlagMultiViewMVPMatrix = 0x08,
    kFlagMVMatrix = 0x10,
    kFlagPMatrix = 0x20,
    kFlagMultiViewPMatrix = 0x40,
    kFlagRandom = 0x80,
};

// Sizes the local matrix arrays and is the element count passed to GL.
constexpr int kMultiViewCount = 4;

// Indexed by the UNIFORM_ constants: updateUniforms stores the location of name i in slot i, so a
// name out of place would send values to the wrong uniform. A constant added without a name here
// would leave a null pointer at the end of the array, which would then reach glGetUniformLocation.
const char* const kBuiltInUniformNames[GLProgram::UNIFORM_MAX] = {
    "CC_AmbientColor", "CC_PMatrix",  "CC_MultiViewPMatrix", "CC_MVMatrix", "CC_MVPMatrix", "CC_MultiViewMVPMatrix",
    "CC_NormalMatrix", "CC_Time",     "CC_SinTime",          "CC_CosTime",  "CC_Random01",  "CC_Texture0",
    "CC_Texture1",     "CC_Texture2", "CC_Texture3",
};

// "A 1;B" -> "\n#define A 1\n#define B\n"; empty pieces add nothing.
std::string defineText(const std::string& compileTimeDefines) {
    // No defines gives no text at all, while a list of nothing but separators still gives one
    // newline.
    if (compileTimeDefines.empty()) return std::string();
    std::string list = compileTimeDefines;
    // The loop stores a piece when it meets a separator, so without this one "A 1;B" would lose B.
    if (list.back() != ';') list.push_back(';');
    std::string text;
    std::string piece;
    for (char c : list) {
        if (c == ';') {
            if (!piece.empty()) {
                text += "\n#define " + piece;
                piece.clear();
            }
        } else {
            piece.push_back(c);
        }
    }
    // Ends the last #define line. The shader source follows directly and its first line would
    // otherwise become part of that define.
    text += "\n";
    return text;
}

// Largest byte count a setter may cache: GL takes the count as a signed
// int and we never want a product that wraps.
constexpr size_t kMaxUniformBytes = static_cast<size_t>(std::numeric_limits<GLsizei>::max());

// Turns an element count into the byte size the cache works with: 3 elements of 16 bytes give 48.
// Returns false, leaving *bytes untouched, for a count of zero or less and for a total above
// kMaxUniformBytes; with 64-byte matrices the largest accepted count is 33554431. elementBytes
// must not be zero, since it is divided by below.
bool uniformBytes(GLsizei count, size_t elementBytes, size_t* bytes) {
    if (count <= 0) return false;
    const size_t total = static_cast<size_t>(count) * elementBytes;
    // A product that wrapped does not divide back to the count, which can happen where size_t has
    // 32 bits.
    if (total / elementBytes != static_cast<size_t>(count) || total > kMaxUniformBytes) return false;
    *bytes = total;
    return true;
}

}  // namespace glprogram_detail

// The shorter overloads fill in STD_STRING_EMPTY for the arguments they lack and end in the
// four-argument one, which holds the creation steps.
GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, STD_STRING_EMPTY, STD_STRING_EMPTY);
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, STD_STRING_EMPTY, compileTimeDefines);
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    // A program that did not link has no GL object to draw with; handing it
    // out would make every draw with it silently do nothing.
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeHeaders, compileTimeDefines) ||
        !program->link()) {
        // The destructor frees whatever GL objects the failed step left in the members.
        delete program;
        return nullptr;
    }
    // Locations exist only once the program has linked, so this cannot come earlier. It also
    // leaves the new program current.
    program->updateUniforms();
    // The autorelease pool takes over the creation reference, so a caller that keeps the program
    // must retain it.
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return createWithFilenames(vShaderFilename, fShaderFilename, STD_STRING_EMPTY);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines) {
    return createWithFilenames(vShaderFilename, fShaderFilename, STD_STRING_EMPTY, compileTimeDefines);
}

// Repeats the steps of the byte-array version with initWithFilenames in front, so a change to the
// order of steps belongs in both. Null means that a shader did not compile, the program did not
// link or memory ran out.
GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders,
                                          const std::string& compileTimeDefines) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->initWithFilenames(vShaderFilename, fShaderFilename, compileTimeHeaders, compileTimeDefines) ||
        !program->link()) {
        delete program;
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() = default;

// The shader names are still set here when compiling or linking failed; a successful link has
// already deleted them and set them to 0. The cached uniform values are raw malloc blocks, which
// the map would not free by itself.
GLProgram::~GLProgram() {
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program) glstate::deleteProgram(_program);
    clearHashUniforms();
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, STD_STRING_EMPTY, STD_STRING_EMPTY);
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, STD_STRING_EMPTY, compileTimeDefines);
}

// Compiles the given sources and attaches them, leaving the linking to link. A null source skips
// its stage instead of failing. On false the program object and any shader created so far stay in
// the members, where the log getters can read them and the destructor deletes them.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    // This and the shader fields are overwritten, not deleted, so the object must hold no live GL
    // objects when initialisation starts, as is the case after construction.
    _program = glCreateProgram();
    // Expanded once and given to both stages, so that the vertex and fragment shaders see the same
    // defines.
    const std::string defines = glprogram_detail::defineText(compileTimeDefines);

    _vertShader = _fragShader = 0;
    if (vShaderByteArray &&
        !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines)) {
        return false;
    }
    if (fShaderByteArray &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines)) {
        return false;
    }
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    // Cached values describe the previous program object. If they stayed, a sampler remembered as
    // 1 would be skipped as unchanged although the new program still holds GL's initial 0.
    clearHashUniforms();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return initWithFilenames(vShaderFilename, fShaderFilename, STD_STRING_EMPTY, STD_STRING_EMPTY);
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines) {
    return initWithFilenames(vShaderFilename, fShaderFilename, STD_STRING_EMPTY, compileTimeDefines);
}

// Reads both files and passes their text on. c_str() is not null even for an empty string, so a
// file that yields no text does not skip its stage as a null source would. The two strings must
// live until initWithByteArrays returns, since it reads them through bare pointers.
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string vertexSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders, compileTimeDefines);
}

// Creates one shader and gives GL four strings, which it joins in order: header, built-in
// uniforms, defines, source. The name is stored in *shader before the outcome is known, so after a
// failure the caller still has it for the log and for deletion.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                              const std::string& defines) {
    if (!source) return false;
    const char* header = headers.c_str();
    // Headers from the caller replace these precision lines, they are not added to them. GLSL ES
    // has no default float precision in fragment shaders, so headers used there must set one
    // before the float uniforms of the block that follows.
    if (headers.empty()) {
        header = type == GL_VERTEX_SHADER ? "precision highp float;\n precision highp int;\n"
                                          : "precision mediump float;\n precision mediump int;\n";
    }
    // GLSL wants a #version line before any other code, so a source cannot bring its own; it would
    // have to come at the start of the headers.
    const GLchar* sources[] = {header, BUILTIN_UNIFORM_BLOCK, defines.c_str(), source};

    *shader = glCreateShader(type);
    // A null length array tells GL that each string ends at its zero byte.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

// Links the attached shaders and fills the attribute and uniform tables. After a failed link
// _program is 0, so a second attempt needs a new initialisation. Built-in locations are not looked
// up here; the caller runs updateUniforms afterwards.
bool GLProgram::link() {
    if (_program == 0) {
        log("GLProgram: link without a program object (initialisation failed or never ran)");
        return false;
    }
    static const struct {
        const char* name;
        GLuint index;
    } kBoundAttributes[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},     {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},   {ATTRIBUTE_NAME_TEX_COORD1, VERTEX_ATTRIB_TEX_COORD1},
        {ATTRIBUTE_NAME_TEX_COORD2, VERTEX_ATTRIB_TEX_COORD2}, {ATTRIBUTE_NAME_TEX_COORD3, VERTEX_ATTRIB_TEX_COORD3},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    // Bindings take effect at the next link, so they must come before glLinkProgram. They put an
    // attribute at the same index in whichever program uses it. GL accepts a binding for a name
    // that the shader does not have.
    for (const auto& attribute : kBoundAttributes) glBindAttribLocation(_program, attribute.index, attribute.name);

    glLinkProgram(_program);
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == 0) {
        // The log belongs to the program object, so it is read before the object is deleted.
        log("GLProgram: the program does not link: %s", logForOpenGLProgram(_program).c_str());
        glstate::deleteProgram(_program);
        // Keeps the destructor from deleting the program a second time. The shaders are left for
        // the destructor.
        _program = 0;
        return false;
    }

    parseVertexAttribs();
    parseUniforms();

    // GL keeps a deleted shader alive while it is attached to a program, so the linked program is
    // not affected and the shaders go when it goes. With the names at 0, the shader log getters
    // return an empty string from here on.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    return status == GL_TRUE;
}

// Fills the table behind getVertexAttrib, keyed by name, from what the linker kept. An attribute
// that the shader declares but does not use need not be active and may have no entry.
void GLProgram::parseVertexAttribs() {
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes < 1) return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
    if (length < 1) return;

    // GL's maximum length already counts the terminator; the extra byte gives the zero written in
    // the loop its own place. One buffer serves all names, as each is copied into a string before
    // the next query.
    std::vector<GLchar> name(static_cast<size_t>(length) + 1);
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &attribute.size, &attribute.type,
                          name.data());
        name[static_cast<size_t>(length)] = '\0';
        attribute.name = name.data();
        // The loop counter only numbers the active attributes. The location is a separate value
        // and is the one that vertex pointers are set by.
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Fills the table behind getUniform with the uniforms a shader declares for itself. They are keyed
// by name without an array subscript, so a palette is found as "u_matrixPalette".
void GLProgram::parseUniforms() {
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms < 1) return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    if (length < 1) return;

    std::vector<GLchar> name(static_cast<size_t>(length) + 1);
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &uniform.size, &uniform.type,
                           name.data());
        name[static_cast<size_t>(length)] = '\0';
        // Names with this prefix are reserved for the engine: updateUniforms looks up the built-in
        // ones, and getUniform finds none of them.
        if (std::strncmp(name.data(), "CC_", 3) == 0) continue;
        std::string cut = name.data();
        // GL names an array after its first element ("u_matrixPalette[0]").
        const size_t bracket = cut.rfind('[');
        // "[0]" alone takes three characters, so a program whose longest name is no longer than
        // that has no array name to cut.
        if (length > 3 && bracket != std::string::npos) cut.erase(bracket);
        uniform.name = cut;
        uniform.location = glGetUniformLocation(_program, cut.c_str());
        // glGetError returns and clears a recorded error, so one raised by the lookup is not
        // reported by a later check elsewhere.
        glGetError();
        // Assigned in place: program states keep pointers to these records
        // across a reload of the program.
        _userUniforms[cut] = uniform;
    }
}

// Looks up the built-in uniforms of the linked program, notes in _flags which of them need filling
// at each draw, and points the samplers at their texture units. Must run after each successful
// link, since a new link can move or drop locations. It leaves this program current.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = glGetUniformLocation(_program, glprogram_detail::kBuiltInUniformNames[i]);

    // Rebuilt from zero, so that a reloaded program does not keep bits for uniforms it no longer
    // has.
    _flags = 0;
    if (_builtInUniforms[UNIFORM_P_MATRIX] != -1) _flags |= glprogram_detail::kFlagPMatrix;
    if (_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1) _flags |= glprogram_detail::kFlagMultiViewPMatrix;
    if (_builtInUniforms[UNIFORM_MV_MATRIX] != -1) _flags |= glprogram_detail::kFlagMVMatrix;
    if (_builtInUniforms[UNIFORM_MVP_MATRIX] != -1) _flags |= glprogram_detail::kFlagMVPMatrix;
    if (_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1) _flags |= glprogram_detail::kFlagMultiViewMVPMatrix;
    if (_builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1) _flags |= glprogram_detail::kFlagNormalMatrix;
    // One bit stands for three uniforms. Those that are absent hold -1, and updateUniformLocation
    // refuses a negative location, so setting all three is no problem for a program that has just
    // one.
    if (_builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
        _builtInUniforms[UNIFORM_COS_TIME] != -1)
        _flags |= glprogram_detail::kFlagTime;
    if (_builtInUniforms[UNIFORM_RANDOM01] != -1) _flags |= glprogram_detail::kFlagRandom;

    // glUniform1i writes to the current program, so this one has to be in use before the samplers
    // are set.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Relies on the four sampler constants being consecutive: CC_Texture2 gets unit 2. The
        // values are kept in the program object, so they are sent here once and have no bit in
        // _flags.
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
    glGetError();
}

// Forgets the GL names without deleting the objects, which fits objects that GL has already lost,
// as with a lost context; live ones would stay allocated. The program must be initialised, linked
// and given updateUniforms again before it can draw. The attribute and uniform records stay in
// their tables, and the next link overwrites them by name.
void GLProgram::reset() {
    _vertShader = _fragShader = 0;
    std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
    _program = 0;
    clearHashUniforms();
}

void GLProgram::use() { glstate::useProgram(_program); }

// Asks GL on each call and gives -1 for a name that is not active, whereas getVertexAttrib answers
// from the table filled at link time.
GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
    return glGetAttribLocation(_program, attributeName.c_str());
}

GLint GLProgram::getUniformLocation(const std::string& attributeName) const {
    return glGetUniformLocation(_program, attributeName.c_str());
}

// Has no effect on a program already linked until it is linked again. link binds its own seven
// names just before linking, so for those its indices win.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const {
    glBindAttribLocation(_program, index, attributeName.c_str());
}

// Takes the name as parseUniforms stored it, without "[0]"; a built-in or inactive uniform gives
// null. The pointer leads into the program's own table, so it must not be freed or used after the
// program is gone.
Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// An index out of range gives the same -1 as an absent uniform, so the setters ignore both alike.
GLint GLProgram::getBuiltInUniformLocation(int index) const {
    return index >= 0 && index < UNIFORM_MAX ? _builtInUniforms[index] : -1;
}

// Name 0 gives an empty string, which is also the answer after a successful link, when the shader
// names have been cleared.
std::string GLProgram::logForOpenGLShader(GLuint shader) const {
    if (!shader) return std::string();
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return std::string();
    // Filled with zeros and one byte longer than the log, so the text ends even if GL writes
    // nothing.
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

// Same steps as for a shader, but GL has separate queries for programs. link calls it before it
// deletes a program that failed.
std::string GLProgram::logForOpenGLProgram(GLuint program) const {
    if (!program) return std::string();
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return std::string();
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

std::string GLProgram::getVertexShaderLog() const { return logForOpenGLShader(_vertShader); }

std::string GLProgram::getFragmentShaderLog() const { return logForOpenGLShader(_fragShader); }

std::string GLProgram::getDescription() const {
    return StringUtils::format("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                               reinterpret_cast<size_t>(this), static_cast<int>(_program),
                               static_cast<int>(_vertShader), static_cast<int>(_fragShader));
}

// The map holds plain pointers from malloc, so the blocks must be freed before the entries go.
// Afterwards the next set of any uniform is sent to GL again.
void GLProgram::clearHashUniforms() {
    for (auto& entry : _hashForUniforms) std::free(entry.second.bytes);
    _hashForUniforms.clear();
}

// Copies back the value last recorded for the location, without asking GL. The size must match the
// cached one exactly: after a 64-byte matrix, a request for 16 bytes gives false. False also means
// that nothing is cached there, and out is then left as it was.
bool GLProgram::getSentUniform(GLint location, void* out, size_t bytes) const {
    if (location < 0 || !out) return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end() || it->second.count != bytes) return false;
    std::memcpy(out, it->second.bytes, bytes);
    return true;
}

// Tells a setter whether GL needs the value, and records it as sent in the same step. A caller
// that gets true must upload at once; otherwise the next call with the same value finds it in the
// cache and skips it. False means a negative location or bytes equal to the cached ones.
bool GLProgram::updateUniformLocation(GLint location, const GLvoid* data, size_t bytes) {
    if (location < 0) return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        void* copy = std::malloc(bytes);
        // Without room for the copy the value is still sent, just not cached.
        if (!copy) return true;
        std::memcpy(copy, data, bytes);
        _hashForUniforms.emplace(location, CachedUniform{copy, bytes});
        return true;
    }
    CachedUniform& cached = it->second;
    // A longer value has elements that were never sent, so it is uploaded without a comparison.
    // Two matrices of 128 bytes after one of 64 take this path.
    if (cached.count < bytes) {
        void* grown = std::realloc(cached.bytes, bytes);
        if (!grown) {
            // A failed realloc leaves the old block allocated, so it is freed here. The entry goes
            // too, because its old value would no longer match what GL is about to receive.
            std::free(cached.bytes);
            _hashForUniforms.erase(it);
            return true;
        }
        std::memcpy(grown, data, bytes);
        cached.bytes = grown;
        cached.count = bytes;
        return true;
    }
    // The value is now as long as the cached one or shorter. A shorter one is compared with and
    // written over the front only, and count stays, just as GL keeps the later elements of an
    // array: with {1, 2, 3, 4} cached, {1, 2} is skipped and {5, 2} leaves {5, 2, 3, 4}. Bytes are
    // compared, so 0.0 and -0.0 count as different.
    if (std::memcmp(cached.bytes, data, bytes) == 0) return false;
    std::memcpy(cached.bytes, data, bytes);
    return true;
}

// The cache belongs to this object, but glUniform writes to the current program. With another
// program in use the value would land there and still be recorded as sent here, so call use first;
// the same holds for the setters below.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

// numberOfArrays counts vectors, not ints: 3 reads six ints, or 24 bytes. A null pointer or a
// count of zero or less returns before the cache or GL is touched, and the other array setters do
// the same.
void GLProgram::setUniformLocationWith2iv(GLint location, const GLint* ints, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!ints || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLint) * 2, &bytes)) return;
    if (updateUniformLocation(location, ints, bytes)) glUniform2iv(location, numberOfArrays, ints);
}

void GLProgram::setUniformLocationWith3iv(GLint location, const GLint* ints, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!ints || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLint) * 3, &bytes)) return;
    if (updateUniformLocation(location, ints, bytes)) glUniform3iv(location, numberOfArrays, ints);
}

void GLProgram::setUniformLocationWith4iv(GLint location, const GLint* ints, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!ints || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLint) * 4, &bytes)) return;
    if (updateUniformLocation(location, ints, bytes)) glUniform4iv(location, numberOfArrays, ints);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

// The values are gathered into one block so that the cache compares them together. The array form
// stores the same eight bytes for one vector, so both forms share a cache entry for a location.
void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!floats || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLfloat), &bytes)) return;
    if (updateUniformLocation(location, floats, bytes)) glUniform1fv(location, numberOfArrays, floats);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!floats || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLfloat) * 2, &bytes)) return;
    if (updateUniformLocation(location, floats, bytes)) glUniform2fv(location, numberOfArrays, floats);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!floats || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLfloat) * 3, &bytes)) return;
    if (updateUniformLocation(location, floats, bytes)) glUniform3fv(location, numberOfArrays, floats);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays) {
    size_t bytes = 0;
    if (!floats || !glprogram_detail::uniformBytes(numberOfArrays, sizeof(GLfloat) * 4, &bytes)) return;
    if (updateUniformLocation(location, floats, bytes)) glUniform4fv(location, numberOfArrays, floats);
}

// Takes four floats per matrix, column by column. GL_FALSE means that GL does not transpose, and
// OpenGL ES 2 accepts no other value there.
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices) {
    size_t bytes = 0;
    if (!matrixArray || !glprogram_detail::uniformBytes(numberOfMatrices, sizeof(GLfloat) * 4, &bytes)) return;
    if (updateUniformLocation(location, matrixArray, bytes))
        glUniformMatrix2fv(location, numberOfMatrices, GL_FALSE, matrixArray);
}

// Nine floats per matrix without padding, so one matrix is 36 bytes. A 4x4 matrix has to be packed
// down first, as setUniformsForBuiltins does for the normal matrix.
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices) {
    size_t bytes = 0;
    if (!matrixArray || !glprogram_detail::uniformBytes(numberOfMatrices, sizeof(GLfloat) * 9, &bytes)) return;
    if (updateUniformLocation(location, matrixArray, bytes))
        glUniformMatrix3fv(location, numberOfMatrices, GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices) {
    size_t bytes = 0;
    if (!matrixArray || !glprogram_detail::uniformBytes(numberOfMatrices, sizeof(GLfloat) * 16, &bytes)) return;
    if (updateUniformLocation(location, matrixArray, bytes))
        glUniformMatrix4fv(location, numberOfMatrices, GL_FALSE, matrixArray);
}

// Uses the top of the shared model-view stack, for callers that draw immediately. A queued command
// passes the matrix it saved instead, since the stack may have changed by the time it runs.
void GLProgram::setUniformsForBuiltins() {
    MatrixStacks* stacks = RenderHost::matrixStacks();
    if (!stacks) return;
    setUniformsForBuiltins(stacks->modelView.top());
}

// True when a built-in of this program is computed from the matrix given to
// setUniformsForBuiltins. The projection, time and random bits do not count: a program with only
// those gets the same uniforms whatever the model-view is. The answer is meaningful once
// updateUniforms has set _flags.
bool GLProgram::readsModelView() const {
    return (_flags & (glprogram_detail::kFlagMVMatrix | glprogram_detail::kFlagMVPMatrix |
                      glprogram_detail::kFlagMultiViewMVPMatrix | glprogram_detail::kFlagNormalMatrix)) != 0;
}

// Computes and sends the built-ins this program has; the program must be current. Values go
// through the cached setters, so drawing again with the same matrices costs the calculation but no
// matrix upload. Without a host or matrix stacks it returns early and the uniforms keep their
// previous values.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    if (_flags == 0) return;
    // The host is asked afresh: a program can outlive the Director that was
    // current when it was made.
    RenderHost* host = RenderHost::get();
    MatrixStacks* stacks = RenderHost::matrixStacks();
    if (!host || !stacks) return;
    const Mat4& projection = stacks->projection().top();
    // At most four views are read, however many projections there are, because the shader arrays
    // and the local ones hold four.
    const size_t views = std::min(stacks->projections.size(), static_cast<size_t>(glprogram_detail::kMultiViewCount));

    if (_flags & glprogram_detail::kFlagPMatrix)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);

    if (_flags & glprogram_detail::kFlagMultiViewPMatrix) {
        // Slots beyond the available views keep Mat4's default value, and all four are sent
        // regardless. They go to GL as 64 floats in a row, so Mat4 must contain nothing besides
        // its sixteen floats.
        Mat4 matrices[glprogram_detail::kMultiViewCount];
        for (size_t i = 0; i < views; ++i) matrices[i] = stacks->projections[i].top();
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices[0].m,
                                        glprogram_detail::kMultiViewCount);
    }

    if (_flags & glprogram_detail::kFlagMVMatrix)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);

    if (_flags & glprogram_detail::kFlagMVPMatrix) {
        // The model-view applies to the vertex first and the projection second, so the projection
        // stands on the left.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }

    if (_flags & glprogram_detail::kFlagMultiViewMVPMatrix) {
        Mat4 matrices[glprogram_detail::kMultiViewCount];
        for (size_t i = 0; i < views; ++i) matrices[i] = stacks->projections[i].top() * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices[0].m,
                                        glprogram_detail::kMultiViewCount);
    }

    if (_flags & glprogram_detail::kFlagNormalMatrix) {
        // A copy, because the steps below change the matrix and the caller's must stay as it is.
        // Normals need the inverse transpose to stay perpendicular to a surface under uneven
        // scaling: a scale of (2, 1, 1) gives a normal matrix with the diagonal (0.5, 1, 1).
        Mat4 mv = modelView;
        // Elements 12 to 14 are the translation of a column-major matrix, which has no meaning for
        // a direction.
        mv.m[12] = mv.m[13] = mv.m[14] = 0.0f;
        mv.inverse();
        mv.transpose();
        // Takes the upper-left 3x3 part column by column, leaving out elements 3, 7 and 11 and the
        // whole last column.
        const GLfloat normalMatrix[9] = {mv.m[0], mv.m[1], mv.m[2], mv.m[4], mv.m[5],
                                         mv.m[6], mv.m[8], mv.m[9], mv.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }

    if (_flags & glprogram_detail::kFlagTime) {
        // Frames times the nominal interval, so the clock is repeatable.
        const float t = static_cast<float>(host->getTotalFrames()) * host->getAnimationInterval();
        // After 60 frames at an interval of 1/60 second t is about 1, and CC_Time is about (0.1,
        // 1, 2, 4).
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::cos(t));
    }

    if (_flags & glprogram_detail::kFlagRandom) {
        // This is 2 to the power of -31. Where RAND_MAX is 2147483647, the results run from 0 to 1
        // with 1 included, as the largest integers round up to 2147483648 when converted to float.
        constexpr float kScale = 1.0f / 2147483648.0f;
        // Each call takes four numbers from the shared rand() sequence, so drawing with such a
        // program changes what other users of rand() get next. The values usually differ from the
        // last ones, so the cache seldom saves this upload.
        const float x = static_cast<float>(std::rand()) * kScale;
        const float y = static_cast<float>(std::rand()) * kScale;
        const float z = static_cast<float>(std::rand()) * kScale;
        const float w = static_cast<float>(std::rand()) * kScale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

}  // namespace cairn
