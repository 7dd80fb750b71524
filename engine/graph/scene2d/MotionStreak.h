#pragma once
// A fading ribbon behind a moving head: each frame the head position may
// become a new point, every point ages, and the live points are drawn as a
// textured triangle strip whose alpha falls from head to tail. Setting the
// node's position moves the head only; the node stays at its parent's origin.

#include "base/MathBase.h"
#include "base/Types.h"
#include "base/Vec3.h"
#include "core/Protocols.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class Texture2D;

// Writes the strip's vertex pairs 2i, 2i + 1 for points offset ..
// offset + nuPoints - 1 of a polyline.
void ccVertexLineToPolygon(Vec2* points, float stroke, Vec2* vertices, unsigned int offset, unsigned int nuPoints);
// Where line CD crosses line AB, as a fraction of AB; false when they are
// parallel or either is a single point.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

// Shared by the flat and the 3D streak: both keep RGBA bytes for two strip
// vertices per point and lay the texture along the strip the same way.
namespace motionstreak {
// Recolours the first `points` points, keeping the alpha they have faded to.
void tintPoints(GLubyte* colors, unsigned int points, const Color3B& color);
// A point just added is fully opaque.
void colorNewPoint(GLubyte* colors, unsigned int index, const Color3B& color);
void spreadTexCoords(Tex2F* texCoords, unsigned int points);

inline float distanceSquared(const Vec2& a, const Vec2& b) { return a.getDistanceSq(b); }
inline float distanceSquared(const Vec3& a, const Vec3& b) { return a.distanceSquared(b); }

// Ages the first `count` points by `step` and drops those that have faded
// out; the others move up in order with their two vertices and colours, and
// their alpha follows their state. Answers how many are left.
template <typename Point>
unsigned int agePoints(float step, unsigned int count, float* states, Point* positions, Point* vertices,
                       GLubyte* colors) {
    unsigned int removed = 0;
    for (unsigned int i = 0; i < count; ++i) {
        states[i] -= step;
        if (states[i] <= 0.0f) {
            ++removed;
            continue;
        }
        const unsigned int j = i - removed;
        if (removed > 0) {
            states[j] = states[i];
            positions[j] = positions[i];
            vertices[j * 2] = vertices[i * 2];
            vertices[j * 2 + 1] = vertices[i * 2 + 1];
            for (int c = 0; c < 3; ++c) {
                colors[j * 8 + c] = colors[i * 8 + c];
                colors[j * 8 + 4 + c] = colors[i * 8 + 4 + c];
            }
        }
        const GLubyte alpha = saturatingCast<GLubyte>(states[j] * 255.0f);
        colors[j * 8 + 3] = alpha;
        colors[j * 8 + 7] = alpha;
    }
    return count - removed;
}

// Whether the head becomes a new point: not when the storage is full, nor
// within the minimum segment of the newest point, nor within twice that
// (both squared) of the one before it.
template <typename Point>
bool takesPoint(const Point* positions, unsigned int count, unsigned int maxPoints, const Point& head,
                float minSegmentSquared) {
    if (count >= maxPoints) return false;
    if (count == 0) return true;
    if (distanceSquared(positions[count - 1], head) < minSegmentSquared) return false;
    return count < 2 || !(distanceSquared(positions[count - 2], head) < minSegmentSquared * 2.0f);
}
}  // namespace motionstreak

class MotionStreak : public Node, public TextureProtocol {
public:
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    void tintWithColor(const Color3B& colors);
    void reset();

    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool bFastMode) { _fastMode = bFastMode; }
    float getStroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _positionR; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    void setPositionY(float y) override;
    float getPositionX() const override { return _positionR.x; }
    float getPositionY() const override { return _positionR.y; }
    Vec3 getPosition3D() const override { return Vec3(_positionR.x, _positionR.y, positionZ()); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void update(float delta) override;

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    unsigned int getMaxPoints() const { return _maxPoints; }
    unsigned int getPointCount() const { return _nuPoints; }
    const Vec2* getPointPositions() const { return _pointVertexes; }
    const float* getPointStates() const { return _pointState; }
    const Vec2* getVertices() const { return _vertices; }
    const GLubyte* getColorPointer() const { return _colorPointer; }
    const Tex2F* getTexCoords() const { return _texCoords; }

    // Public for the scripts' "new": without initWithFade it has no trail.
    MotionStreak();

protected:
    ~MotionStreak() override;
    void onDraw(const Mat4& transform, uint32_t flags);
    void freePoints();

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    Vec2 _positionR;
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _nuPoints = 0;
    unsigned int _previousNuPoints = 0;
    Vec2* _pointVertexes = nullptr;
    float* _pointState = nullptr;
    Vec2* _vertices = nullptr;
    GLubyte* _colorPointer = nullptr;
    Tex2F* _texCoords = nullptr;
    CustomCommand _customCommand;
};

}  // namespace cairn
