/*
 * Keeps one set of uniform values and vertex attribute pointers for a shader program and sends
 * them to GL when asked. Setters only store: a call by name or location finds a UniformValue or
 * VertexAttribValue, and nothing reaches GL until apply or one of its parts runs. The values
 * borrow uniform and attribute records from the program, so the state retains the program and
 * refreshes those records while its dirty flag is set. Samplers get texture units by uniform name,
 * and a name keeps the unit it was given. Auto-bindings are name pairs offered to a process-wide
 * list of handlers once a node is bound.
 */
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace glprogramstate_detail {

// The GL state cache keeps records for this many texture units.
constexpr int kStateCacheTextureUnits = 16;

// The list is built on the first call, so a handler constructed during static initialization can
// register whatever the order in which source files are initialized.
std::vector<GLProgramState::AutoBindingHandler*>& autoBindingHandlers() {
    // Never destroyed, like the handlers that may outlive static teardown.
    static auto* handlers = new std::vector<GLProgramState::AutoBindingHandler*>;
    return *handlers;
}

}  // namespace glprogramstate_detail

// ---------------------------------------------------------------- UniformValue

UniformValue::UniformValue() { std::memset(&_value, 0, sizeof(_value)); }

// Both pointers are borrowed and not retained. The GLProgramState that owns this value keeps the
// program alive.
UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram) : _uniform(uniform), _glprogram(glprogram) {
    std::memset(&_value, 0, sizeof(_value));
}

// The copy takes its own reference on the texture, because each value releases its texture when
// destroyed. An array set through setFloatv is shared by address, not copied.
UniformValue::UniformValue(const UniformValue& other)
    : _uniform(other._uniform), _glprogram(other._glprogram), _type(other._type), _texture(other._texture) {
    std::memcpy(&_value, &other._value, sizeof(_value));
    if (_texture) _texture->retain();
}

UniformValue& UniformValue::operator=(const UniformValue& other) {
    if (this == &other) return *this;
    Texture2D* incoming = other._texture;
    // Retain comes before release because both values may hold the same texture. If this value had
    // the last other reference, releasing first would destroy the object about to be stored.
    if (incoming) incoming->retain();
    releaseTexture();
    _texture = incoming;
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    std::memcpy(&_value, &other._value, sizeof(_value));
    return *this;
}

UniformValue::~UniformValue() { releaseTexture(); }

void UniformValue::releaseTexture() {
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
}

// Like the other setters, this drops any texture held before and clears the old bytes. The
// uniform's GL type is not checked here. apply picks which stored member to read by that type, so
// the caller must use the setter that matches the shader's declaration.
void UniformValue::setFloat(float value) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setInt(int value) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.intValue = value;
    _type = Type::VALUE;
}

// Only the address is stored. The array must stay alive until the last apply that uses it, and
// changes made to its contents in between are what GL receives.
void UniformValue::setFloatv(GLsizei count, const float* pointer) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.floatv.pointer = pointer;
    _value.floatv.size = count;
    _type = Type::POINTER;
}

void UniformValue::setVec2(const Vec2& value) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _type = Type::VALUE;
}

void UniformValue::setVec2v(GLsizei count, const Vec2* pointer) {
    // The count passes through unchanged, so it counts vectors and not floats: 3 means three Vec2,
    // six floats. The cast relies on Vec2 being exactly two packed floats, and the Vec3 and Vec4
    // versions rely on the same kind of layout.
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3(const Vec3& value) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
    _type = Type::VALUE;
}

