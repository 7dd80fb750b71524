/*
 * Draws the sky as two triangles from a custom command: draw() only queues the command, and when
 * the renderer runs it, onDraw() builds a matrix from the visiting camera that turns the quad's
 * corners into world-space viewing rays. Both create() routes go through the plain init(), which
 * makes the program state first and then the buffers that depend on it. Until that has succeeded,
 * onDraw() draws nothing.
 */
#include "3d/Skybox.h"

#include <new>

#include "base/Log.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(Skybox, "drawn around the camera, at the far end of its depth");

namespace skybox_cpp {

// The far-plane quad, counter-clockwise on screen.
const GLfloat kSkyboxQuad[] = {1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
// The triangles share the diagonal from corner 0 (right, bottom) to corner 2 (left, top). onDraw()
// passes the count 6 by hand, so the two must change together.
const GLubyte kSkyboxQuadIndices[] = {0, 1, 2, 0, 2, 3};

}  // namespace skybox_cpp

Skybox::Skybox() = default;

Skybox::~Skybox() {
    skygl::deleteBuffers(&_vao, &_vertexBuffer, &_indexBuffer);
    CC_SAFE_RELEASE_NULL(_texture);
}

Skybox* Skybox::create() {
    auto* skybox = new (std::nothrow) Skybox();
    if (skybox && skybox->init()) {
        skybox->autorelease();
        return skybox;
    }
    delete skybox;
    return nullptr;
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
    auto* skybox = new (std::nothrow) Skybox();
    if (skybox && skybox->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        skybox->autorelease();
        return skybox;
    }
    delete skybox;
    return nullptr;
}

bool Skybox::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    GLProgramState* state = GLProgramState::create(program);
    if (!state) {
        log("Skybox: the sky program is not available");
        return false;
    }
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
    // Must come before reload(), which hands getGLProgramState() to the buffer setup.
    setGLProgramState(state);
    reload();
    return true;
}

bool Skybox::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                  const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
    // Made before anything else, so a cube that cannot be built fails before any GL buffer exists.
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture) return false;
    if (!init()) return false;
    setTexture(texture);
    return true;
}

void Skybox::setTexture(TextureCube* texture) {
    // No texture: the sky keeps the one it has, and says nothing.
    if (!texture) return;
    // Retained before the old one is released: setting the same texture again must not drop its
    // last reference.
    texture->retain();
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    if (GLProgramState* state = getGLProgramState()) state->setUniformTexture("u_Env", texture);
}

void Skybox::reload() {
    skygl::createBuffers(getGLProgramState(), skybox_cpp::kSkyboxQuad, sizeof(skybox_cpp::kSkyboxQuad),
                         skybox_cpp::kSkyboxQuadIndices, sizeof(skybox_cpp::kSkyboxQuadIndices), &_vao, &_vertexBuffer,
                         &_indexBuffer);
}

void Skybox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // Transform and flags are captured by value, because the references may be gone when the queue
    // runs.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
    renderer->addCommand(&_customCommand);
}

void Skybox::onDraw(const Mat4& transform, uint32_t) {
    Camera* camera = Camera::getVisitingCamera();
    GLProgramState* state = getGLProgramState();
    // Nothing to look through, or never initialised.
    if (!camera || !state || !_vertexBuffer) return;
    Mat4 rotation = camera->getNodeToWorldTransform();
    // Dropping the translation keeps the sky at the same distance wherever the camera goes.
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
    const Mat4& projection = camera->getProjectionMatrix();
    Mat4 unscale;
    // Undoes the projection's x and y scale. With m[0] = 1 and m[5] = 2, the corner (1, 1, -1)
    // becomes the view-space ray (1, 0.5, -1).
    Mat4::createScale(1 / projection.m[0], 1 / projection.m[5], 1, &unscale);
    // The unscale applies first, in camera space, and the turn into world space second.
    rotation = rotation * unscale;

    // Opacity has no say: the sky is always opaque.
    const Color3B& color = getDisplayedColor();
    state->setUniformVec4("u_color", Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f));
    state->setUniformMat4("u_cameraRot", rotation);
    state->apply(transform);

    // The quad lies exactly on the far plane, where a strict less-than test would fail against a
    // depth buffer cleared to 1.
    skygl::setDrawState(GL_LEQUAL);
    skygl::drawIndexed(_vao, _vertexBuffer, _indexBuffer, 6);

    Renderer* renderer = Director::getInstance()->getRenderer();
    // The quad is drawn by direct GL calls, so its batch and four vertices are reported here.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

}  // namespace cairn
