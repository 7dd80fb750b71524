#pragma once
// Scene-graph nodes that light 3D meshes. While a light runs inside a scene
// it is listed in that scene's light list, which meshes read when they
// draw. Colour, position and (for directional and spot lights) direction
// are the node's own colour, position and 3D rotation.

#include "scene2d/Node.h"

namespace cairn {

enum class LightType { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

class BaseLight : public Node {
public:
    virtual LightType getLightType() const = 0;

    void setIntensity(float intensity) { _intensity = intensity; }
    float getIntensity() const { return _intensity; }
    // A mesh is lit only when its light mask shares a bit with this flag.
    void setLightFlag(int flag) { _lightFlag = flag; }
    int getLightFlag() const { return _lightFlag; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void onEnter() override;
    void onExit() override;

    float _intensity = 1.0f;
    int _lightFlag = 1;
    bool _enabled = true;

protected:
    BaseLight() { declareDrawnRect<BaseLight>(DrawnRect::NOTHING); }
    ~BaseLight() override = default;
};

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);
    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    // Turns the node so that its -z axis faces `direction` (any length).
    void setDirection(const Vec3& direction);
    // In the parent's space.
    Vec3 getDirection() const;
    Vec3 getDirectionInWorld() const;

    DirectionLight() { declareDrawnRect<DirectionLight>(DrawnRect::NOTHING); }

protected:
    ~DirectionLight() override = default;
};

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);
    LightType getLightType() const override { return LightType::POINT; }

    void setRange(float range) { _range = range; }
    float getRange() const { return _range; }

    PointLight() { declareDrawnRect<PointLight>(DrawnRect::NOTHING); }

    float _range = 0.0f;

protected:
    ~PointLight() override = default;
};

class SpotLight : public BaseLight {
public:
    // Angles are half-angles of the cone in radians.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);
    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction);
    Vec3 getDirection() const;
    Vec3 getDirectionInWorld() const;

    void setRange(float range) { _range = range; }
    float getRange() const { return _range; }
    // Each angle is kept with its cosine, which is what meshes use.
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

    SpotLight() { declareDrawnRect<SpotLight>(DrawnRect::NOTHING); }

    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 1.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 1.0f;

protected:
    ~SpotLight() override = default;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);
    LightType getLightType() const override { return LightType::AMBIENT; }

    AmbientLight() { declareDrawnRect<AmbientLight>(DrawnRect::NOTHING); }

protected:
    ~AmbientLight() override = default;
};

}  // namespace cairn
