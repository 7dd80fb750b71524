/*
 * Builds and updates sprites whose center area stretches while the borders keep their size. The
 * create functions share one allocation helper and differ in the init they call. Most inits load
 * the image through Sprite first and then pass the insets to applyTextureCapInsets(), which
 * prefers 9-patch data in the texture over the caller's rectangle. setCapInsets() stores the four
 * border widths, measured on the untrimmed image, and converts them to a center rectangle inside
 * the trimmed one. That order matters, because the conversion reads the size and texture rectangle
 * the load has set.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scene2d/SpriteBatchNode.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {
namespace ui {

namespace scale9sprite {

// Sprite frames take their geometry in pixels.
Rect rectInPixels(const Rect& r) {
    // With a scale factor of 2, the rectangle (10, 10, 20, 20) becomes (20, 20, 40, 40).
    const float f = Director::getInstance()->getContentScaleFactor();
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// Allocates a sprite and runs the given init on it. A failed init releases the sprite and gives
// null; on success the sprite is autoreleased, so a caller that keeps it must retain it.
template <typename Init>
Scale9Sprite* make(Init init) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

}  // namespace scale9sprite

// Sliced or not, its vertices stay inside its content rectangle.
Scale9Sprite::Scale9Sprite() { declareDrawnRect<Scale9Sprite>(DrawnRect::CONTENT); }

Scale9Sprite* Scale9Sprite::create() {
    return scale9sprite::make([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

// Here the rectangle selects part of the texture. In the overload with the arguments swapped it is
// the cap insets, so argument order alone tells the two apart.
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithFile(file, rect, Rect::ZERO); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithFile(Rect::ZERO, file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return scale9sprite::make([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    Scale9Sprite* sprite = createWithSpriteFrameName(name, Rect::ZERO);
    if (!sprite) log("Could not allocate Scale9Sprite()");
    return sprite;
}

bool Scale9Sprite::init() {
    const bool ok = Sprite::init();
    applyTextureCapInsets(_texture, Rect::ZERO);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    // Read before loading, because the center size is computed from _originalContentSize, which
    // the load can change. Going from 30 to 60 wide with borders of 10, the center stays at x 10
    // and width 10, and the right border grows to 40.
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithSpriteFrameName(name);
    applyTextureCapInsets(_texture, insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file);
    applyTextureCapInsets(_texture, insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file, rect);
    applyTextureCapInsets(_texture, insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // A zero rectangle stands for the whole image.
    const bool ok = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    applyTextureCapInsets(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    const bool ok = Sprite::initWithFile(file);
    applyTextureCapInsets(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    const bool ok = Sprite::initWithSpriteFrame(spriteFrame);
    applyTextureCapInsets(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    const bool ok = Sprite::initWithSpriteFrameName(name);
    applyTextureCapInsets(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    // No offset and an original size equal to the rectangle describe an untrimmed image.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

// Uses the given sprite as a source for its texture; the region comes from the arguments. rect,
// offset and originalSize are in points and are scaled to pixels for the frame.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets) {
    if (!sprite) {
        const bool ok = Sprite::initWithTexture(nullptr, rect, rotated);
        // There is no texture to ask for 9-patch data, so the insets go straight to
        // setCapInsets().
        if (!_isPatch9) setCapInsets(capInsets);
        return ok;
    }
    Texture2D* texture = sprite->getTexture();
    Rect frameRect = rect;
    // Must come before the original size is filled in, so that a zero rectangle with a zero size
    // ends up with both covering the whole texture.
    if (frameRect.equals(Rect::ZERO) && texture) frameRect = Rect(Vec2::ZERO, texture->getContentSize());
    Size original = originalSize;
    if (original.width == 0 && original.height == 0) original = frameRect.size;
    const float f = Director::getInstance()->getContentScaleFactor();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, scale9sprite::rectInPixels(frameRect), rotated,
                                                        offset * f, original * f);
    const bool ok = Sprite::initWithSpriteFrame(frame);
    applyTextureCapInsets(_texture, capInsets);
    return ok;
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // A temporary sprite carries the batch node's texture into init(); a null batch node gives it
    // no texture.
    Sprite* sprite = Sprite::createWithTexture(batchNode ? batchNode->getTexture() : nullptr);
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initFromBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// Swaps the image of an existing sprite. Unlike init(), it uses the rectangle as given, without
// widening a zero one to the whole texture, and returns false with nothing changed when there is
// no source sprite.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    if (!sprite) return false;
    const float f = Director::getInstance()->getContentScaleFactor();
    SpriteFrame* frame = SpriteFrame::createWithTexture(sprite->getTexture(), scale9sprite::rectInPixels(rect), rotated,
                                                        offset * f, originalSize * f);
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    Sprite::setSpriteFrame(spriteFrame);
    // Applied after the frame, since the insets are measured against the new frame's size.
    setCapInsets(capInsets);
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    // init() takes a non-const sprite but does no more with it than read its texture, so this
    // sprite stays unchanged.
    auto* self = const_cast<Scale9Sprite*>(this);
    return scale9sprite::make([&](Scale9Sprite* s) {
        return s->init(self, _rect, _rectRotated, Vec2::ZERO, _originalContentSize, capInsets);
    });
}

// Chooses between the insets stored in a 9-patch texture and the caller's. Must run after the
// image is loaded, as it reads _spriteFrame, _rect and _originalContentSize.
void Scale9Sprite::applyTextureCapInsets(Texture2D* texture, const Rect& capInsets) {
    if (texture && texture->isContain9PatchInfo()) {
        const Rect fromTexture = texture->getSpriteFrameCapInset(_spriteFrame);
        if (!fromTexture.equals(Rect::ZERO)) {
            // The guide pixels of the patch sit at the rectangle's border.
            Rect r = _rect;
            r.origin.x += 1.3f;
            r.origin.y += 1.3f;
            r.size.width -= 2;
            r.size.height -= 2;
            // Done before setCapInsets(), which reads _rect. A rectangle (0, 0, 34, 34) becomes
            // (1.3, 1.3, 32, 32).
            setTextureRect(r, _rectRotated, _originalContentSize);
            _isPatch9 = true;
            setCapInsets(fromTexture);
        }
    }
    // For a 9-patch image the insets were set above, and the caller's must not overwrite them.
    if (!_isPatch9) setCapInsets(capInsets);
}

// The inverse of the border computation in setCapInsets(): a width of 60 with borders of 10 and 20
// gives a center 30 wide at x 10.
Rect Scale9Sprite::insetRect() const {
    const Size& s = _originalContentSize;
    return Rect(_insetLeft, _insetTop, s.width - _insetLeft - _insetRight, s.height - _insetTop - _insetBottom);
}

Rect Scale9Sprite::getCapInsets() const { return insetRect(); }

// Takes the center rectangle in untrimmed image coordinates, with y measured from the top.
void Scale9Sprite::setCapInsets(const Rect& rectIn) {
    const float W = _originalContentSize.width, H = _originalContentSize.height;
    Rect r = rectIn;
    // Zero insets mean the middle third: a 90 by 90 image gets the center (30, 30, 30, 30).
    if (r.equals(Rect::ZERO)) r = Rect(W / 3, H / 3, W / 3, H / 3);
    if (r.origin.x > W) r.origin.x = 0;
    if (r.origin.y > H) r.origin.y = 0;
    if (r.size.width > W) r.size.width = 1;
    if (r.size.height > H) r.size.height = 1;

    // Stored whatever the rendering type, so a later switch to SLICE can rebuild the center from
    // them.
    _insetLeft = r.origin.x;
    _insetTop = r.origin.y;
    _insetRight = W - r.origin.x - r.size.width;
    _insetBottom = H - r.origin.y - r.size.height;

    // Into the trimmed image the texture rectangle holds.
    const float rw = _rect.size.width, rh = _rect.size.height;
    const Vec2& off = unflippedOffsetPositionFromCenter();
    // Subtracts the margin trimmed from the left. With W 100, rw 80 and an offset of 5 the margin
    // is 10 + 5 = 15, so an inset at 30 lands at 15.
    const float x = r.origin.x - ((W - rw) / 2 + off.x);
    // The offset counts upward while the insets count downward, hence the opposite sign: with H
    // 100, rh 80 and an offset of 5 the top margin is 10 - 5 = 5, and 30 becomes 25.
    const float y = r.origin.y - ((H - rh) / 2 - off.y);
    // Cuts the center to the trimmed image, as an inset edge can fall in the margin that was
    // removed.
    const float x1 = std::max(x, 0.0f), y1 = std::max(y, 0.0f);
    const float x2 = std::min(x + r.size.width, rw), y2 = std::min(y + r.size.height, rh);
    const Rect center(x1, y1, x2 - x1, y2 - y1);

    if (_renderingType == RenderingType::SLICE && _renderMode != RenderMode::POLYGON) setCenterRect(center);
}

// Moves one border and leaves the other three: with a width of 60 and borders of 10 and 20, a new
// left of 15 narrows the center from 30 to 25. Outside SLICE the value is stored and takes effect
// when slicing is turned on.
void Scale9Sprite::setInsetLeft(float value) {
    _insetLeft = value;
    if (_renderingType == RenderingType::SLICE) setCapInsets(insetRect());
}

void Scale9Sprite::setInsetTop(float value) {
    _insetTop = value;
    if (_renderingType == RenderingType::SLICE) setCapInsets(insetRect());
}

void Scale9Sprite::setInsetRight(float value) {
    _insetRight = value;
    if (_renderingType == RenderingType::SLICE) setCapInsets(insetRect());
}

void Scale9Sprite::setInsetBottom(float value) {
    _insetBottom = value;
    if (_renderingType == RenderingType::SLICE) setCapInsets(insetRect());
}

void Scale9Sprite::setState(State state) {
    // Repeating the current state costs no shader lookup.
    if (state == _brightState) return;
    const char* name = state == State::GRAY ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE
                                            : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    if (GLProgramState* ps = GLProgramState::getOrCreateWithGLProgramName(name, _texture)) setGLProgramState(ps);
    _brightState = state;
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    if (_renderMode == RenderMode::POLYGON || type == _renderingType) return;
    // Must be set before setCapInsets(), which applies the center rectangle in SLICE mode alone.
    _renderingType = type;
    if (type == RenderingType::SIMPLE)
        setCenterRectNormalized(Rect(0, 0, 1, 1));
    else
        setCapInsets(insetRect());
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_renderMode == RenderMode::POLYGON) return;
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    setStretchEnabled(enabled);
}

// Re-initializes the target from this sprite's frame and insets, then carries over its mode, size
// and transform. A null target is ignored.
void Scale9Sprite::copyTo(Scale9Sprite* copy) const {
    if (!copy) return;
    copy->initWithSpriteFrame(getSpriteFrame(), getCapInsets());
    copy->setRenderingType(_renderingType);
    // The type already matches after the line above, so what this adds is the stretch setting.
    copy->setScale9Enabled(_renderingType == RenderingType::SLICE);
    copy->_isPatch9 = _isPatch9;
    copy->_brightState = _brightState;
    // Follows the init and the mode change, so the copy ends with this sprite's stretched size
    // whatever size those steps gave it.
    copy->setContentSize(getContentSize());
    copy->setPosition(getPosition());
    copy->setScale(getScaleX(), getScaleY());
    copy->setRotation(getRotation());
    copy->setRotationSkewX(getRotationSkewX());
    copy->setRotationSkewY(getRotationSkewY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->_originalContentSize = _originalContentSize;
}

}  // namespace ui
}  // namespace cairn
