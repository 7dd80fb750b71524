/*
 * Prepares a camera's frame buffer before its scene is drawn: it leaves it alone, draws a quad
 * that resets depth and may blend in a colour, or paints a cube-map sky. The factories allocate a
 * brush, run its init where GL objects are needed, and hand it back autoreleased; init gets the
 * program state and fills the buffers that drawBackground later uses. The colour brush reuses the
 * depth brush's quad and draw, switching colour writes on through _clearColor. GL state goes
 * mostly through the glstate cache, so the order of binds, masks and saves matters.
 */
#include "scene2d/CameraBackgroundBrush.h"

#include <cstddef>
#include <new>

#include "geometry/SkyGL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace camerabrush_cpp {

// Two triangles, 0-1-2 and 3-2-1, sharing the edge between vertices 1 and 2. The numbers count the
// quad's corners in the order they lie in memory.
const GLushort kQuadIndices[] = {0, 1, 2, 3, 2, 1};

// The sky cube, seen from inside.
const GLfloat kCubeVertices[] = {1, -1, 1, 1, 1, 1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
// Six indices a face, 36 in all, which must match the count passed in the sky's draw call. The
// first six, for instance, use corners 0 to 3, the face at z = 1.
const GLubyte kCubeIndices[] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};

// The offsets are relative to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
// quad's vertex buffer must be bound first. Colours are normalised: byte 255 reaches the shader as
// 1.0.
void pointQuadAttributes() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// Gives the creation reference to the autorelease pool, so a caller that keeps the brush must
// retain it. Null passes through, which lets a failed allocation end as a null result.
template <typename T>
T* camerabrushFinish(T* brush) {
    if (!brush) return nullptr;
    brush->autorelease();
    return brush;
}

}  // namespace camerabrush_cpp

// ------------------------------------------------------------------ none

CameraBackgroundBrush::CameraBackgroundBrush() = default;

// Releases the state that a derived init retained. Derived destructors run before this one and
// only have to drop their own buffers and texture.
CameraBackgroundBrush::~CameraBackgroundBrush() { CC_SAFE_RELEASE_NULL(_glProgramState); }

