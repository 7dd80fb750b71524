/*
 * Draws a fading textured ribbon through the positions the node is given. Setting a position only
 * records the head; update ages the stored points, may append the head as a new one and builds
 * vertices, and draw queues a command whose onDraw hands the arrays to GL. The arrays run in
 * parallel, oldest point first, with _nuPoints counting the points in use and two vertices per
 * point, one on either side of the line. initWithFade has to succeed first, since it allocates the
 * arrays and schedules the updates.
 */
#include "scene2d/MotionStreak.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(MotionStreak, "draws the trail of where it has been, in no rectangle it keeps");

namespace motionstreak {
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }
// Gives zero for a zero vector instead of dividing by zero, so two points at one place yield no
// sideways offset.
Vec2 unit(const Vec2& v) {
    const float len = v.getLength();
    return len == 0.0f ? Vec2::ZERO : v / len;
}

// Each point has two vertices of four bytes. The alpha byte is skipped, so points that are already
// fading keep their opacity.
void tintPoints(GLubyte* colors, unsigned int points, const Color3B& color) {
    for (unsigned int i = 0; i < points * 2; i++) {
        colors[i * 4] = color.r;
        colors[i * 4 + 1] = color.g;
        colors[i * 4 + 2] = color.b;
    }
}

void colorNewPoint(GLubyte* colors, unsigned int index, const Color3B& color) {
    const unsigned int offset = index * 8;
    for (int v = 0; v < 2; ++v) {
        colors[offset + v * 4] = color.r;
        colors[offset + v * 4 + 1] = color.g;
        colors[offset + v * 4 + 2] = color.b;
        colors[offset + v * 4 + 3] = 255;
    }
}

// Runs the texture along the trail: four points get 0, 0.25, 0.5 and 0.75, so the newest stops one
// step short of 1. The count must not be zero.
void spreadTexCoords(Tex2F* texCoords, unsigned int points) {
    const float d = 1.0f / static_cast<float>(points);
    for (unsigned int i = 0; i < points; ++i) {
        texCoords[i * 2] = Tex2F(0.0f, d * static_cast<float>(i));
        texCoords[i * 2 + 1] = Tex2F(1.0f, d * static_cast<float>(i));
    }
}
}  // namespace motionstreak

// Finds where the endless lines through AB and CD meet and gives T as a fraction of AB, 0 at A and
// 1 at B. It moves A to the origin and turns AB onto the x axis, so the meeting point is where CD
// crosses y = 0. For A (0,0), B (4,0), C (1,-1), D (1,1), T is 0.25. A zero-length segment or
// parallel lines return false and leave T unwritten.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T) {
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;
    const float distAB = std::sqrt(Bx * Bx + By * By);
    const float theCos = Bx / distAB;
    const float theSin = By / distAB;
    float newX = Cx * theCos + Cy * theSin;
    Cy = Cy * theCos - Cx * theSin;
    Cx = newX;
    newX = Dx * theCos + Dy * theSin;
    Dy = Dy * theCos - Dx * theSin;
    Dx = newX;
    if (Cy == Dy) return false;
    *T = (Dx + (Cx - Dx) * Dy / (Dy - Cy)) / distAB;
    return true;
}