void UniformValue::setVec3v(GLsizei count, const Vec3* pointer) {
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4(const Vec4& value) {
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
    _type = Type::VALUE;
}

void UniformValue::setVec4v(GLsizei count, const Vec4* pointer) {
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setMat4(const Mat4& value) {
    releaseTexture();
    // The matrix is copied, so the caller may change or discard its own afterwards. The copy
    // overwrites the whole matrix member, so it needs no clearing first.
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

// Null is ignored and leaves the earlier texture in place. Passing the texture already held
// changes nothing either, so a different textureUnit given with it is not taken up.
void UniformValue::setTexture(Texture2D* texture, GLuint textureUnit) {
    if (!texture) return;
    if (_texture == texture) return;
    // The new texture is retained before the old one is let go, and the value owns that reference
    // until another setter, an assignment or the destructor releases it.
    texture->retain();
    releaseTexture();
    std::memset(&_value, 0, sizeof(_value));
    _texture = texture;
    // Read now: a texture that later gets a new GL name must be set again.
    _value.tex.textureId = texture->getName();
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

// Sends the stored value to the uniform's location. A value with no uniform record, such as one
// whose name the program no longer reports, is skipped. The uniform's GL type selects the call,
// and the stored kind decides between a single value and a borrowed array. The program must
// already be in use, since glUniform calls write to the current program.
void UniformValue::apply() {
    if (!_uniform || !_glprogram) return;
    const GLint location = _uniform->location;
    if (_type == Type::VALUE) {
        switch (_uniform->type) {
            case GL_INT:
                _glprogram->setUniformLocationWith1i(location, _value.intValue);
                break;
            case GL_FLOAT:
                _glprogram->setUniformLocationWith1f(location, _value.floatValue);
                break;
            case GL_FLOAT_VEC2:
                _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
                break;
            case GL_FLOAT_VEC3:
                _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
                break;
            case GL_FLOAT_VEC4:
                _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                                     _value.v4Value[3]);
                break;
            case GL_FLOAT_MAT4:
                _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
                break;
            case GL_SAMPLER_2D:
                // A sampler uniform holds a unit number, not a texture name. So the unit goes to
                // the shader and the texture is bound on that same unit: with unit 2, the uniform
                // gets 2 and the texture is bound at unit 2.
                _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
                glstate::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
                break;
            case GL_SAMPLER_CUBE:
                _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
                glstate::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
                break;
            // Other types, such as GL_BOOL or GL_FLOAT_MAT3, are passed over without an error, and
            // GL keeps whatever value the program already has for them.
            default:
                break;
        }
    } else {
        // Arrays are sent for float and float vector types only. A pointer stored for a matrix,
        // integer or sampler uniform sends nothing.
        switch (_uniform->type) {
            case GL_FLOAT:
                _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer, _value.floatv.size);
                break;
            case GL_FLOAT_VEC2:
                _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer, _value.floatv.size);
                break;
            case GL_FLOAT_VEC3:
                _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer, _value.floatv.size);
                break;
            case GL_FLOAT_VEC4:
                _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer, _value.floatv.size);
                break;
            default:
                break;
        }
    }
}

// ----------------------------------------------------------- VertexAttribValue

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

// Records the layout and marks the attribute enabled; GL is not called until apply. Setting it
// again replaces the whole description.
void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer) {
    _size = size;
    _type = type;
    _normalized = normalized;
    _stride = stride;
    _pointer = pointer;
    _enabled = true;
}

void VertexAttribValue::apply() {
    if (!_enabled || !_vertexAttrib) return;
    // GL captures the buffer bound to GL_ARRAY_BUFFER at this call. With a buffer bound, the
    // pointer is read as a byte offset into it, so the right buffer must be bound before
    // attributes are applied.
    glVertexAttribPointer(_vertexAttrib->index, _size, _type, _normalized, _stride, _pointer);
}

// ------------------------------------------------------------- GLProgramState

GLProgramState::AutoBindingHandler::AutoBindingHandler() {
    // Handlers are added at the end, so those constructed earlier are asked first.
    glprogramstate_detail::autoBindingHandlers().push_back(this);
}

