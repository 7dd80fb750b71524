#include "editor-support/studio/armature/Skin.h"

#include <utility>

#include "base/AffineTransform.h"
#include "director/Director.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace studio {

CAIRN_DRAWN_RECT_UNKNOWN(Skin, "drawn where its bone puts it, through its armature's transform, not its own");

Skin* Skin::create() {
    auto* s = new (std::nothrow) Skin();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Skin* Skin::create(const std::string& pszFileName) {
    auto* s = new (std::nothrow) Skin();
    if (s && s->initWithFile(pszFileName)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Skin* Skin::createWithSpriteFrameName(const std::string& pszSpriteFrameName) {
    auto* s = new (std::nothrow) Skin();
    if (s && s->initWithSpriteFrameName(pszSpriteFrameName)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName) {
    const bool ok = Sprite::initWithSpriteFrameName(spriteFrameName);
    _displayName = spriteFrameName;
    return ok;
}

bool Skin::initWithFile(const std::string& filename) {
    const bool ok = Sprite::initWithFile(filename);
    _displayName = filename;
    return ok;
}

void Skin::setSkinData(const BaseData& data) {
    _skinData.copy(&data);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    setRotationSkewX(_skinData.skewX * 57.29578f);
    setRotationSkewY(_skinData.skewY * -57.29578f);
    setPosition(_skinData.x, _skinData.y);
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform() {
    if (!_bone) return;
    _transform = cairn::TransformConcat(_bone->getNodeToArmatureTransform(), _skinTransform);
    _transformDirty = false;
}

void Skin::updateTransform() {
    if (!_visible) {
        _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = cairn::Vec3(0, 0, 0);
    } else {
        const float* m = getNodeToParentTransform().m;
        float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
        if (_flippedX) std::swap(x1, x2);
        if (_flippedY) std::swap(y1, y2);
        auto corner = [&](float x, float y) {
            return cairn::Vec3(m[12] + x * m[0] + y * m[4], m[13] + x * m[1] + y * m[5], positionZ());
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
    }
    if (textureAtlas()) textureAtlas()->updateQuad(&_quad, textureAtlas()->getTotalQuads());
}

cairn::Mat4 Skin::getNodeToWorldTransform() const {
    const cairn::Mat4& local = getNodeToParentTransform();
    if (!_bone || !_bone->getArmature()) return local;
    return cairn::TransformConcat(_bone->getArmature()->getNodeToWorldTransform(), local);
}

cairn::Mat4 Skin::getNodeToWorldTransformAR() const {
    cairn::Mat4 local = getNodeToParentTransform();
    const cairn::Vec2 anchor = cairn::PointApplyTransform(_anchorPointInPoints, local);
    local.m[12] = anchor.x;
    local.m[13] = anchor.y;
    if (!_bone || !_bone->getArmature()) return local;
    return cairn::TransformConcat(_bone->getArmature()->getNodeToWorldTransform(), local);
}

void Skin::draw(cairn::Renderer* renderer, const cairn::Mat4& /*transform*/, uint32_t flags) {
    if (!_texture || !renderer) return;
    const cairn::Mat4& mv = director()->getMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, mv, flags);
    renderer->addCommand(&_quadCommand);
}

void Skin::setBone(Bone* bone) {
    _bone = bone;
    if (bone && bone->getArmature()) _armature = bone->getArmature();
}

}  // namespace studio
