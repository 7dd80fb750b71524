// Label drawing, colours and the letter sprites.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "base/MathBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/DrawNode.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/Label.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(LabelLetter, "shows through its label's quad, which follows it wherever a script moves it");

// ------------------------------------------------------------ LabelLetter

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    if (!letter->initWithTexture(texture, rect, rotated)) {
        // Drops the reference the new object starts with; it has not been autoreleased yet.
        letter->release();
        return nullptr;
    }
    // The letter shows through its page quad, never by drawing itself.
    letter->Node::setVisible(false);
    letter->autorelease();
    return letter;
}

// Makes a letter without texture or atlas, which getLetter uses for glyphs with no area. Having no
// atlas, it never writes a quad.
LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    if (!letter->init()) {
        letter->release();
        return nullptr;
    }
    // The Node version is called by name because LabelLetter's own setVisible leaves the node's
    // flag alone and changes the quad's alpha instead.
    letter->Node::setVisible(false);
    letter->autorelease();
    return letter;
}

// Bakes the letter's transform into its quad, since the label draws a whole page with one matrix
// and cannot apply one per letter. The drawing paths call this before they use the page's quads,
// so a letter moved by a script shows in its new place.
void LabelLetter::updateTransform() {
    if (isDirty()) {
        const Mat4& toParent = getNodeToParentTransform();
        const float* m = toParent.m;
        const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
        auto corner = [&](float x, float y) {
            // The matrix is column-major: m[0] and m[1] map x, m[4] and m[5] map y, m[12] and
            // m[13] translate. Unrotated and unscaled with a translation of (5, 7), a 10 by 20
            // rect at offset 0 gets its corners at (5, 7) and (15, 27).
            return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], positionZ());
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tr.vertices = corner(x2, y2);
        _quad.tl.vertices = corner(x1, y2);
        // A letter whose character lost its quad has a null atlas and index -1, and an index past
        // the page's total belongs to no quad in use; neither may write.
        if (textureAtlas() && atlasIndex() >= 0 && atlasIndex() < textureAtlas()->getTotalQuads())
            textureAtlas()->updateQuad(&_quad, atlasIndex());
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    // Without an atlas there is no quad to colour, so getLetter attaches the atlas before it
    // passes the colour on.
    if (!textureAtlas()) return;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b,
                   _letterVisible ? _displayedOpacity : static_cast<uint8_t>(0));
    // Premultiplied by the alpha the quad gets: a hidden letter on a
    // premultiplied page must add nothing.
    if (_opacityModifyRGB) {
        color4.r = saturatingCast<uint8_t>(color4.r * color4.a / 255.0f);
        color4.g = saturatingCast<uint8_t>(color4.g * color4.a / 255.0f);
        color4.b = saturatingCast<uint8_t>(color4.b * color4.a / 255.0f);
    }
    _quad.bl.colors = color4;
    _quad.br.colors = color4;
    _quad.tl.colors = color4;
    _quad.tr.colors = color4;
    if (textureAtlas() && atlasIndex() >= 0 && atlasIndex() < textureAtlas()->getTotalQuads())
        textureAtlas()->updateQuad(&_quad, atlasIndex());
}

void LabelLetter::setVisible(bool visible) {
    // Kept apart from the node's visible flag, which stays false. Hiding sets the quad's alpha to
    // 0 and leaves the quad in its page, so the indices of the other letters do not shift.
    _letterVisible = visible;
    updateColor();
}

// Empty because the label's page draw already includes this letter's quad.
void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// ------------------------------------------------------- colour, blending

