/*
 * Draws quads from one texture atlas with a single quad command and keeps colour, opacity and
 * blending in step with the texture's alpha. initWithTexture makes the atlas first, since the
 * blend function, the opacity flag and the item counts are read from its texture. setColor stores
 * the colour as given and passes a possibly scaled one to Node; setOpacity and setOpacityModifyRGB
 * go back through it.
 */
#include "scene2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(AtlasNode, "draws the quads of its atlas, which its owner may set anywhere (getTextureAtlas)");

AtlasNode* AtlasNode::create(const std::string& filename, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (node && node->initWithTileFile(filename, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

AtlasNode::~AtlasNode() { CC_SAFE_RELEASE(_textureAtlas); }

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    return initWithTexture(SceneHost::get()->getTextureCache()->addImage(tile), tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    // Without a texture there is nothing to count items or blend from.
    if (!texture) {
        log("AtlasNode: no texture for the tiles");
        return false;
    }
    // calculateMaxItems divides by both sizes, so a zero must not get past here. No member has
    // changed yet when the call is refused.
    if (tileWidth <= 0 || tileHeight <= 0) {
        log("AtlasNode: tile size %d x %d refused", tileWidth, tileHeight);
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return false;
    CC_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;
    _textureAtlas->initWithTexture(texture, itemsToRender);

    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    return true;
}

// Counts whole tiles along each side: a texture 100 wide with tiles of 32 gives 100 / 32 = 3.125,
// stored as 3. setCountsInPixels only sets the flag read here, so it takes effect when the counts
// are next worked out.
void AtlasNode::calculateMaxItems() {
    Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    if (!texture) return;
    const Size s = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    _itemsPerRow = saturatingCast<int>(s.width / static_cast<float>(_itemWidth));
    _itemsPerColumn = saturatingCast<int>(s.height / static_cast<float>(_itemHeight));
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::updateOpacityModifyRGB() {
    Texture2D* texture = getTexture();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    // Retained before the release, so that passing the atlas already held does not destroy it in
    // between.
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = textureAtlas;
}

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B c = color;
    // A premultiplied texture needs the opacity in the colour too: a red of 200 at displayed
    // opacity 128 becomes 200 * 128 / 255 = 100. The unscaled colour stays in _colorUnmodified, so
    // repeated opacity changes do not darken it step by step.
    if (_isOpacityModifyRGB) {
        c.r = static_cast<uint8_t>(c.r * _displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * _displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * _displayedOpacity / 255);
    }
    Node::setColor(c);
}

const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setOpacity(uint8_t opacity) {
    // The base setter runs before setColor, whose scaling reads _displayedOpacity.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // Read before the flag changes, because getColor picks its source by the flag. Read after
    // clearing it, a colour set as 200 could come back as the scaled 100, and setColor would store
    // that as the original.
    const Color3B c = getColor();
    _isOpacityModifyRGB = value;
    setColor(c);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (!_textureAtlas) return;
    // Limited to the atlas's capacity so that the command does not reach past the quads: 50
    // requested from an atlas of 20 draws 20.
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), std::min<ssize_t>(_quadsToDraw, _textureAtlas->getCapacity()),
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

}  // namespace cairn
