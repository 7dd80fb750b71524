#pragma once
// A scene node showing one skeleton: loads skeleton data and atlas, advances
// the skeleton's clock, and draws every slot's region or mesh through the
// shared batches, plain or two-colour tinted, with clipping and optional
// debug outlines.
#include <memory>
#include <string>
#include <vector>

#include "core/Protocols.h"
#include "editor-support/spine/AttachmentVertices.h"
#include "scene2d/Node.h"
#include "spine-runtime/Spine.h"

namespace spine {

class SkeletonRenderer : public cairn::Node, public cairn::BlendProtocol {
public:
    static SkeletonRenderer* create();
    // Null (with a log line) when the atlas, a page or the skeleton fails.
    static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                            float scale = 1);

    SkeletonRenderer();
    // Runs initWithJsonFile; a file that fails leaves a node without skeleton.
    SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonRenderer() override;

    // Each answers false with a log line when something fails to load; the
    // node then stays without a skeleton and draws nothing.
    bool initWithData(spSkeletonData* skeletonData, bool ownsSkeletonData = false);
    bool initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    bool initWithJsonFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale = 1);
    bool initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    bool initWithBinaryFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale = 1);

    void update(float deltaTime) override;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;
    virtual void drawDebug(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags);
    cairn::Rect getBoundingBox() const override;
    void onEnter() override;
    void onExit() override;

    spSkeleton* getSkeleton() const { return _skeleton; }
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    bool getDebugSlotsEnabled() const { return _debugSlots; }
    void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    bool getDebugBonesEnabled() const { return _debugBones; }
    void setDebugMeshesEnabled(bool enabled) { _debugMeshes = enabled; }
    bool getDebugMeshesEnabled() const { return _debugMeshes; }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    spBone* findBone(const std::string& boneName) const;
    spSlot* findSlot(const std::string& slotName) const;
    bool setSkin(const std::string& skinName);
    bool setSkin(const char* skinName);
    spAttachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;

    void setTwoColorTint(bool enabled);
    bool isTwoColorTint() const;

    void setBlendFunc(const cairn::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const cairn::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setOpacityModifyRGB(bool value) override { _premultipliedAlpha = value; }
    bool isOpacityModifyRGB() const override { return _premultipliedAlpha; }

    virtual AttachmentVertices* getAttachmentVertices(spRegionAttachment* attachment) const;
    virtual AttachmentVertices* getAttachmentVertices(spMeshAttachment* attachment) const;

    // The atlas image of cached skeleton data: the path with its last five
    // characters replaced by ".png"; its texture leaves the cache with the
    // node.
    void setPngFilePath(const std::string& path);
    const std::string& getPngFilePath() const { return _pngFilePath; }

    // Keeps the holder of shared skeleton data alive until the node has let
    // go of the data (after the derived classes' destructors too).
    void keepAlive(std::shared_ptr<void> owner) { _dataOwner = std::move(owner); }

    // Sets the node up over its skeleton again: a fresh clipper (and, in
    // the animation node, a fresh animation state) replaces the previous one.
    virtual void initialize();

protected:
    bool setUpFromData(spSkeletonData* data);
    // Sized for the largest attachment of the skeleton data.
    void sizeWorldVertices();

    bool _ownsSkeletonData = false;
    spAtlas* _atlas = nullptr;
    spAttachmentLoader* _attachmentLoader = nullptr;
    cairn::BlendFunc _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    std::vector<float> _worldVertices;
    bool _premultipliedAlpha = true;
    spSkeleton* _skeleton = nullptr;
    float _timeScale = 1;
    bool _debugSlots = false;
    bool _debugBones = false;
    bool _debugMeshes = false;
    spSkeletonClipping* _clipper = nullptr;
    std::string _pngFilePath;
    std::shared_ptr<void> _dataOwner;

private:
    bool initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale, bool binary);
    bool initWithFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale, bool binary);
};

}  // namespace spine