GLProgramState::AutoBindingHandler::~AutoBindingHandler() {
    auto& handlers = glprogramstate_detail::autoBindingHandlers();
    // Leaving the list here keeps applyAutoBinding from calling a destroyed handler. The others
    // keep their relative order.
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

// Makes a new state on every call and returns it autoreleased, so a caller that wants to keep it
// must retain it. A null program or a failed allocation gives null.
GLProgramState* GLProgramState::create(GLProgram* glprogram) {
    if (!glprogram) return nullptr;
    auto* state = new (std::nothrow) GLProgramState();
    if (state && state->init(glprogram)) {
        state->autorelease();
        return state;
    }
    delete state;
    return nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgram* glProgram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    if (!glProgram) return nullptr;
    return getOrCreateWithGLProgram(glProgram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture) {
    // A nonzero alpha texture name means the texture's alpha is in a second GL texture, which the
    // ordinary programs do not sample. The three names below are swapped for their ETC1AS
    // counterparts; any other name is used as given.
    if (texture && texture->getAlphaTextureName() != 0) {
        if (glProgramName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)
            return getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR);
        if (glProgramName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
            return getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP);
        if (glProgramName == GLProgram::SHADER_NAME_POSITION_GRAYSCALE)
            return getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP);
    }
    return getOrCreateWithGLProgramName(glProgramName);
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The defines are part of the key because the same two files compile to different programs
    // under different defines. For example, "a.vert", "b.frag" and "FOO" give "a.vert+b.frag+FOO".
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    GLProgram* glprogram = cache->getGLProgram(key);
    if (!glprogram) {
        glprogram = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        if (!glprogram) return nullptr;
        // Once stored, the program is found by the next call with the same three strings, so the
        // files are compiled once for as long as the cache keeps the entry.
        cache->addGLProgram(glprogram, key);
    }
    // The program is shared through the cache but the state is not: each call returns a fresh one,
    // so uniforms set by one caller do not show up in another's.
    return create(glprogram);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    // The values go first because they hold pointers to the program and its records, which may be
    // destroyed by the release below.
    _uniforms.clear();
    _attributes.clear();
    CC_SAFE_RELEASE(_glprogram);
}

// Retains the program and makes one empty value for each attribute and uniform it reports. Uniform
// values are stored by location, with a second map from name to location, so both kinds of lookup
// reach the same value.
bool GLProgramState::init(GLProgram* glprogram) {
    if (!glprogram) return false;
    glprogram->retain();
    _glprogram = glprogram;
    for (auto& attrib : _glprogram->getVertexAttribs())
        _attributes[attrib.first] = VertexAttribValue(_glprogram->getVertexAttrib(attrib.first));
    for (auto& uniform : _glprogram->getUniforms()) {
        Uniform* record = _glprogram->getUniform(uniform.first);
        _uniforms[record->location] = UniformValue(record, _glprogram);
        _uniformsByName[uniform.first] = record->location;
    }
    return true;
}

// Drops the program and every value set for it. The auto-binding pairs are kept, but the node
// binding is cleared, so they run again only when a node is next bound.
void GLProgramState::resetGLProgram() {
    _uniforms.clear();
    _uniformsByName.clear();
    _attributes.clear();
    CC_SAFE_RELEASE(_glprogram);
    _glprogram = nullptr;
    _nodeBinding.reset(nullptr, nullptr);
    // Numbering restarts at 1, so units given out by textureUnitFor leave unit 0 alone.
    _textureUnitIndex = 1;
}

// Returns an autoreleased copy that shares the program but has its own values, so later setters on
// one do not affect the other. Textures are retained once more by the copied values, while array
// and vertex pointers still refer to the same memory.
GLProgramState* GLProgramState::clone() const {
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->_glprogram = _glprogram;
    CC_SAFE_RETAIN(state->_glprogram);
    state->_attributes = _attributes;
    state->_vertexAttribsFlags = _vertexAttribsFlags;
    state->_uniformsByName = _uniformsByName;
    state->_uniforms = _uniforms;
    state->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    // The next free unit and the units already given out are copied together. If the original has
    // used units 1 and 2, the clone's next new sampler gets 3 and does not collide with the copied
    // ones.
    state->_textureUnitIndex = _textureUnitIndex;
    state->_boundTextureUnits = _boundTextureUnits;
    // The clone starts without a node. Its copied auto-bindings take effect when setNodeBinding is
    // called on it.
    state->_nodeBinding.reset(nullptr, nullptr);
    state->_autoBindings = _autoBindings;
    state->autorelease();
    return state;
}

// Looks up the program's records again by name while the dirty flag is set, keeping the stored
// values. The lookups and apply steps call this first, so they do not work with outdated record
// pointers.
void GLProgramState::updateUniformsAndAttributes() {
    if (!_uniformAttributeValueDirty || !_glprogram) return;
    for (auto& entry : _uniformsByName) {
        UniformValue& value = _uniforms[entry.second];
        value.setUniform(_glprogram->getUniform(entry.first));
    }
    // The mask is rebuilt from zero because attribute indices may differ from before. Enabled
    // attributes at indices 0 and 2 give binary 101, which is 5. An attribute the program lacks
    // adds no bit.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attrib = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attrib);
        if (entry.second.isEnabled() && attrib) _vertexAttribsFlags |= 1u << attrib->index;
    }
    _uniformAttributeValueDirty = false;
}

