#include "editor-support/studio/armature/DisplayManager.h"

#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayFactory.h"
#include "editor-support/studio/armature/Skin.h"
#include "particles/ParticleSystemQuad.h"

namespace studio {

// ------------------------------------------------------- decorative display

DecorativeDisplay* DecorativeDisplay::create() {
    auto* d = new (std::nothrow) DecorativeDisplay();
    if (d && d->init()) {
        d->autorelease();
        return d;
    }
    delete d;
    return nullptr;
}

DecorativeDisplay::~DecorativeDisplay() {
    CC_SAFE_RELEASE(_display);
    CC_SAFE_RELEASE(_displayData);
    CC_SAFE_RELEASE(_colliderDetector);
}

void DecorativeDisplay::setDisplay(cairn::Node* display) {
    if (_display == display) return;
    CC_SAFE_RETAIN(display);
    CC_SAFE_RELEASE(_display);
    _display = display;
}

void DecorativeDisplay::setDisplayData(DisplayData* data) {
    if (_displayData == data) return;
    CC_SAFE_RETAIN(data);
    CC_SAFE_RELEASE(_displayData);
    _displayData = data;
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
    if (_colliderDetector == detector) return;
    CC_SAFE_RETAIN(detector);
    CC_SAFE_RELEASE(_colliderDetector);
    _colliderDetector = detector;
}

// ---------------------------------------------------------- display manager

DisplayManager* DisplayManager::create(Bone* bone) {
    auto* m = new (std::nothrow) DisplayManager();
    if (m && m->init(bone)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

DisplayManager::~DisplayManager() {
    // Nested armatures a script still holds must not follow a dead bone.
    for (DecorativeDisplay* deco : _decoDisplayList)
        if (auto* armature = dynamic_cast<Armature*>(deco->getDisplay()))
            if (armature->getParentBone() == _bone) armature->setParentBone(nullptr);
    _decoDisplayList.clear();
    if (_displayRenderNode) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        if (_displayRenderNode->getReferenceCount() > 0) _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone) {
    _bone = bone;
    initDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
    _decoDisplayList.clear();
    if (!boneData) return;
    for (DisplayData* data : boneData->displayDataList) {
        DecorativeDisplay* deco = DecorativeDisplay::create();
        deco->setDisplayData(data);
        ArmatureDisplayFactory::createDisplay(_bone, deco);
        _decoDisplayList.pushBack(deco);
    }
}

DecorativeDisplay* DisplayManager::entryForAdd(int index) {
    if (index >= 0 && index < _decoDisplayList.size()) return _decoDisplayList.at(index);
    DecorativeDisplay* deco = DecorativeDisplay::create();
    _decoDisplayList.pushBack(deco);
    return deco;
}

void DisplayManager::refreshIfCurrent(int index) {
    if (index == _displayIndex) {
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::addDisplay(DisplayData* displayData, int index) {
    if (!displayData) return;
    DecorativeDisplay* deco = entryForAdd(index);
    ArmatureDisplayFactory::addDisplay(_bone, deco, displayData);
    refreshIfCurrent(index);
}

void DisplayManager::addDisplay(cairn::Node* display, int index) {
    if (!display) return;
    // The bone holds and colours its display: the bone itself, or a node
    // that holds the bone, would be held and coloured by itself.
    if (_bone && _bone->hasInAncestry(display)) {
        cairn::log("Bone::addDisplay: refused, the display is the bone or one of its ancestors");
        return;
    }
    if (_bone && display == _bone->getArmature()) {
        cairn::log("Bone::addDisplay: refused, the display is the bone's armature");
        return;
    }
    // Held through the moves below: a particle system may be in a scene
    // that holds its only reference.
    display->retain();
    DecorativeDisplay* deco = entryForAdd(index);
    DisplayData* displayData = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(_bone);
        auto* spriteData = SpriteDisplayData::create();
        displayData = spriteData;
        ArmatureDisplayFactory::initSpriteDisplay(_bone, deco, skin->getDisplayName(), skin);
        // The new skin takes the place (skin data) of the entry it replaces,
        // or of the nearest earlier sprite entry.
        SpriteDisplayData* source = dynamic_cast<SpriteDisplayData*>(deco->getDisplayData());
        for (ssize_t i = _decoDisplayList.size() - 2; !source && i >= 0; --i)
            source = dynamic_cast<SpriteDisplayData*>(_decoDisplayList.at(i)->getDisplayData());
        if (source) {
            skin->setSkinData(source->skinData);
            spriteData->copy(source);
            spriteData->displayName.clear();
        } else {
            skin->setSkinData(BaseData());
        }
    } else if (auto* particles = dynamic_cast<cairn::ParticleSystemQuad*>(display)) {
        displayData = ParticleDisplayData::create();
        display->removeFromParentAndCleanup(true);
        // Stepped by the bone, drawn by the armature; the parent link only
        // gives it the armature's space.
        if (_bone && _bone->getArmature()) particles->setParent(_bone->getArmature());
    } else if (auto* armature = dynamic_cast<Armature*>(display)) {
        auto* armatureData = ArmatureDisplayData::create();
        armatureData->displayName = armature->getName();
        displayData = armatureData;
    } else {
        displayData = DisplayData::create();
    }
    deco->setDisplay(display);
    deco->setDisplayData(displayData);
    // Once the bone displays it: a parent bone is one that does.
    if (auto* armature = dynamic_cast<Armature*>(display)) armature->setParentBone(_bone);
    display->release();
    refreshIfCurrent(index);
}

void DisplayManager::removeDisplay(int index) {
    if (index < 0 || index >= _decoDisplayList.size()) return;
    if (index == _displayIndex) {
        setCurrentDecorativeDisplay(nullptr);
        _displayIndex = -1;
    }
    if (auto* armature = dynamic_cast<Armature*>(_decoDisplayList.at(index)->getDisplay()))
        if (armature->getParentBone() == _bone) armature->setParentBone(nullptr);
    _decoDisplayList.erase(index);
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
    if (index < 0 || index >= _decoDisplayList.size()) return nullptr;
    return _decoDisplayList.at(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    _forceChangeDisplay = force;
    if (index == _displayIndex) return;
    if (index >= _decoDisplayList.size()) return;
    _displayIndex = index;
    if (index < 0) {
        if (_displayRenderNode) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
    for (ssize_t i = 0; i < _decoDisplayList.size(); ++i) {
        DisplayData* data = _decoDisplayList.at(i)->getDisplayData();
        if (data && data->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay) {
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    _currentDecoDisplay = decoDisplay;
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(true);

    if (_displayRenderNode) {
        if (dynamic_cast<Armature*>(_displayRenderNode) && _bone) _bone->setChildArmature(nullptr);
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }

    _displayRenderNode = _currentDecoDisplay ? _currentDecoDisplay->getDisplay() : nullptr;
    if (!_displayRenderNode) {
        _displayType = DISPLAY_NONE;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode)) {
        if (_bone) _bone->setChildArmature(armature);
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<cairn::ParticleSystemQuad*>(_displayRenderNode)) {
        particles->resetSystem();
    }
    if (_bone) {
        _displayRenderNode->setColor(_bone->getDisplayedColor());
        _displayRenderNode->setOpacity(_bone->getDisplayedOpacity());
    }
    _displayRenderNode->retain();
    _displayRenderNode->setVisible(_visible);
    DisplayData* data = _currentDecoDisplay->getDisplayData();
    _displayType = data ? static_cast<DisplayType>(data->displayType) : DISPLAY_NONE;
    // Scripts can pair any node with any record: the kind drawn and stepped
    // is the node's own, so the armature's per-frame casts stay sound.
    const bool matches =
        (_displayType == DISPLAY_SPRITE && dynamic_cast<Skin*>(_displayRenderNode)) ||
        (_displayType == DISPLAY_ARMATURE && dynamic_cast<Armature*>(_displayRenderNode)) ||
        (_displayType == DISPLAY_PARTICLE && dynamic_cast<cairn::ParticleSystemQuad*>(_displayRenderNode));
    if (!matches) _displayType = DISPLAY_NONE;
}

void DisplayManager::setVisible(bool visible) {
    if (!_displayRenderNode) return;
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

cairn::Size DisplayManager::getContentSize() const {
    return _displayRenderNode ? _displayRenderNode->getContentSize() : cairn::Size::ZERO;
}

cairn::Rect DisplayManager::getBoundingBox() const {
    return _displayRenderNode ? _displayRenderNode->getBoundingBox() : cairn::Rect(0, 0, 0, 0);
}

cairn::Vec2 DisplayManager::getAnchorPoint() const {
    return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : cairn::Vec2(0, 0);
}

cairn::Vec2 DisplayManager::getAnchorPointInPoints() const {
    return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : cairn::Vec2(0, 0);
}

bool DisplayManager::containPoint(const cairn::Vec2& point) {
    if (!_visible || _displayIndex < 0 || !_currentDecoDisplay) return false;
    DisplayData* data = _currentDecoDisplay->getDisplayData();
    if (!data || data->displayType != DISPLAY_SPRITE) return false;
    cairn::Node* display = _currentDecoDisplay->getDisplay();
    if (!display) return false;
    cairn::Node* hit = display->getChildByTag(0);
    auto* sprite = dynamic_cast<cairn::Sprite*>(hit ? hit : display);
    if (!sprite) return false;
    cairn::Vec2 out;
    return spriteContainsPoint(sprite, point, out);
}

bool DisplayManager::containPoint(float x, float y) { return containPoint(cairn::Vec2(x, y)); }

}  // namespace studio
