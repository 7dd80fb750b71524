#include "editor-support/studio/armature/DisplayFactory.h"

#include "base/AffineTransform.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "particles/ParticleSystemQuad.h"

namespace studio {

void ArmatureDisplayFactory::addDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData) {
    if (!decoDisplay || !displayData) return;
    switch (displayData->displayType) {
        case DISPLAY_SPRITE:
            addSpriteDisplay(bone, decoDisplay, displayData);
            break;
        case DISPLAY_ARMATURE:
            addArmatureDisplay(bone, decoDisplay, displayData);
            break;
        case DISPLAY_PARTICLE:
            addParticleDisplay(bone, decoDisplay, displayData);
            break;
        default:
            break;
    }
}

void ArmatureDisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    if (!decoDisplay || !decoDisplay->getDisplayData()) return;
    switch (decoDisplay->getDisplayData()->displayType) {
        case DISPLAY_SPRITE:
            createSpriteDisplay(bone, decoDisplay);
            break;
        case DISPLAY_ARMATURE:
            createArmatureDisplay(bone, decoDisplay);
            break;
        case DISPLAY_PARTICLE:
            createParticleDisplay(bone, decoDisplay);
            break;
        default:
            break;
    }
}

void ArmatureDisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty) {
    cairn::Node* display = bone->getDisplayRenderNode();
    if (!display) return;
    switch (bone->getDisplayRenderNodeType()) {
        case DISPLAY_SPRITE:
            if (dirty) static_cast<Skin*>(display)->updateArmatureTransform();
            break;
        case DISPLAY_PARTICLE:
            updateParticleDisplay(bone, display, dt);
            break;
        case DISPLAY_ARMATURE:
            updateArmatureDisplay(bone, display, dt);
            break;
        default:
            display->setAdditionalTransform(bone->getNodeToArmatureTransform());
            break;
    }

    DecorativeDisplay* deco = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = deco ? deco->getColliderDetector() : nullptr;
    if (dirty && detector && bone->getArmature()) {
        cairn::Mat4 t = display->getNodeToParentTransform();
        const cairn::Vec2 anchor = cairn::PointApplyTransform(display->getAnchorPointInPoints(), t);
        t.m[12] = anchor.x;
        t.m[13] = anchor.y;
        cairn::Mat4 world = cairn::TransformConcat(bone->getArmature()->getNodeToParentTransform(), t);
        detector->updateTransform(world);
    }
}

void ArmatureDisplayFactory::addSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData) {
    auto* data = SpriteDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createSpriteDisplay(bone, decoDisplay);
}

void ArmatureDisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    DisplayData* displayData = decoDisplay->getDisplayData();
    // Scripts can hand in a plain record of the sprite kind: no skin data.
    auto* spriteData = dynamic_cast<SpriteDisplayData*>(displayData);
    const std::string textureName = DisplayData::changeDisplayToTexture(displayData->displayName);
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    decoDisplay->setDisplay(skin);
    if (!skin) return;
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);
    if (Armature* armature = bone ? bone->getArmature() : nullptr) {
        ArmatureData* armatureData = armature->getArmatureData();
        if (armatureData && armatureData->dataVersion >= 0.3f)
            skin->setSkinData(spriteData ? spriteData->skinData : BaseData());
        else
            skin->setSkinData(*bone->getBoneData());
    }
}

void ArmatureDisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay,
                                               const std::string& displayName, Skin* skin) {
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName);
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(textureName);
    if (!textureData) return;
    skin->setAnchorPoint(cairn::Vec2(textureData->pivotX, textureData->pivotY));
    if (!textureData->contours.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contours);
        decoDisplay->setColliderDetector(detector);
    }
}

void ArmatureDisplayFactory::addArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData) {
    auto* data = ArmatureDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createArmatureDisplay(bone, decoDisplay);
}

void ArmatureDisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    // Null (logged) when the armature is not registered: the entry then
    // shows nothing.
    decoDisplay->setDisplay(Armature::create(decoDisplay->getDisplayData()->displayName, bone));
}

void ArmatureDisplayFactory::updateArmatureDisplay(Bone* /*bone*/, cairn::Node* display, float dt) {
    display->sortAllChildren();
    display->update(dt);
}

void ArmatureDisplayFactory::addParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData) {
    auto* data = ParticleDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createParticleDisplay(bone, decoDisplay);
}

void ArmatureDisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay) {
    cairn::ParticleSystemQuad* system = cairn::ParticleSystemQuad::create(decoDisplay->getDisplayData()->displayName);
    if (system) {
        system->removeFromParentAndCleanup(true);
        if (bone && bone->getArmature()) system->setParent(bone->getArmature());
    }
    decoDisplay->setDisplay(system);
}

void ArmatureDisplayFactory::updateParticleDisplay(Bone* bone, cairn::Node* display, float dt) {
    BaseData node;
    ArmatureTransformHelper::matrixToNode(bone->getNodeToArmatureTransform(), node);
    display->setPosition(node.x, node.y);
    display->setScaleX(node.scaleX);
    display->setScaleY(node.scaleY);
    display->update(dt);
}

}  // namespace studio