// The order matters: the program must be current before applyUniforms writes to it.
void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    if (!_glprogram) return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

// Passing false sets the pointers but leaves enabling the attribute arrays to the caller. With no
// attribute set, nothing is touched, and arrays enabled earlier stay as they were.
void GLProgramState::applyAttributes(bool applyAttribFlags) {
    updateUniformsAndAttributes();
    if (_vertexAttribsFlags == 0) return;
    if (applyAttribFlags) glstate::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& attribute : _attributes) attribute.second.apply();
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& uniform : _uniforms) uniform.second.apply();
}

// Null or the current program is a no-op, so values survive setting the same program again. A
// different program starts with fresh values, and UniformValue pointers obtained earlier are no
// longer valid.
void GLProgramState::setGLProgram(GLProgram* glprogram) {
    if (!glprogram || _glprogram == glprogram) return;
    resetGLProgram();
    init(glprogram);
}

// Returns a pointer into the state's own map, or null for a name the program did not report. It
// stays owned by the state and must not be kept across a change of program.
UniformValue* GLProgramState::getUniformValue(const std::string& uniformName) {
    updateUniformsAndAttributes();
    auto it = _uniformsByName.find(uniformName);
    if (it == _uniformsByName.end()) return nullptr;
    return &_uniforms[it->second];
}

UniformValue* GLProgramState::getUniformValue(GLint uniformLocation) {
    updateUniformsAndAttributes();
    auto it = _uniforms.find(uniformLocation);
    return it == _uniforms.end() ? nullptr : &it->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName) {
    updateUniformsAndAttributes();
    auto it = _attributes.find(attributeName);
    return it == _attributes.end() ? nullptr : &it->second;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, GLvoid* pointer) {
    VertexAttribValue* value = getVertexAttribValue(name);
    // An unknown name, or an attribute with no current record, is ignored. Otherwise the
    // attribute's bit is added to the mask at once, so index 3 adds 8 and the next applyAttributes
    // includes it.
    if (!value || !value->getVertexAttrib()) return;
    value->setPointer(size, type, normalized, stride, pointer);
    _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
}

// ---- by name

void GLProgramState::setUniformInt(const std::string& uniformName, int value) {
    // A uniform the program does not have is skipped silently, here and in the setters below, so
    // one caller can set the same names on programs that use only some of them.
    if (UniformValue* v = getUniformValue(uniformName)) v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setFloat(value);
}

void GLProgramState::setUniformFloatv(const std::string& uniformName, GLsizei size, const float* pointer) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setFloatv(size, pointer);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec2(value);
}

void GLProgramState::setUniformVec2v(const std::string& uniformName, GLsizei size, const Vec2* pointer) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(const std::string& uniformName, const Vec3& value) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec3(value);
}

void GLProgramState::setUniformVec3v(const std::string& uniformName, GLsizei size, const Vec3* pointer) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec4(value);
}

void GLProgramState::setUniformVec4v(const std::string& uniformName, GLsizei size, const Vec4* pointer) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(const std::string& uniformName, const Mat4& value) {
    if (UniformValue* v = getUniformValue(uniformName)) v->setMat4(value);
}

