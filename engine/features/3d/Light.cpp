/*
 * Implements the lights as scene nodes that add themselves to their scene's light list on entering
 * and leave it on exit. Directional and spot lights store no direction of their own: it is turned
 * into a node rotation and read back from the node's matrix, so turning the node turns the light.
 * The create functions return autoreleased objects, which a caller must retain or add to a parent
 * to keep.
 */
#include "3d/Light.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "scene2d/Scene.h"

namespace cairn {

namespace light_cpp {

constexpr float kDegrees = 57.29578f;

// The rotation whose -z axis faces `d`.
Vec3 rotationFacing(const Vec3& d) {
    // atan2 works on ratios, so the length of `d` does not matter. For d = (0, -1, -1) x is -45
    // and y is 0; for d = (1, 0, 0) x is 0 and y is -90.
    const float x = -std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees;
    const float y = std::atan2(-d.x, -d.z) * kDegrees;
    return Vec3(x, y, 0.0f);
}

// Elements 8 to 10 are the matrix's z axis. Any scale in the matrix stays in the result, so it is
// not always of unit length.
Vec3 negatedZAxis(const Mat4& m) { return Vec3(-m.m[8], -m.m[9], -m.m[10]); }

}  // namespace light_cpp

void BaseLight::onEnter() {
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        // The search keeps a light from being listed twice, which would make it count twice in a
        // mesh's shading.
        if (std::find(lights.begin(), lights.end(), this) == lights.end()) lights.push_back(this);
    }
    Node::onEnter();
}

void BaseLight::onExit() {
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        // The list holds plain pointers, so a destroyed light still listed would leave meshes
        // reading freed memory.
        auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end()) lights.erase(it);
    }
    Node::onExit();
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    auto* light = new (std::nothrow) DirectionLight();
    if (!light) return nullptr;
    light->setDirection(direction);
    light->setColor(color);
    light->autorelease();
    return light;
}

void DirectionLight::setDirection(const Vec3& direction) { setRotation3D(light_cpp::rotationFacing(direction)); }

Vec3 DirectionLight::getDirection() const { return light_cpp::negatedZAxis(getNodeToParentTransform()); }

Vec3 DirectionLight::getDirectionInWorld() const { return light_cpp::negatedZAxis(getNodeToWorldTransform()); }

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    auto* light = new (std::nothrow) PointLight();
    if (!light) return nullptr;
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
    light->autorelease();
    return light;
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range) {
    auto* light = new (std::nothrow) SpotLight();
    if (!light) return nullptr;
    light->setDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->_range = range;
    light->autorelease();
    return light;
}

void SpotLight::setDirection(const Vec3& direction) { setRotation3D(light_cpp::rotationFacing(direction)); }

Vec3 SpotLight::getDirection() const { return light_cpp::negatedZAxis(getNodeToParentTransform()); }

Vec3 SpotLight::getDirectionInWorld() const { return light_cpp::negatedZAxis(getNodeToWorldTransform()); }

void SpotLight::setInnerAngle(float angle) {
    // Angle and cosine must change together; writing the public field alone would leave meshes
    // with the old cosine.
    _innerAngle = angle;
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

AmbientLight* AmbientLight::create(const Color3B& color) {
    auto* light = new (std::nothrow) AmbientLight();
    if (!light) return nullptr;
    light->setColor(color);
    light->autorelease();
    return light;
}

}  // namespace cairn