void Label::updateColor() {
    if (_batchNodes.empty()) return;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Premultiplies once for the whole label: red 200 at displayed opacity 128 is stored as
        // 100.
        color4.r = saturatingCast<uint8_t>(color4.r * _displayedOpacity / 255.0f);
        color4.g = saturatingCast<uint8_t>(color4.g * _displayedOpacity / 255.0f);
        color4.b = saturatingCast<uint8_t>(color4.b * _displayedOpacity / 255.0f);
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* textureAtlas = batchNode->getTextureAtlas();
        if (!textureAtlas) continue;
        V3F_C4B_T2F_Quad* quads = textureAtlas->getQuads();
        const int64_t count = textureAtlas->getTotalQuads();
        // Every counted quad takes the label's colour, including those that a letter sprite had
        // coloured itself.
        for (int64_t index = 0; index < count; ++index) {
            quads[index].bl.colors = color4;
            quads[index].br.colors = color4;
            quads[index].tl.colors = color4;
            quads[index].tr.colors = color4;
        }
        // The colours were written straight into the array, so the atlas has to be told that its
        // quads changed.
        if (count > 0) textureAtlas->setDirty(true);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    // The flag decides which colour values are stored in the vertices, so they are written again.
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // Runs first because everything below passes on the _displayedColor it works out.
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    }
    // The underline is drawn in the label's colour.
    if (_underlineNode) markContentDirty();
    // Letters come last, so each can put its own colour and visibility back into its quad.
    for (auto& item : _letters) item.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& item : _letters) item.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    // Glyph quads take _blendFunc when they are drawn; the text sprite and its shadow draw
    // themselves and need their own copy.
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // visitTree visits the text and shadow sprites apart from the child list, so the mask is
    // passed to them by hand.
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
}

void Label::setGrey() {
    for (Node* child : _children) child->setGrey();
}

void Label::setDark() {
    for (Node* child : _children) child->setDark();
}

void Label::restoreGrey() {
    for (Node* child : _children) child->restoreGrey();
}

void Label::restoreDark() {
    for (Node* child : _children) child->restoreDark();
}

// ---------------------------------------------------------------- children

void Label::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Forget the child before it can be destroyed.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        // The map is keyed by letter index, so a sprite is found by searching the values. Each
        // letter is stored under one index, so the search can stop at the first match.
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    if (child == _underlineNode) _underlineNode = nullptr;
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
    // The underline node went with the children; keeping its pointer
    // would let the next update draw into a freed node.
    _underlineNode = nullptr;
}

// ----------------------------------------------------------------- letters

void Label::updateLetterSpriteScale(Sprite* sprite) { sprite->setScale(letterSpriteScale()); }