// Gives a sampler its texture unit: the one it already has, or the next free one. On false, unit
// is left unwritten and nothing is recorded, so the caller must not use it.
bool GLProgramState::textureUnitFor(const std::string& uniformName, GLuint* unit) {
    auto it = _boundTextureUnits.find(uniformName);
    if (it != _boundTextureUnits.end()) {
        *unit = static_cast<GLuint>(it->second);
        return true;
    }
    // Units past the state cache's records (or the device's units) cannot
    // be bound: refuse the sampler rather than bind on a unit GL rejects.
    int limit = glprogramstate_detail::kStateCacheTextureUnits;
    // Zero stands for no usable answer, in which case the limit stays at 16. A device reporting 8
    // lowers it to 8, so counting from 1 the last unit given is 7; a device reporting 32 still
    // gets 16.
    GLint deviceUnits = 0;
    gl::getLimit(GL_MAX_TEXTURE_IMAGE_UNITS, &deviceUnits);
    if (deviceUnits > 0) limit = std::min(limit, static_cast<int>(deviceUnits));
    if (_textureUnitIndex < 0 || _textureUnitIndex >= limit) {
        log("GLProgramState: no texture unit left for sampler \"%s\" (unit %d, %d units available)",
            uniformName.c_str(), _textureUnitIndex, limit);
        return false;
    }
    *unit = static_cast<GLuint>(_textureUnitIndex);
    // The unit is stored under the name before the index advances, so putting a different texture
    // on this sampler later reuses the unit instead of consuming another.
    _boundTextureUnits[uniformName] = _textureUnitIndex++;
    return true;
}

void GLProgramState::setUniformTexture(const std::string& uniformName, Texture2D* texture) {
    UniformValue* v = getUniformValue(uniformName);
    // A null texture does not clear the sampler; the one set before stays bound to it.
    if (!v || !texture) return;
    // The same texture keeps its unit without claiming a new one.
    if (v->getTexture() == texture) return;
    GLuint unit = 0;
    // When no unit is left, the sampler keeps its previous state and the failure shows only in the
    // log.
    if (!textureUnitFor(uniformName, &unit)) return;
    v->setTexture(texture, unit);
}

// ---- by location

void GLProgramState::setUniformInt(GLint uniformLocation, int value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setInt(value);
}

void GLProgramState::setUniformFloat(GLint uniformLocation, float value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(GLint uniformLocation, const Vec2& value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec2(value);
}

void GLProgramState::setUniformVec2v(GLint uniformLocation, GLsizei size, const Vec2* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(GLint uniformLocation, const Vec3& value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec3(value);
}

void GLProgramState::setUniformVec3v(GLint uniformLocation, GLsizei size, const Vec3* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(GLint uniformLocation, const Vec4& value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec4(value);
}

void GLProgramState::setUniformVec4v(GLint uniformLocation, GLsizei size, const Vec4* pointer) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(GLint uniformLocation, const Mat4& value) {
    if (UniformValue* v = getUniformValue(uniformLocation)) v->setMat4(value);
}

void GLProgramState::setUniformTexture(GLint uniformLocation, Texture2D* texture) {
    UniformValue* v = getUniformValue(uniformLocation);
    if (!v || !v->getUniform()) return;
    // Goes through the name because units are recorded by uniform name. Setting a sampler by
    // location and then by name therefore uses one unit, not two.
    setUniformTexture(v->getUniform()->name, texture);
}

// ---- node binding and auto-bindings

void GLProgramState::setNodeBinding(Ref* node) {
    _nodeBinding = node;
    // A copy: a handler may set further bindings while it runs.
    const auto bindings = _autoBindings;
    // Each recorded pair is offered to the handlers again for the new node, so values derived from
    // the previous node can be replaced.
    for (const auto& binding : bindings) applyAutoBinding(binding.first, binding.second);
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    // A copy too: a handler may remove itself or add another one.
    const auto& live = glprogramstate_detail::autoBindingHandlers();
    const auto handlers = live;
    for (AutoBindingHandler* handler : handlers) {
        // The copy may still list a handler that an earlier one destroyed during this pass, so
        // each is checked against the live list before it is called. A handler added during the
        // pass is not in the copy and is first asked on the next one.
        if (std::find(live.begin(), live.end(), handler) == live.end()) continue;
        // The first handler to return true has dealt with the pair, and the rest are not asked. If
        // none does, the uniform is left as it was.
        if (handler->handleAutoBinding(this, _nodeBinding, uniformName, autoBinding)) break;
    }
}

// Remembers the pair, replacing any earlier one for the same uniform. With a node bound it is
// applied immediately; otherwise it waits for setNodeBinding.
void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    _autoBindings[uniformName] = autoBinding;
    if (_nodeBinding) applyAutoBinding(uniformName, autoBinding);
}

}  // namespace cairn
