/*
 * Records the path of a moving head and draws it as a textured strip that fades with age. The
 * position setters move _streakPosition, update() ages the recorded points and may append the head
 * as a new one, and draw() queues a command whose callback, onDraw(), sends the arrays to GL. The
 * point arrays run in parallel, with one state and one position per point but two vertices,
 * texture coordinates and colours. Recording needs a successful initWithFade() and then a
 * position, since update() returns early without either.
 */
#include "3d/MotionStreak3D.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/MotionStreak.h"
#include "base/MathBase.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(MotionStreak3D, "draws the trail of where it has been, off the plane");

namespace motionstreak3d_cpp {
// Points recorded per second of fade.
constexpr double kPointsPerSecond = 60.0;
// Beyond this a trail is not a trail but a request for gigabytes.
constexpr double kMaxPoints = 1e6;
}  // namespace motionstreak3d_cpp

MotionStreak3D::MotionStreak3D() = default;

MotionStreak3D::~MotionStreak3D() {
    CC_SAFE_RELEASE(_texture);
    freeArrays();
}

// Clearing the pointers makes a repeated call harmless, and a zero _maxPoints stops update() from
// recording. The texture coordinate count is cleared too, so a new array is filled before its
// first use.
void MotionStreak3D::freeArrays() {
    std::free(_pointStates);
    std::free(_pointPositions);
    std::free(_vertices);
    std::free(_texCoords);
    std::free(_vertexColors);
    _pointStates = nullptr;
    _pointPositions = nullptr;
    _vertices = nullptr;
    _texCoords = nullptr;
    _vertexColors = nullptr;
    _maxPoints = 0;
    _pointCount = 0;
    _texCoordPointCount = 0;
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       const std::string& path) {
    auto* streak = new (std::nothrow) MotionStreak3D();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, path)) {
        streak->autorelease();
        return streak;
    }
    if (streak) streak->release();
    return nullptr;
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       Texture2D* texture) {
    auto* streak = new (std::nothrow) MotionStreak3D();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    if (streak) streak->release();
    return nullptr;
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    // The point count comes from the fade: a fade that is not finite and
    // positive would size the arrays by a wrapped or overflowed count.
    const double points = static_cast<double>(fade) * motionstreak3d_cpp::kPointsPerSecond;
    // Writing the test as !(fade > 0) turns away zero and negative values alike. The upper limit
    // is reached at a fade of about 16666 seconds.
    if (!std::isfinite(fade) || !(fade > 0.0f) || points > motionstreak3d_cpp::kMaxPoints) {
        cairn::log("MotionStreak3D: fade time %f is not a usable positive time", static_cast<double>(fade));
        return false;
    }
    if (!Node::init()) return false;
    // The base class setter is named outright because this class's own override would move the
    // head and mark it as placed.
    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    // No point is recorded until a position setter runs, so the ribbon doesn't start with a
    // stretch from the origin to the first real position.
    _startingPositionInitialized = false;
    _streakPosition.setZero();

    // A minSeg of exactly -1 selects a fifth of the stroke: a stroke of 10 gives a segment of 2.
    // The square, here 4, is what gets stored, so that distances can be compared without a square
    // root.
    const float segment = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    _minSegmentSquared = segment * segment;
    _stroke = stroke;
    // This is the share of a point's life that passes per second. With a fade of 0.5 it is 2, so a
    // frame of 0.1 seconds takes 0.2 from a state that starts at 1.
    _fadeDelta = 1.0f / fade;

    // A second init replaces the storage of the first.
    freeArrays();
    // A fade of 0.5 seconds gives 30 points plus 2, so 32.
    const unsigned int maxPoints = static_cast<unsigned int>(saturatingCast<int>(points)) + 2;
    _pointStates = static_cast<float*>(std::malloc(sizeof(float) * maxPoints));
    _pointPositions = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * maxPoints));
    _vertices = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * maxPoints * 2));
    _texCoords = static_cast<Tex2F*>(std::malloc(sizeof(Tex2F) * maxPoints * 2));
    _vertexColors = static_cast<GLubyte*>(std::malloc(sizeof(GLubyte) * maxPoints * 2 * 4));
    if (!_pointStates || !_pointPositions || !_vertices || !_texCoords || !_vertexColors) {
        cairn::log("MotionStreak3D: cannot allocate %u points", maxPoints);
        freeArrays();
        return false;
    }
    // The capacity is set once every array exists, so a nonzero _maxPoints means that all five can
    // be written.
    _maxPoints = maxPoints;

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

