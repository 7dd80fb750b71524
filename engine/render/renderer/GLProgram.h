#pragma once
// One linked GL ES 2.0 program made from a vertex and a fragment shader.
// Every source is preceded by a precision header, the declarations of the
// engine's built-in "CC_" uniforms and the #define lines of a define list,
// so shaders use the built-ins without declaring them. After linking the
// program knows which built-ins its shaders use and fills only those from
// the Director's matrices and clock. Every uniform upload goes through a
// per-location copy of the bytes last sent, so an unchanged value never
// reaches GL twice.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "platform/GL.h"

namespace cairn {

// A user uniform as GL reports it; the name has no array suffix.
struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public ReadLateRef {
public:
    // Standard attribute numbers: the location, and the bit of the
    // vertex-attribute flags is 1 << number. 0..6 are bound by link.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    enum : uint32_t {
        VERTEX_ATTRIB_FLAG_NONE = 0,
        VERTEX_ATTRIB_FLAG_POSITION = 1 << VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_FLAG_COLOR = 1 << VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
            VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
    };

    // Indices of the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR = 0,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Keys of the built-in programs in the program cache.
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* SHADER_NAME_POSITION_GRAYSCALE;
    static const char* SHADER_NAME_LABEL_NORMAL;
    static const char* SHADER_NAME_LABEL_OUTLINE;
    static const char* SHADER_NAME_GREY;
    static const char* SHADER_NAME_DARK;
    static const char* SHADER_3D_POSITION;
    static const char* SHADER_3D_POSITION_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* SHADER_3D_POSITION_NORMAL;
    static const char* SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_PARTICLE_TEXTURE;
    static const char* SHADER_3D_PARTICLE_COLOR;
    static const char* SHADER_3D_SKYBOX;
    static const char* SHADER_3D_TERRAIN;
    static const char* SHADER_CAMERA_CLEAR;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY;
    static const char* SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    static const char* SHADER_LAYER_RADIAL_GRADIENT;

    // Built-in uniform names, in the order of the location indices.
    static const char* UNIFORM_NAME_AMBIENT_COLOR;
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MULTIVIEW_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_MULTIVIEW_MVP_MATRIX;
    static const char* UNIFORM_NAME_NORMAL_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    // The alpha-test threshold of the alpha-test programs.
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_TEX_COORD1;
    static const char* ATTRIBUTE_NAME_TEX_COORD2;
    static const char* ATTRIBUTE_NAME_TEX_COORD3;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* ATTRIBUTE_NAME_TANGENT;
    static const char* ATTRIBUTE_NAME_BINORMAL;

    // The declarations every stage receives in front of its source.
    static const char* BUILTIN_UNIFORM_BLOCK;

    // Each returns an autoreleased, linked program, or null when a stage does
    // not compile (no message) or the program does not link (its link log is
    // logged).
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    GLProgram();
    ~GLProgram() override;

    // Creates the program object and compiles and attaches both stages; a
    // null source skips its stage. False, without a message, when a stage
    // does not compile; its log stays readable through
    // getVertexShaderLog/getFragmentShaderLog.
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeHeaders, const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    // Binds the standard attribute numbers, links and collects the active
    // attributes and user uniforms. A failed link deletes the program object
    // (program name 0) and logs the link log.
    bool link();
    // Looks up the built-in locations, works out which built-ins to set and
    // puts the CC_Texture0..3 samplers on units 0..3.
    void updateUniforms();
    // Forgets the GL names and built-in locations without deleting anything;
    // the value cache is emptied. Used before a program is loaded again.
    void reset();
    void use();

    GLuint getProgram() const { return _program; }
    GLint getAttribLocation(const std::string& attributeName) const;
    GLint getUniformLocation(const std::string& attributeName) const;
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    GLint getBuiltInUniformLocation(int index) const;
    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    virtual std::string getDescription() const;

    // Setters: a location below 0 or an empty array sends nothing, nor does
    // a value equal to the bytes last sent to that location.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2iv(GLint location, const GLint* ints, GLsizei numberOfArrays);
    void setUniformLocationWith3iv(GLint location, const GLint* ints, GLsizei numberOfArrays);
    void setUniformLocationWith4iv(GLint location, const GLint* ints, GLsizei numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLsizei numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, GLsizei numberOfMatrices);

    // Copies the `bytes` last sent to `location` through the setters above;
    // false when nothing of that size was sent there.
    bool getSentUniform(GLint location, void* out, size_t bytes) const;

    // Fills the built-in uniforms the shaders use from the Director's
    // projection stacks, the given model-view matrix and the frame clock.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    // Whether a built-in uniform the shaders use is made from the model-view
    // matrix given above (the model-view, its product with a projection, the
    // normal matrix).
    bool readsModelView() const;

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                       const std::string& defines);
    void parseVertexAttribs();
    void parseUniforms();
    // True when the value must be sent (and is now remembered).
    bool updateUniformLocation(GLint location, const GLvoid* data, size_t bytes);
    void clearHashUniforms();
    std::string logForOpenGLShader(GLuint shader) const;
    std::string logForOpenGLProgram(GLuint program) const;

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    struct CachedUniform {
        void* bytes = nullptr;
        size_t count = 0;
    };
    std::unordered_map<GLint, CachedUniform> _hashForUniforms;
    uint8_t _flags = 0;
};

}  // namespace cairn
