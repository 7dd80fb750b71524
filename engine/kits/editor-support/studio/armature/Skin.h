#pragma once
// The sprite shown as a bone display: placed in its armature's space by the
// bone's transform and queued for drawing by the armature as one quad.
#include "base/Mat4.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "renderer/QuadCommand.h"
#include "scene2d/Sprite.h"
#include "base/WeakPtr.h"

namespace studio {

class Armature;
class Bone;

class Skin : public cairn::Sprite {
public:
    static Skin* create();
    static Skin* create(const std::string& pszFileName);
    static Skin* createWithSpriteFrameName(const std::string& pszSpriteFrameName);
    Skin() = default;

    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& filename) override;
    using Sprite::initWithFile;

    void updateArmatureTransform();
    void updateTransform() override;
    cairn::Mat4 getNodeToWorldTransform() const override;
    cairn::Mat4 getNodeToWorldTransformAR() const;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;

    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return _skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

protected:
    BaseData _skinData;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Bone> _bone;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Armature> _armature;
    cairn::Mat4 _skinTransform;
    std::string _displayName;
    cairn::QuadCommand _quadCommand;
};

}  // namespace studio
