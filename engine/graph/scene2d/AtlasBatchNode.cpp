/*
 * Holds one reference to a texture atlas and draws that atlas through a single batch command.
 * visitTree updates the model-view transform, keeps it on the host's stack while draw runs and
 * does not descend to the children; queueBatchCommand fills the command member from the node's own
 * state and passes it to the renderer.
 */
#include "scene2d/AtlasBatchNode.h"

#include <new>

#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(AtlasBatchNode, "draws its atlas as a whole, with the quads of what it holds");

AtlasBatchNode::~AtlasBatchNode() { CC_SAFE_RELEASE(_textureAtlas); }

bool AtlasBatchNode::initAtlas(Texture2D* texture, ssize_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return false;
    // On failure only the new atlas is released; _textureAtlas is still untouched at this point.
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;
    return true;
}

void AtlasBatchNode::setTextureAtlas(TextureAtlas* atlas) {
    if (atlas == _textureAtlas) return;
    CC_SAFE_RETAIN(atlas);
    CC_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;
}

Texture2D* AtlasBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasBatchNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    // Comes before the camera test, so it also runs for a camera that does not draw this node.
    prepareVisit();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        SceneHost::modelViewStack().push(_modelViewTransform);
        draw(renderer, _modelViewTransform, flags);
        SceneHost::modelViewStack().pop();
    }
}

void AtlasBatchNode::queueBatchCommand(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

}  // namespace cairn
