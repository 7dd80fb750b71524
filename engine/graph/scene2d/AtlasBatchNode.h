#pragma once
// What the sprite batch and the particle batch share: a texture atlas the
// node owns, drawn with one batch command in the node's own matrix. How the
// children's quads are laid out in the atlas stays with each batch: one quad
// per sprite descendant in drawing order, or a run of quads per particle
// system in child order.
#include "base/Types.h"
#include "core/Protocols.h"
#include "renderer/BatchCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class Texture2D;
class TextureAtlas;

class AtlasBatchNode : public Node, public TextureProtocol {
public:
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas);

    // Null without an atlas (a batch made by the scripts' "new").
    Texture2D* getTexture() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Draws the atlas as a whole: the children are not visited one by one.
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    AtlasBatchNode() = default;
    ~AtlasBatchNode() override;

    // Replaces the atlas with a new one of `capacity` quads; false, keeping
    // the old one, when it cannot be made.
    bool initAtlas(Texture2D* texture, ssize_t capacity);
    // Runs before the batch is drawn; a batch whose quads follow a sorted
    // order sorts here.
    virtual void prepareVisit() {}
    void queueBatchCommand(Renderer* renderer, const Mat4& transform, uint32_t flags);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
};

}  // namespace cairn