// Creates the sprite for a character on first request and returns the same one afterwards. The
// result is null for system fonts, for an index out of range, and for a character that has no
// quad, such as a cut one.
Sprite* Label::getLetter(int letterIndex) {
    if (_systemFontDirty || _currentLabelType == LabelType::SYSTEM_FONT) return nullptr;
    // The layout must be current before the index is checked: the length, the letter infos and the
    // page quads all come from it.
    if (_contentDirty) updateContent();
    if (_textSprite || !_fontAtlas || letterIndex < 0 || letterIndex >= _lengthOfString ||
        static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        return nullptr;
    const LetterInfo& letterInfo = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!letterInfo.valid || letterInfo.atlasIndex < 0) return nullptr;

    auto existing = _letters.find(letterIndex);
    // Two sprites for one index would both write the same quad, so an existing one is reused.
    if (existing != _letters.end()) return existing->second;

    auto defIt = _fontAtlas->_letterDefinitions.find(letterInfo.utf32Char);
    if (defIt == _fontAtlas->_letterDefinitions.end()) return nullptr;
    const FontLetterDefinition& letterDef = defIt->second;
    const int textureID = letterDef.textureID;
    // The page index selects a batch node, and a glyph may name a page that has none.
    if (textureID < 0 || textureID >= static_cast<int>(_batchNodes.size())) return nullptr;

    LabelLetter* letter = nullptr;
    if (letterDef.width <= 0.f || letterDef.height <= 0.f) {
        letter = LabelLetter::create();
    } else {
        const Rect uvRect(letterDef.U, letterDef.V, letterDef.width, letterDef.height);
        // Refreshes _bmfontScale, which the position below depends on.
        updateBMFontScale();
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(textureID), uvRect);
        if (!letter) return nullptr;
        // Atlas and index are set before the colour further down, because LabelLetter::updateColor
        // skips a letter that has no atlas.
        letter->setTextureAtlas(_batchNodes.at(textureID)->getTextureAtlas());
        letter->setAtlasIndex(letterInfo.atlasIndex);
        const size_t line = static_cast<size_t>(letterInfo.lineIndex);
        const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.f;
        // The layout stores a glyph's left and top edges, while the sprite is placed by its
        // centre. With positionX 10, width 8, scale 2 and line offset 3, x is 10 + 8 + 3 = 21.
        // With _letterOffsetY 5, positionY 40 and height 12, y is 5 + (40 - 12) = 33.
        const float px = letterInfo.positionX + _bmfontScale * uvRect.size.width * 0.5f + offsetX;
        const float py = _letterOffsetY + (letterInfo.positionY - _bmfontScale * uvRect.size.height * 0.5f);
        letter->setPosition(px, py);
        // The letter writes its colour into the page quad: it starts with
        // the label's, not white.
        letter->updateDisplayedColor(_displayedColor);
        letter->setOpacity(_realOpacity);
        updateLetterSpriteScale(letter);
    }
    if (!letter) return nullptr;
    // The child list holds the letter alive; _letters only finds it by index. Whatever removes a
    // letter must therefore drop its map entry too.
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// Fits the existing letter sprites to a new layout: those past the end of the text are removed,
// those whose character has no quad are detached, and the rest get their new page, rect, index and
// position. It creates no letters.
void Label::updateLetters() {
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int letterIndex = it->first;
        Sprite* letterSprite = it->second;
        if (letterIndex >= _lengthOfString || static_cast<size_t>(letterIndex) >= _lettersInfo.size()) {
            // Node's version is called on purpose. Label::removeChild would erase the map entry
            // itself and leave this loop with an invalid iterator.
            Node::removeChild(letterSprite, true);
            it = _letters.erase(it);
            continue;
        }
        // Advanced before the checks below, so that a continue does not visit the same entry
        // again.
        ++it;
        const LetterInfo& letterInfo = _lettersInfo[static_cast<size_t>(letterIndex)];
        auto defIt = _fontAtlas->_letterDefinitions.find(letterInfo.utf32Char);
        const bool usable = letterInfo.valid && letterInfo.atlasIndex >= 0 &&
                            defIt != _fontAtlas->_letterDefinitions.end() && defIt->second.textureID >= 0 &&
                            defIt->second.textureID < static_cast<int>(_batchNodes.size());
        if (!usable) {
            // The character at this index has no quad now (a space, a cut
            // or clamped letter): the letter must not write one.
            letterSprite->setTextureAtlas(nullptr);
            // An index of -1 fails the range check in LabelLetter, so neither a move nor a colour
            // change can write a quad that now belongs to another character.
            letterSprite->setAtlasIndex(-1);
            continue;
        }
        const FontLetterDefinition& letterDef = defIt->second;
        const int textureID = letterDef.textureID;
        TextureAtlas* pageAtlas = _batchNodes.at(textureID)->getTextureAtlas();
        letterSprite->setTextureAtlas(pageAtlas);
        letterSprite->setTexture(_fontAtlas->getTexture(textureID));
        if (letterDef.width <= 0.f || letterDef.height <= 0.f) {
            // A glyph without area has nothing to show, so the letter is detached, but it still
            // gets a position below.
            letterSprite->setTextureAtlas(nullptr);
        } else {
            const Rect uvRect(letterDef.U, letterDef.V, letterDef.width, letterDef.height);
            letterSprite->setTextureRect(uvRect, false, uvRect.size);
            letterSprite->setTextureAtlas(pageAtlas);
            letterSprite->setAtlasIndex(letterInfo.atlasIndex);
        }
        const size_t line = static_cast<size_t>(letterInfo.lineIndex);
        const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.f;
        // The same place getLetter gave it, so a scaled bitmap font's
        // letter does not jump on the next layout.
        const float px = letterInfo.positionX + letterDef.width * _bmfontScale / 2 + offsetX;
        const float py = _letterOffsetY + letterInfo.positionY - letterDef.height * _bmfontScale / 2;
        letterSprite->setPosition(px, py);
        updateLetterSpriteScale(letterSprite);
    }
}

// ----------------------------------------------------------------- drawing

