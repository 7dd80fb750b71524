#pragma once
// A fading ribbon behind a moving head in 3D. Each frame the head may
// become a new point, every point ages over the fade time, and the live
// points are drawn as a triangle strip whose width lies along a fixed sweep
// axis. The position setters move the head only: the node itself stays put,
// so the ribbon trails behind.

#include "base/Types.h"
#include "base/Vec3.h"
#include "core/Protocols.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class Texture2D;

class MotionStreak3D : public Node, public TextureProtocol {
public:
    // Null (with a logged line) for a fade that is not finite and positive,
    // or when the trail storage cannot be allocated.
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path);
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // The path is loaded through the texture cache; one that does not load
    // leaves the streak without a texture (drawn untextured).
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Recolours the recorded points at once, keeping their fade.
    void tintWithColor(const Color3B& colors);
    // Empties the ribbon; the settings and storage stay.
    void reset();

    // Applies to points recorded afterwards.
    float getStroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    // Stored normalised.
    void setSweepAxis(const Vec3& sweepAxis);
    const Vec3& getSweepAxis() const { return _sweepAxis; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    void setPosition(const Vec2& position) override;
    const Vec2& getPosition() const override;
    void setPosition(float x, float y) override;
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _streakPosition.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _streakPosition.y; }
    void setPosition3D(const Vec3& position) override;
    // z is the node's own (set through setPositionZ).
    Vec3 getPosition3D() const override;
    void setRotation3D(const Vec3&) override {}
    void setRotationQuat(const Quaternion&) override {}

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void update(float delta) override;

    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    unsigned int getMaxPoints() const { return _maxPoints; }
    unsigned int getPointCount() const { return _pointCount; }
    float getMinSegmentSquared() const { return _minSegmentSquared; }
    const Vec3* getPointPositions() const { return _pointPositions; }
    const float* getPointStates() const { return _pointStates; }
    const Vec3* getVertices() const { return _vertices; }
    const GLubyte* getVertexColors() const { return _vertexColors; }
    const Tex2F* getTexCoords() const { return _texCoords; }

    // Public for the scripts' "new": without initWithFade it has no trail.
    MotionStreak3D();

protected:
    ~MotionStreak3D() override;
    void onDraw(const Mat4& transform, uint32_t flags);
    void freeArrays();

    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    Vec3 _streakPosition;
    mutable Vec2 _streakPosition2D;
    Vec3 _sweepAxis{0.0f, 1.0f, 0.0f};
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSegmentSquared = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _pointCount = 0;
    unsigned int _texCoordPointCount = 0;
    Vec3* _pointPositions = nullptr;
    float* _pointStates = nullptr;
    // Two per point: 2i on the + side of the sweep axis, 2i + 1 on the -.
    Vec3* _vertices = nullptr;
    GLubyte* _vertexColors = nullptr;
    Tex2F* _texCoords = nullptr;
    CustomCommand _customCommand;
};

}  // namespace cairn