// An axis of (0, 0, 5) has length 5 and is stored as (0, 0, 1). With a unit axis the ribbon's
// width equals the stroke.
void MotionStreak3D::setSweepAxis(const Vec3& sweepAxis) {
    // A unit or (nearly) zero axis is kept as it is.
    const float lengthSquared = sweepAxis.lengthSquared();
    const float length = std::sqrt(lengthSquared);
    if (lengthSquared == 1.0f || length < 2e-37f) {
        _sweepAxis = sweepAxis;
        return;
    }
    _sweepAxis = sweepAxis * (1.0f / length);
}

// This overload puts the head back on z = 0, while the ones taking separate coordinates leave its
// z alone.
void MotionStreak3D::setPosition(const Vec2& position) {
    _startingPositionInitialized = true;
    _streakPosition.set(position.x, position.y, 0.0f);
}

// The result refers to a member that the next call overwrites, so a caller that wants to keep the
// value must copy it.
const Vec2& MotionStreak3D::getPosition() const {
    _streakPosition2D.set(_streakPosition.x, _streakPosition.y);
    return _streakPosition2D;
}

void MotionStreak3D::setPosition(float x, float y) {
    _startingPositionInitialized = true;
    _streakPosition.x = x;
    _streakPosition.y = y;
}

void MotionStreak3D::getPosition(float* x, float* y) const {
    if (x) *x = _streakPosition.x;
    if (y) *y = _streakPosition.y;
}

void MotionStreak3D::setPositionX(float x) {
    _startingPositionInitialized = true;
    _streakPosition.x = x;
}

void MotionStreak3D::setPositionY(float y) {
    _startingPositionInitialized = true;
    _streakPosition.y = y;
}

void MotionStreak3D::setPosition3D(const Vec3& position) {
    _startingPositionInitialized = true;
    _streakPosition = position;
}

Vec3 MotionStreak3D::getPosition3D() const { return Vec3(_streakPosition.x, _streakPosition.y, getPositionZ()); }

void MotionStreak3D::tintWithColor(const Color3B& colors) {
    setColor(colors);
    if (!_vertexColors) return;
    motionstreak::tintPoints(_vertexColors, _pointCount, colors);
}

// The new texture is retained before the old one is released, so it can't be destroyed in between
// if the old one held its last reference.
void MotionStreak3D::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

void MotionStreak3D::reset() { _pointCount = 0; }

void MotionStreak3D::update(float delta) {
    // Without storage (made by "new" and never initialised) there is nothing
    // to record into.
    if (!_startingPositionInitialized || _maxPoints == 0) return;
    // Ageing comes first because it returns the number of points still alive, and both the test
    // below and the index of a new point depend on that count.
    _pointCount = motionstreak::agePoints(delta * _fadeDelta, _pointCount, _pointStates, _pointPositions, _vertices,
                                          _vertexColors);
    const bool append =
        motionstreak::takesPoint(_pointPositions, _pointCount, _maxPoints, _streakPosition, _minSegmentSquared);

    if (append) {
        const unsigned int n = _pointCount;
        _pointPositions[n] = _streakPosition;
        _pointStates[n] = 1.0f;
        motionstreak::colorNewPoint(_vertexColors, n, _displayedColor);
        // Half the stroke goes to each side of the head. With a stroke of 4, the axis (0, 1, 0)
        // and the head at (10, 5, 0), the two vertices are (10, 7, 0) and (10, 3, 0).
        const Vec3 half = _sweepAxis * (_stroke * 0.5f);
        _vertices[n * 2] = _streakPosition + half;
        _vertices[n * 2 + 1] = _streakPosition - half;
        ++_pointCount;
    }

    // Texture coordinates depend on the number of points and not on where they lie, so they are
    // spread again just when that number changes.
    if (_pointCount == 0 || _pointCount == _texCoordPointCount) return;
    motionstreak::spreadTexCoords(_texCoords, _pointCount);
    _texCoordPointCount = _pointCount;
}

void MotionStreak3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // A single point gives two vertices, which is not enough for a triangle.
    if (_pointCount < 2) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The callback runs after this method has returned, so it holds its own copy of the transform.
    // It reaches the arrays through the streak itself, which must still exist by then.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak3D::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    // A path that did not load leaves no texture: draw with texture 0 rather
    // than read the name of a texture that is not there.
    glstate::bindTexture2D(_texture ? _texture->getName() : 0);

    // The ribbon is flat and can be seen from either side, so culling is off. The depth test lets
    // nearer geometry hide it.
    glstate::setCullFace(false);
    glstate::setDepthTest(true);

    // With no buffer bound, the pointers below are read as addresses in client memory. If a buffer
    // stayed bound, GL would take them for offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _vertexColors);
    // Each point adds two vertices, so 5 points give 10 vertices and 8 triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_pointCount * 2));
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_pointCount * 2);
}

}  // namespace cairn