void Label::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    // An empty label is still visited when it has children, since they may have something to draw.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    // The layout runs before the flags and the transform are worked out, so whatever it changes on
    // the node counts in this visit.
    if (_systemFontDirty || _contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
        // Moves the label by the shadow offset just long enough to build the shadow's matrix. At
        // (100, 50) with offset (2, -2) the matrix is built for (102, 48) and the position is then
        // put back. As the offset is added to the position, it is measured in the parent's space
        // and does not turn with the label.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        // The node-to-parent matrix is cached; without these flags the old one would come back
        // without the offset.
        _transformDirty = _inverseDirty = true;
        _shadowTransform = parentTransform * getNodeToParentTransform();
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        // Raised again so that the matrix just cached with the offset is not used for the label
        // itself.
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // A label the camera does not see goes on if it has children or a text sprite, as those are
    // visited on their own terms. drawSelf repeats the camera check for the glyph quads.
    if (_children.empty() && !_textSprite && !visibleByCamera) return;

    // All early returns lie above this line, so the push is matched by the pop at the end.
    SceneHost::modelViewStack().push(_modelViewTransform);

    auto drawSelf = [&]() {
        if (_textSprite) {
            if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
            _textSprite->visit(renderer, _modelViewTransform, flags);
        } else if (visibleByCamera && !_utf8Text.empty()) {
            drawInView(renderer, _modelViewTransform, flags);
        }
    };

    // Children with a negative local z-order go under the text and the others over it: with orders
    // -1, 0 and 3, one child is visited, then the text is drawn, then the other two follow. The
    // second loop continues from the same index, which relies on the sorting just before.
    if (!_children.empty()) {
        sortAllChildren();
        ssize_t i = 0;
        const ssize_t count = _children.size();
        for (; i < count; ++i) {
            Node* node = _children.at(i);
            if (node && node->getLocalZOrder() < 0)
                node->visit(renderer, _modelViewTransform, flags);
            else
                break;
        }
        drawSelf();
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else {
        drawSelf();
    }

    SceneHost::modelViewStack().pop();
}

// visitTree goes on into the text and shadow sprites, so what their visits read is listed with the
// label's own data.
void Label::listVisitReads(std::vector<ReadSpan>* spans) const {
    addReadSpan(spans, this, sizeof(*this));
    if (_textSprite) _textSprite->listVisitReads(spans);
    if (_shadowNode) _shadowNode->listVisitReads(spans);
}

// Its visit lays out the text first.
bool Label::visitChangesNothing() const { return Node::visitChangesNothing() && !_systemFontDirty && !_contentDirty; }

// The laid-out content, and beside it the shadow its draw adds, as far as
// the blur spreads it.
bool Label::ownDrawnRect(CullView::Local* rect) const {
    float minX = 0, minY = 0, maxX = _contentSize.width, maxY = _contentSize.height;
    // Content of 100 by 20 with offset (4, -3) and blur 2 gives x from -2 to 106 and y from -5 to
    // 22. The absolute value keeps a negative radius from shrinking the rect.
    if (_shadowEnabled) {
        const float dx = _shadowOffset.width, dy = _shadowOffset.height, blur = std::fabs(_shadowBlurRadius);
        minX = std::min(minX, minX + dx) - blur, maxX = std::max(maxX, maxX + dx) + blur;
        minY = std::min(minY, minY + dy) - blur, maxY = std::max(maxY, maxY + dy) + blur;
    }
    *rect = CullView::Local{minX, minY, maxX, maxY, 0};
    return true;
}

// Picks the cheapest way that fits. Bitmap and character-map labels without a shadow queue their
// quads as they are, plain one-page text goes through drawBatchedText, and the rest queue a
// callback to onDraw, which can set uniforms and draw several passes.
void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (_batchNodes.empty() || _lengthOfString < 1) return;

    _insideBounds = !(flags & FLAGS_OUTSIDE_VIEW);
    if (!_insideBounds) return;
    if (!getGLProgramState()) return;

    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        // Moved letters must write their quads before the command below takes over the array.
        for (auto& item : _letters) item.second->updateTransform();
        TextureAtlas* textureAtlas = _batchNodes.at(0)->getTextureAtlas();
        if (!textureAtlas || textureAtlas->getTotalQuads() == 0) return;
        _quadCommand.init(_globalZOrder, textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                          textureAtlas->getQuads(), static_cast<ssize_t>(textureAtlas->getTotalQuads()), transform,
                          flags);
        renderer->addCommand(&_quadCommand);
    } else if (!drawBatchedText(renderer, transform, flags)) {
        _customCommand.init(_globalZOrder, transform, flags);
        const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
        // The callback runs after this method has returned, so the transform is captured by value.
        // The label is captured by pointer and has to be alive when the renderer runs the command.
        _customCommand.func = [this, transform, transformUpdated]() { onDraw(transform, transformUpdated); };
        renderer->addCommand(&_customCommand);
    }
}

