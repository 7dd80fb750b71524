#pragma once
// A program together with the values one use of it needs: a value for
// every user uniform (numbers, vectors, matrices, textures on their units,
// or pointers to caller-owned arrays) and the vertex-attribute pointers.
// Render commands apply it with their model-view matrix just before they
// draw. Most nodes share the one state per program handed out by the
// program-state cache, so values set on a shared state are seen by all of
// its users; whoever needs values of its own creates or clones a state.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "base/WeakPtr.h"
#include "platform/GL.h"

namespace cairn {

class GLProgram;
class Texture2D;
struct Uniform;
struct VertexAttrib;

class UniformValue {
public:
    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);
    // A copy holds its own reference to the texture.
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void setFloat(float value);
    void setInt(int value);
    // The array is not copied: it must live until the value is applied.
    void setFloatv(GLsizei count, const float* pointer);
    void setVec2(const Vec2& value);
    void setVec2v(GLsizei count, const Vec2* pointer);
    void setVec3(const Vec3& value);
    void setVec3v(GLsizei count, const Vec3* pointer);
    void setVec4(const Vec4& value);
    void setVec4v(GLsizei count, const Vec4* pointer);
    void setMat4(const Mat4& value);
    // The same texture again changes nothing, not even the unit.
    void setTexture(Texture2D* texture, GLuint textureUnit);

    // Sends the value as the uniform's declared GL type says, through the
    // program's value cache.
    void apply();

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    Texture2D* getTexture() const { return _texture; }

    enum class Type { VALUE = 0, POINTER = 1 };

private:
    void releaseTexture();

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;
    // Kept beside the value bytes, so no other form is ever taken for a
    // texture pointer.
    Texture2D* _texture = nullptr;
    union U {
        float floatValue;
        int intValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
    } _value;
};

class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    // glVertexAttribPointer with the stored parameters; nothing until a
    // pointer was set.
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _enabled = false;
    GLint _size = 0;
    GLenum _type = 0;
    GLboolean _normalized = GL_FALSE;
    GLsizei _stride = 0;
    GLvoid* _pointer = nullptr;
};

class GLProgramState : public ReadLateRef {
public:
    // Fills named uniform values of a state for the node it is bound to.
    // A handler is in the process-wide list from construction to
    // destruction; the first one that answers true takes a binding.
    class AutoBindingHandler {
    public:
        AutoBindingHandler();
        virtual ~AutoBindingHandler();
        AutoBindingHandler(const AutoBindingHandler&) = delete;
        AutoBindingHandler& operator=(const AutoBindingHandler&) = delete;
        virtual bool handleAutoBinding(GLProgramState* state, Ref* node, const std::string& uniformName,
                                       const std::string& autoBinding) = 0;
    };

    // A new, autoreleased state of its own; null for a null program.
    static GLProgramState* create(GLProgram* glprogram);
    // The shared state of the program (from the program-state cache).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    // The shared state of the program under `glProgramName`; null for an
    // unknown key.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // As above; a texture with a separate alpha texture switches the plain
    // sprite and grey keys to the programs that sample that alpha.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture);
    // A new state whose program is built from the two shader files (once
    // per exact key of names and defines, then kept in the program cache).
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    GLProgramState* clone() const;

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    // With `applyAttribFlags` false the enabled-attribute state is left as
    // it is and only the pointers are set.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const { return _glprogram; }

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);

    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }

    // Names and locations the program does not have are ignored.
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloatv(const std::string& uniformName, GLsizei size, const float* pointer);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2v(const std::string& uniformName, GLsizei size, const Vec2* pointer);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3v(const std::string& uniformName, GLsizei size, const Vec3* pointer);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4v(const std::string& uniformName, GLsizei size, const Vec4* pointer);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    // A sampler keeps the unit it got first: units are handed out from 4 up
    // (0..3 belong to the built-in CC_Texture samplers) in order of first
    // use, up to the state cache's 16 units. After setGLProgram the names
    // bound before keep their units and new names count on from 1.
    void setUniformTexture(const std::string& uniformName, Texture2D* texture);

    void setUniformInt(GLint uniformLocation, int value);
    void setUniformFloat(GLint uniformLocation, float value);
    void setUniformVec2(GLint uniformLocation, const Vec2& value);
    void setUniformVec2v(GLint uniformLocation, GLsizei size, const Vec2* pointer);
    void setUniformVec3(GLint uniformLocation, const Vec3& value);
    void setUniformVec3v(GLint uniformLocation, GLsizei size, const Vec3* pointer);
    void setUniformVec4(GLint uniformLocation, const Vec4& value);
    void setUniformVec4v(GLint uniformLocation, GLsizei size, const Vec4* pointer);
    void setUniformMat4(GLint uniformLocation, const Mat4& value);
    void setUniformTexture(GLint uniformLocation, Texture2D* texture);

    // The node this state serves, handed to the auto-binding handlers as it
    // is. Not retained, and null once the node is gone.
    void setNodeBinding(Ref* node);
    Ref* getNodeBinding() const { return _nodeBinding; }
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);

    GLProgramState();
    ~GLProgramState() override;
    bool init(GLProgram* program);

private:
    void resetGLProgram();
    void updateUniformsAndAttributes();
    UniformValue* getUniformValue(const std::string& uniformName);
    UniformValue* getUniformValue(GLint uniformLocation);
    VertexAttribValue* getVertexAttribValue(const std::string& attributeName);
    // The unit a sampler name gets; false (with a log line) when it would be
    // beyond the units the state cache and the device have.
    bool textureUnitFor(const std::string& uniformName, GLuint* unit);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    WeakPtr<Ref> _nodeBinding;
    std::unordered_map<std::string, std::string> _autoBindings;
};

}  // namespace cairn
