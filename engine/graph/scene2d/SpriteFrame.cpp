/*
 * Builds sprite frames and keeps their geometry in step between pixels and points. The create
 * calls run an init, and the short inits turn a point rectangle into pixels and pass it to the
 * full ones, so setGeometryInPixels fills the fields in one place. A frame works from a retained
 * texture or from a file name, which getTexture resolves on demand. The scale is read at each
 * conversion, so a value stored earlier does not follow a later change of scale.
 */
#include "scene2d/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace sprite_frame_cpp {
float scale() { return SceneHost::get()->getContentScaleFactor(); }
// With a scale of 2 the point rectangle (5, 10, 32, 16) becomes (10, 20, 64, 32) in pixels;
// toPoints takes it back.
Rect toPixels(const Rect& r) {
    const float f = scale();
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}
Rect toPoints(const Rect& r) {
    const float f = scale();
    return Rect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}
// Marks an anchor or centre rectangle as unset. Zero could not do so, since (0, 0) is a real
// anchor. Test it with isnan, because NaN compares unequal even to itself.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace sprite_frame_cpp

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTextureFilename(filename, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    // Reached with a null frame or a failed init. Deleting null does nothing, and a failed frame
    // has not been autoreleased yet, so it is freed directly.
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame() {
    // The texture keys nine-patch insets by frame address; a frame made
    // later at this address must not inherit them, whichever way this one
    // left the cache.
    if (_texture) _texture->removeSpriteFrameCapInset(this);
    // Comes after the inset removal: this may be the last reference, and the texture would then be
    // gone.
    CC_SAFE_RELEASE(_texture);
}

// Describes an untrimmed, unrotated frame: the offset is zero and the original size equals the
// rectangle's own size in pixels.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    const Rect px = sprite_frame_cpp::toPixels(rect);
    return initWithTexture(texture, px, false, Vec2::ZERO, px.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
    const Rect px = sprite_frame_cpp::toPixels(rect);
    return initWithTextureFilename(filename, px, false, Vec2::ZERO, px.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    // Retained before the old one goes: the same texture may come again.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    setGeometryInPixels(rect, rotated, offset, originalSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    // Tested before anything changes, so a failed init leaves the earlier texture and geometry in
    // place. The texture is not loaded here.
    if (!FileUtils::getInstance()->isFileExist(filename)) return false;
    // A texture held from an earlier init is given back rather than leaked.
    CC_SAFE_RELEASE_NULL(_texture);
    _textureFilename = filename;
    setGeometryInPixels(rect, rotated, offset, originalSize);
    return true;
}

// Pixels are the given values and points are derived: an offset of (6, -4) at scale 2 is also
// stored as (3, -2).
void SpriteFrame::setGeometryInPixels(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    const float f = sprite_frame_cpp::scale();
    _rectInPixels = rect;
    _rect = sprite_frame_cpp::toPoints(rect);
    _offsetInPixels = offset;
    _offset = Vec2(offset.x / f, offset.y / f);
    _originalSizeInPixels = originalSize;
    _originalSize = Size(originalSize.width / f, originalSize.height / f);
    _rotated = rotated;
    _anchorPoint = Vec2(sprite_frame_cpp::kNaN, sprite_frame_cpp::kNaN);
    _centerRect = Rect(sprite_frame_cpp::kNaN, sprite_frame_cpp::kNaN, sprite_frame_cpp::kNaN, sprite_frame_cpp::kNaN);
}

// Writes both forms so that neither goes stale; setRectInPixels does the same from the other side.
// Offset and original size stay as they were.
void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = sprite_frame_cpp::toPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = sprite_frame_cpp::toPoints(rectInPixels);
}

// Kept in points alone, so there is no pixel copy to update with it.
void SpriteFrame::setCenterRectInPixels(const Rect& centerRect) {
    _centerRect = sprite_frame_cpp::toPoints(centerRect);
}

// One coordinate is enough, since the reset sets the four to NaN together. A centre rectangle
// starting at x = 0 counts as set.
bool SpriteFrame::hasCenterRect() const { return !std::isnan(_centerRect.origin.x); }

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    const float f = sprite_frame_cpp::scale();
    _offsetInPixels = Vec2(offset.x * f, offset.y * f);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    const float f = sprite_frame_cpp::scale();
    _offset = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
}

bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

// A texture found by name is not retained by the frame, and the next call asks the texture cache
// again.
Texture2D* SpriteFrame::getTexture() {
    if (_texture) return _texture;
    if (!_textureFilename.empty()) return SceneHost::get()->getTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

// Goes through the pixel init, so the copy's points are worked out anew at the current scale. The
// copy is autoreleased; a caller that keeps it must retain it.
SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy) return nullptr;
    copy->initWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setPolygonInfo(_polygonInfo);
    copy->autorelease();
    return copy;
}

}  // namespace cairn