void ccVertexLineToPolygon(Vec2* points, float stroke, Vec2* vertices, unsigned int offset, unsigned int nuPoints) {
    // From here on nuPoints is an end index, not a count: offset 5 with 1 point gives 6, so the
    // loop writes point 5 alone, though it still reads point 4.
    nuPoints += offset;
    if (nuPoints <= 1) return;
    stroke *= 0.5f;
    const unsigned int nuPointsMinus = nuPoints - 1;
    for (unsigned int i = offset; i < nuPoints; i++) {
        const unsigned idx = i * 2;
        const Vec2 p1 = points[i];
        Vec2 perpVector;
        if (i == 0) {
            perpVector = motionstreak::perp(motionstreak::unit(p1 - points[i + 1]));
        } else if (i == nuPointsMinus) {
            perpVector = motionstreak::perp(motionstreak::unit(points[i - 1] - p1));
        } else {
            const Vec2 p2 = points[i + 1];
            const Vec2 p0 = points[i - 1];
            const Vec2 p2p1 = motionstreak::unit(p2 - p1);
            const Vec2 p0p1 = motionstreak::unit(p0 - p1);
            // The angle between the directions to both neighbours is near pi on a straight run and
            // near 0 in a hairpin. Below about 70 degrees the offset is square to the bisector; up
            // to about 170 it follows the bisector, which lies across the bend. Nearer to straight
            // the two directions almost cancel, so the line between the neighbours is used. A dot
            // product rounded past -1 gives NaN, fails both tests and lands there too.
            const float angle = std::acos(p2p1.dot(p0p1));
            if (angle < 1.2217305f)
                perpVector = motionstreak::perp(motionstreak::unit((p2p1 + p0p1) * 0.5f));
            else if (angle < 2.9670596f)
                perpVector = motionstreak::unit((p2p1 + p0p1) * 0.5f);
            else
                perpVector = motionstreak::perp(motionstreak::unit(p2 - p0));
        }
        perpVector = perpVector * stroke;
        vertices[idx] = Vec2(p1.x + perpVector.x, p1.y + perpVector.y);
        vertices[idx + 1] = Vec2(p1.x - perpVector.x, p1.y - perpVector.y);
    }
    // Keeps each quad of the strip from crossing over itself.
    offset = (offset == 0) ? 0 : offset - 1;
    // Starts one pair back, so that the quad joining the last old point to the first new one is
    // tested too.
    for (unsigned int i = offset; i < nuPointsMinus; i++) {
        const unsigned idx = i * 2;
        const unsigned idx1 = idx + 2;
        const Vec2 p1 = vertices[idx], p2 = vertices[idx + 1], p3 = vertices[idx1], p4 = vertices[idx1 + 1];
        float s = 0.0f;
        // p1-p4 and p2-p3 are the diagonals, which cross inside a proper quad. If they do not, the
        // far pair is swapped, and the next turn of the loop works on the swapped order.
        const bool fixVertex = !ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &s);
        if (fixVertex || s < 0.0f || s > 1.0f) {
            vertices[idx1] = p4;
            vertices[idx1 + 1] = p3;
        }
    }
}

MotionStreak::MotionStreak() = default;

MotionStreak::~MotionStreak() {
    CC_SAFE_RELEASE(_texture);
    freePoints();
}

void MotionStreak::freePoints() {
    std::free(_pointState);
    std::free(_pointVertexes);
    std::free(_vertices);
    std::free(_colorPointer);
    std::free(_texCoords);
    _pointState = nullptr;
    _pointVertexes = nullptr;
    _vertices = nullptr;
    _colorPointer = nullptr;
    _texCoords = nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, path)) {
        streak->autorelease();
        return streak;
    }
    if (streak) streak->release();
    return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak && streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    if (streak) streak->release();
    return nullptr;
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path) {
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture) {
    // Refused before anything changes, so that a streak initialised again
    // with a bad fade keeps the trail it had.
    const float framesPerSecond = 1.0f / SceneHost::get()->getAnimationInterval();
    const double points = static_cast<double>(fade) * static_cast<double>(framesPerSecond);
    if (!(points >= 0.0) || points > 1e6) {
        cairn::log("MotionStreak: fade time %f gives no usable point count", static_cast<double>(fade));
        return false;
    }
    if (!Node::init()) return false;
    // Calls the base version because the override would record a head position and start the
    // trail. The node itself stays at the origin, so stored points do not move with the head.
    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec2::ZERO;
    _fastMode = true;
    // A minSeg of -1 asks for a fifth of the stroke. What is kept is the square: stroke 10 gives
    // 2, stored as 4.
    _minSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    _minSeg *= _minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;
    // Half a second at 60 updates a second gives 30 + 2 = 32 points; the two extra leave room for
    // one segment however short the fade.
    _maxPoints = static_cast<unsigned int>(saturatingCast<int>(points)) + 2;
    _nuPoints = 0;
    _previousNuPoints = 0;
    // A streak initialised again starts over: the arrays of the first
    // initialisation would otherwise be lost.
    freePoints();
    _pointState = static_cast<float*>(std::malloc(sizeof(float) * _maxPoints));
    _pointVertexes = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * _maxPoints));
    _vertices = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * _maxPoints * 2));
    _texCoords = static_cast<Tex2F*>(std::malloc(sizeof(Tex2F) * _maxPoints * 2));
    _colorPointer = static_cast<GLubyte*>(std::malloc(sizeof(GLubyte) * _maxPoints * 2 * 4));
    if (!_pointState || !_pointVertexes || !_vertices || !_texCoords || !_colorPointer) {
        cairn::log("MotionStreak: cannot allocate %u points", _maxPoints);
        freePoints();
        _maxPoints = 0;
        return false;
    }
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setPosition(const Vec2& position) {
    _startingPositionInitialized = true;
    _positionR = position;
}