void CameraBackgroundBrush::drawBackground(Camera*) {}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
    return camerabrush_cpp::camerabrushFinish(new (std::nothrow) CameraBackgroundBrush());
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth) {
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::createSkyboxBrush(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

// ----------------------------------------------------------------- depth

CameraBackgroundDepthBrush::CameraBackgroundDepthBrush() = default;

CameraBackgroundDepthBrush::~CameraBackgroundDepthBrush() {
    skygl::deleteBuffers(&_vao, &_vertexBuffer, &_indexBuffer);
}

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (brush && !brush->init()) {
        // Not autoreleased yet, so a direct delete is the only release it gets.
        delete brush;
        return nullptr;
    }
    // Depth is not part of the vertex data. It is sent as a uniform at draw time, so changing it
    // needs no new upload.
    if (brush) brush->_depth = depth;
    return camerabrush_cpp::camerabrushFinish(brush);
}

bool CameraBackgroundDepthBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    if (!state) return false;
    // Retained before the old state is released: a second init may get the same object back, and
    // releasing first could destroy it.
    state->retain();
    CC_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;

    // The corners run from -1 to 1 and are drawn with the identity matrix, so the quad fills the
    // viewport wherever the camera is.
    _quad.tl.vertices = Vec3(-1, 1, 0);
    _quad.bl.vertices = Vec3(-1, -1, 0);
    _quad.tr.vertices = Vec3(1, 1, 0);
    _quad.br.vertices = Vec3(1, -1, 0);
    _quad.tl.texCoords = Tex2F(0, 1);
    _quad.bl.texCoords = Tex2F(0, 0);
    _quad.tr.texCoords = Tex2F(1, 1);
    _quad.br.texCoords = Tex2F(1, 0);
    for (V3F_C4B_T2F* v : {&_quad.tl, &_quad.bl, &_quad.tr, &_quad.br}) v->colors = Color4B(0, 0, 0, 1);

    // A second init makes its objects again instead of leaking the first.
    skygl::deleteBuffers(&_vao, &_vertexBuffer, &_indexBuffer);
    // The vertex array is bound before the buffers so that it records the index buffer binding
    // made below.
    if (skygl::usesVAO()) {
        glGenVertexArraysOES(1, &_vao);
        glstate::bindVAO(_vao);
    }
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(_quad), &_quad, GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(camerabrush_cpp::kQuadIndices), camerabrush_cpp::kQuadIndices,
                 GL_STATIC_DRAW);
    if (_vao) {
        glstate::enableVertexAttribsOfBoundVAO(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        camerabrush_cpp::pointQuadAttributes();
        // Must come before the index buffer is unbound. With the vertex array still bound, it
        // would record index buffer 0 and the later draw would have no indices.
        glstate::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera*) {
    if (!_glProgramState || !_vertexBuffer) return;
    // Depth 1 is the far plane, window depth 1. Where the renderer knows the
    // window's depth holds that everywhere (its frame clear, and nothing
    // since that it cannot vouch for), the quad would change no pixel of
    // any buffer: only the state it leaves behind is set.
    if (!_clearColor && _depth == 1.0f && glstate::windowDepthIsFar()) {
        // Leaves the same bindings and masks as the full draw below, so code that follows need not
        // know which path ran.
        if (_vao) {
            glstate::bindVAO(0);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        glstate::setStencilMask(0xFFFFF);
        glstate::setColorMask(true, true, true, true);
        return;
    }
    const bool colorWrite = _clearColor;
    glstate::setColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    // Keeps the quad from changing stencil values.
    glstate::setStencilMask(0);

    // Covers only the three depth settings changed next. The colour and stencil masks are not
    // saved; they end fully open whatever they were before.
    const glstate::Saved saved = glstate::save(glstate::kDepthTest | glstate::kDepthFunc | glstate::kDepthWrite);
    glstate::setDepthWrite(true);
    // GL writes no depth while the depth test is off, so the test is on and GL_ALWAYS lets every
    // pixel pass. With the default depth range, a _depth of 0 is stored as 0.5.
    glstate::setDepthTest(true);
    glstate::setDepthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    if (_vao) {
        glstate::bindVAO(_vao);
        // With an index buffer bound, the null pointer means offset 0 into it.
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glstate::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        // Without a vertex array nothing remembers the layout, so attributes and pointers are set
        // again on each draw.
        glstate::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                     (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                     (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
        camerabrush_cpp::pointQuadAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    glstate::restore(saved);
    // Wider than the 8-bit stencil buffer: every bit is writable again.
    glstate::setStencilMask(0xFFFFF);
    glstate::setColorMask(true, true, true, true);
}

// ---------------------------------------------------------------- colour

CameraBackgroundColorBrush::CameraBackgroundColorBrush() = default;

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundColorBrush();
    if (brush && !brush->init()) {
        delete brush;
        return nullptr;
    }
    if (brush) {
        // Has to follow init, which resets the quad to its starting colour.
        brush->setColor(color);
        brush->_depth = depth;
    }
    return camerabrush_cpp::camerabrushFinish(brush);
}

bool CameraBackgroundColorBrush::init() {
    if (!CameraBackgroundDepthBrush::init()) return false;
    // Makes the inherited draw open the colour mask, and rules out its shortcut for depth 1: the
    // quad must be drawn for its colour even when depth needs no change.
    _clearColor = true;
    return true;
}

// Gives all four corners one colour and uploads the whole quad again. Before init there is no
// buffer, so only the copy in memory changes.
void CameraBackgroundColorBrush::setColor(const Color4F& color) {
    const Color4B bytes(color);
    for (V3F_C4B_T2F* v : {&_quad.tl, &_quad.bl, &_quad.tr, &_quad.br}) v->colors = bytes;
    if (_vertexBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(_quad), &_quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void CameraBackgroundColorBrush::drawBackground(Camera* camera) {
    if (!_glProgramState || !_vertexBuffer) return;
    // With alpha 0.25 a pixel becomes a quarter brush colour and three quarters what was there.
    // The blend function is not put back afterwards.
    glstate::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CameraBackgroundDepthBrush::drawBackground(camera);
}

// --------------------------------------------------------------- sky box

CameraBackgroundSkyBoxBrush::CameraBackgroundSkyBoxBrush() = default;

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
    CC_SAFE_RELEASE_NULL(_texture);
    skygl::deleteBuffers(&_vao, &_vertexBuffer, &_indexBuffer);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture) return nullptr;
    // Clamping stops linear filtering at a face's border from wrapping round to its opposite edge,
    // which would show as seams.
    texture->setTexParameters(Texture2D::TexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});

    auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
    if (brush && !brush->init()) {
        delete brush;
        return nullptr;
    }
    if (!brush) return nullptr;
    brush->setTexture(texture);
    return camerabrush_cpp::camerabrushFinish(brush);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
    auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
    if (brush && !brush->init()) {
        delete brush;
        return nullptr;
    }
    return camerabrush_cpp::camerabrushFinish(brush);
}

bool CameraBackgroundSkyBoxBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    GLProgramState* state = GLProgramState::create(program);
    if (!state) return false;
    // Tightly packed positions: three floats, 12 bytes a vertex, starting at offset 0.
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
    state->retain();
    CC_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    // A new state knows nothing of a texture set earlier, so it is handed over again here. Texture
    // and init may therefore come in either order.
    if (_texture) _glProgramState->setUniformTexture("u_Env", _texture);

    skygl::deleteBuffers(&_vao, &_vertexBuffer, &_indexBuffer);
    skygl::createBuffers(_glProgramState, camerabrush_cpp::kCubeVertices, sizeof(camerabrush_cpp::kCubeVertices),
                         camerabrush_cpp::kCubeIndices, sizeof(camerabrush_cpp::kCubeIndices), &_vao, &_vertexBuffer,
                         &_indexBuffer);
    return true;
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
    // Retain before release, so that setting the texture already held cannot destroy it. For null
    // the uniform below is left as it was.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    if (_glProgramState && texture) _glProgramState->setUniformTexture("u_Env", texture);
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
    if (!_actived || !camera || !_glProgramState || !_vertexBuffer) return;
    // The camera's world transform, not its view matrix. Clearing elements 12 to 14 removes the
    // translation, so a camera at (10, 0, 0) sees the same sky as one at the origin and only
    // turning moves it.
    Mat4 rotation = camera->getNodeToWorldTransform();
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;

    _glProgramState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    _glProgramState->setUniformMat4("u_cameraRot", rotation);
    _glProgramState->apply(Mat4::IDENTITY);

    glstate::setDepthWrite(true);
    // Every sky pixel passes, whatever depth the buffer already holds.
    skygl::setDrawState(GL_ALWAYS);
    skygl::drawIndexed(_vao, _vertexBuffer, _indexBuffer, 36);

    Renderer* renderer = SceneHost::get()->getRenderer();
    // The sky is drawn at once and not through a render command, so its statistics are added by
    // hand. The vertex count is the cube's 8 corners, not its 36 indices.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(8);
}

}  // namespace cairn