// Returns a material shared by labels of equal text colour, or null when one quad command is not
// enough. Effects and shadows need more uniforms or passes, a second page needs a second texture,
// and a negative uniform location means the program has no such uniform.
GLProgramState* Label::batchedTextState() {
    if (_currentLabelType != LabelType::TTF || _currLabelEffect != LabelEffect::NORMAL || _shadowEnabled ||
        _useDistanceField || !_useA8Shader || _batchNodes.size() != 1 || _uniformTextColor < 0)
        return nullptr;
    // Only the program matters to the label's own draw routine, so a label
    // on the plain text program draws the same through any state of it.
    static const std::string kProgramName = GLProgram::SHADER_NAME_LABEL_NORMAL;
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(kProgramName) : nullptr;
    // A label that was given another program keeps it and is drawn through onDraw.
    if (!program || getGLProgram() != program) return nullptr;
    GLProgramStateCache* states = GLProgramStateCache::getInstance();
    return states ? states->getGLProgramStateWithVec4(program, _uniformTextColor,
                                                      Vec4(_textColorF.r, _textColorF.g, _textColorF.b, _textColorF.a))
                  : nullptr;
}

// Labels of one font page, colour and blend share a material, so the
// renderer draws a run of them in one call instead of one call each. The
// program transforms by its model-view matrix, which the renderer sets to
// the first command's: the quads are therefore handed over in world space
// with an identity model-view.
bool Label::drawBatchedText(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // A second draw in one frame (another camera, a render texture) would
    // overwrite the quads the first one queued before they are flushed.
    const unsigned int frame = director() ? SceneHost::get()->getTotalFrames() : 0;
    // Returning false makes draw fall back to the custom command, which leaves the queued quads
    // alone.
    if (_worldQuadsQueued && _worldQuadsFrame == frame) return false;
    GLProgramState* state = batchedTextState();
    if (!state) return false;
    TextureAtlas* textureAtlas = _batchNodes.at(0)->getTextureAtlas();
    if (!textureAtlas) return false;

    for (auto& item : _letters) item.second->updateTransform();
    const auto count = static_cast<size_t>(textureAtlas->getTotalQuads());
    // True means handled: with no quads there is nothing to queue, and a fallback would gain
    // nothing.
    if (count == 0) return true;
    // A member and not a local array, because the queued command points into it until the renderer
    // draws. It is resized before data() is taken, as growing may move the storage.
    _worldQuads.resize(count);
    const V3F_C4B_T2F_Quad* local = textureAtlas->getQuads();
    const float* m = transform.m;
    auto place = [m](const V3F_C4B_T2F& in, V3F_C4B_T2F& out) {
        const float x = in.vertices.x, y = in.vertices.y, z = in.vertices.z;
        // With scale 2 and translation (100, 50), the vertex (5, 7) lands on (110, 64).
        out.vertices.x = x * m[0] + y * m[4] + z * m[8] + m[12];
        out.vertices.y = x * m[1] + y * m[5] + z * m[9] + m[13];
        out.vertices.z = x * m[2] + y * m[6] + z * m[10] + m[14];
        out.colors = in.colors;
        out.texCoords = in.texCoords;
    };
    for (size_t i = 0; i < count; ++i) {
        place(local[i].bl, _worldQuads[i].bl);
        place(local[i].br, _worldQuads[i].br);
        place(local[i].tl, _worldQuads[i].tl);
        place(local[i].tr, _worldQuads[i].tr);
    }
    _quadCommand.init(_globalZOrder, textureAtlas->getTexture(), state, _blendFunc, _worldQuads.data(),
                      static_cast<ssize_t>(count), Mat4::IDENTITY, flags);
    renderer->addCommand(&_quadCommand);
    // The frame is kept together with the flag because a frame number alone cannot tell "never
    // queued" from "queued in frame 0".
    _worldQuadsFrame = frame;
    _worldQuadsQueued = true;
    return true;
}