void MotionStreak::setPosition(float x, float y) {
    _startingPositionInitialized = true;
    _positionR = Vec2(x, y);
}

void MotionStreak::getPosition(float* x, float* y) const {
    *x = _positionR.x;
    *y = _positionR.y;
}

void MotionStreak::setPositionX(float x) {
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y) {
    _startingPositionInitialized = true;
    _positionR.y = y;
}

void MotionStreak::tintWithColor(const Color3B& colors) {
    // The new colour reaches points added later; those already in the trail carry their own bytes
    // and need the second call.
    setColor(colors);
    motionstreak::tintPoints(_colorPointer, _nuPoints, colors);
}

void MotionStreak::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

void MotionStreak::reset() { _nuPoints = 0; }

void MotionStreak::update(float delta) {
    // Waits for a first position, so that no trail runs from the origin to it.
    if (!_startingPositionInitialized) return;
    // The first argument is the share of a full life that has passed: fade 0.5 and a step of 0.1 s
    // give 0.2. Ageing comes first because takesPoint has to judge the count it leaves.
    _nuPoints =
        motionstreak::agePoints(delta * _fadeDelta, _nuPoints, _pointState, _pointVertexes, _vertices, _colorPointer);
    const bool appendNewPoint = motionstreak::takesPoint(_pointVertexes, _nuPoints, _maxPoints, _positionR, _minSeg);

    if (appendNewPoint) {
        _pointVertexes[_nuPoints] = _positionR;
        _pointState[_nuPoints] = 1.0f;
        motionstreak::colorNewPoint(_colorPointer, _nuPoints, _displayedColor);
        // In fast mode only the new point gets vertices, and older joints stay as built. A lone
        // first point has no direction, so its pair is made together with that of the second.
        if (_nuPoints > 0 && _fastMode) {
            if (_nuPoints > 1)
                ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, _nuPoints, 1);
            else
                ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, 2);
        }
        _nuPoints++;
    }

    if (!_fastMode) ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, _nuPoints);

    if (_nuPoints && _previousNuPoints != _nuPoints) {
        motionstreak::spreadTexCoords(_texCoords, _nuPoints);
        _previousNuPoints = _nuPoints;
    }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // Without a texture (a file that would not load) there is nothing to show.
    if (_nuPoints <= 1 || !_texture) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The function runs later, so it copies the transform; it reaches the arrays through this, so
    // the streak must still be alive then.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program || !_texture) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    glstate::bindTexture2D(_texture->getName());
    // With no buffer bound, GL takes the pointers below as client memory; otherwise it would read
    // them as offsets into the buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_nuPoints * 2));
    Renderer* renderer = SceneHost::get()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_nuPoints * 2);
}

}  // namespace cairn