void Label::drawAllPages() {
    for (SpriteBatchNode* batchNode : _batchNodes)
        if (batchNode->getTextureAtlas()) batchNode->getTextureAtlas()->drawQuads();
}

// Runs when the renderer reaches the queued command. The order matters: program and blending
// first, then the shadow, then the text over it.
void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgramState* state = getGLProgramState();
    GLProgram* glprogram = state ? state->getGLProgram() : nullptr;
    if (!glprogram) return;
    // Uniforms are set on the program in use, so it is bound before anything below sets one.
    glprogram->use();
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);

    // Bold text goes through the shadow pass too, but in the text colour, so the shifted copy adds
    // to the strokes.
    if (_shadowEnabled) onDrawShadow(glprogram, _boldEnabled ? _textColorF : _shadowColor4F);

    // Set after the shadow pass, which leaves the shadow's matrix in the program.
    glprogram->setUniformsForBuiltins(transform);
    for (auto& item : _letters) item.second->updateTransform();

    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
            case LabelEffect::OUTLINE:
                // The outline first, then the fill over it.
                glprogram->setUniformLocationWith1i(_uniformEffectType, 1);
                glprogram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                    _effectColorF.b, _effectColorF.a);
                drawAllPages();
                // Switches from the outline to the fill, which the drawAllPages after the switch
                // draws. An outlined label therefore draws its pages twice here, the other effects
                // once.
                glprogram->setUniformLocationWith1i(_uniformEffectType, 0);
                glprogram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                    _textColorF.a);
                break;
            case LabelEffect::GLOW:
                glprogram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                    _effectColorF.b, _effectColorF.a);
                glprogram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                    _textColorF.a);
                break;
            case LabelEffect::NORMAL:
                glprogram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                    _textColorF.a);
                break;
            default:
                break;
        }
    }
    // Bitmap and character-map labels come here without text uniforms, as their colour is already
    // in the vertices.
    drawAllPages();
}

void Label::onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor) {
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            glProgram->setUniformLocationWith1i(_uniformEffectType, 2);
            glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
        } else {
            // Replaces the text colour for this pass only; onDraw sets the real one again before
            // it draws the text.
            glProgram->setUniformLocationWith4f(_uniformTextColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
            // The glow has a colour of its own, which must become the shadow's too, or the shadow
            // would keep the glow's tint.
            if (_currLabelEffect == LabelEffect::GLOW)
                glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                    shadowColor.a);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        for (auto& item : _letters) item.second->updateTransform();
        drawAllPages();
    } else {
        const Color3B oldColor = _realColor;
        const uint8_t oldOpacity = _displayedOpacity;
        // Without a colour uniform the shadow is made by recolouring the label itself for one
        // draw. The label's opacity scales the shadow's: alpha 0.5 at opacity 200 gives 100. It is
        // set before setColor, so that any recolouring done there already uses it.
        _displayedOpacity = saturatingCast<uint8_t>(shadowColor.a * (oldOpacity / 255.0f) * 255);
        setColor(Color3B(shadowColor));
        glProgram->setUniformsForBuiltins(_shadowTransform);
        for (auto& item : _letters) item.second->updateTransform();
        // Has to happen before the old values return, because the pages are drawn with whatever
        // colours their vertices hold at this moment.
        drawAllPages();
        // Opacity goes back before the colour, so that setColor works from the label's own opacity
        // and the text pass that follows does not inherit the shadow's.
        _displayedOpacity = oldOpacity;
        setColor(oldColor);
    }
}

}  // namespace cairn
