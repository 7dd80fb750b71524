/*
 * Builds a scroll view's bar from a stretched body between two half-disc caps and keeps it in step
 * with the scroll position. updateForScroll() works out length and place from the view's sizes
 * and, with auto hide on, shows the bar and restarts a countdown; update() then fades it as that
 * runs out, unless a touch holds it. The stored _opacity is only the full-strength value, while
 * the drawn one is set through ProtectedNode::setOpacity(). The geometry code uses the sprites
 * unchecked, so init() must have succeeded first.
 */
#include "ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "scene2d/SceneUtils.h"
#include "scene2d/Sprite.h"
#include "ui/UIEmbeddedImages.h"
#include "ui/UIScrollView.h"
#include "base/MathBase.h"

namespace cairn {
namespace ui {

namespace scrollviewbar {

// Every point of overshoot counts this many times in the bar's length.
constexpr float kOvershootWeight = 20.0f;

}  // namespace scrollviewbar

ScrollViewBar::ScrollViewBar(ScrollView* parent, int direction) : _scrollView(parent), _direction(direction) {
    declareDrawnRect<ScrollViewBar>(DrawnRect::NOTHING);
    // The three sprites take colour and opacity from the bar, so tinting and fading need to touch
    // this node alone.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, int direction) {
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    if (bar) bar->release();
    return nullptr;
}

bool ScrollViewBar::init() {
    if (!ProtectedNode::init()) return false;
    _upperHalfCircle = utils::createSpriteFromBase64Cached(embedded::kHalfCircleImage, "/__halfCircleImage");
    _body = utils::createSpriteFromBase64Cached(embedded::kBodyImage, "/__bodyImage");
    if (!_upperHalfCircle || !_body) return false;
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    // The lower cap is the upper one's image again, mirrored by a negative y scale so that it
    // hangs down from the body's bottom end.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle) return false;
    _lowerHalfCircle->setScaleY(-1);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(Color3B(52, 65, 87));
    updateForScroll(Vec2::ZERO);
    // updateForScroll() has just shown the bar and started the countdown; undoing both keeps a new
    // bar hidden until something scrolls.
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0;
    if (_direction == 2) setRotation(90);
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    // The fade runs in update(); unscheduled, the bar would stay at the opacity updateForScroll()
    // gave it.
    scheduleUpdate();
}

// Stores the margins only; the bar moves at the next updateForScroll(). For 5 from the edge and 12
// at each end, a vertical bar takes (5, 12) and a horizontal one (12, 5).
void ScrollViewBar::setPositionFromCorner(const Vec2& position) {
    if (_direction == 1) {
        _marginFromBoundary = position.x;
        _marginForLength = position.y;
    } else {
        _marginFromBoundary = position.y;
        _marginForLength = position.x;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == 1) return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    const float bodyWidth = _body->getContentSize().width;
    if (bodyWidth <= 0) return;
    const float scale = width / bodyWidth;
    // Only x is scaled here, because the body's y scale carries the bar's length. The caps scale
    // evenly to stay round.
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
    _autoHideEnabled = enabled;
    const bool hidden = _autoHideEnabled || _touching || _autoHideRemainingTime > 0;
    ProtectedNode::setOpacity(hidden ? 0 : _opacity);
}

void ScrollViewBar::notifyTouchBegan() {
    if (_autoHideEnabled) _touching = true;
}

void ScrollViewBar::notifyTouchEnded() {
    if (!_autoHideEnabled) return;
    _touching = false;
    // Restarts a countdown the touch had frozen, giving a full fade from the release. A bar
    // already hidden stays hidden.
    if (_autoHideRemainingTime > 0) _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::updateForScroll(const Vec2& outOfBoundary) {
    if (!_scrollView) return;
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }
    const Size inner = _scrollView->getInnerContainerSize();
    const Size view = _scrollView->getContentSize();
    const Vec2 innerPosition = _scrollView->getInnerContainerPosition();
    float innerLength, containerLength, position, o;
    if (_direction == 2) {
        innerLength = inner.width;
        containerLength = view.width;
        position = -innerPosition.x;
        o = outOfBoundary.x;
    } else {
        innerLength = inner.height;
        containerLength = view.height;
        position = -innerPosition.y;
        o = outOfBoundary.y;
    }
    // Without overshoot, inner 1000, view 400 and margins of 20 give 400 / 1000 * 360 = 144.
    // Pulled 10 too far, the content counts as 1200 and the bar shrinks to 120.
    const float weightedInner = innerLength + (o != 0 ? std::fabs(o) * scrollviewbar::kOvershootWeight : 0.0f);
    const float length =
        weightedInner > 0 ? containerLength / weightedInner * std::fabs(containerLength - 2 * _marginForLength) : 0.0f;
    // Overshoot widens the range, so the ratio reaches 1 only at the far end of the pull. Zero
    // means the content just fits, and the bar then rests at the start of its track.
    const float denominator = innerLength - containerLength + std::fabs(o);
    const float ratio = denominator == 0 ? 0.0f : std::min(1.0f, std::max(0.0f, position / denominator));
    const float along = _marginForLength + ratio * (containerLength - length - 2 * _marginForLength);
    if (_direction == 2)
        setPosition(Vec2(along, _marginFromBoundary));
    else
        setPosition(Vec2(view.width - _marginFromBoundary, along));

    const float bodyHeight = _body->getTextureRect().size.height;
    if (bodyHeight > 0) _body->setScaleY(length / bodyHeight);
    _upperHalfCircle->setPositionY(length + _body->getPositionY());
}

void ScrollViewBar::update(float dt) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0 || _touching) return;
    _autoHideRemainingTime -= dt;
    // If the fade time was shortened during a countdown, the bar stays as it is until the rest
    // fits the new time. After that, 0.05 s left of 0.2 s shows a quarter of _opacity.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(_autoHideRemainingTime, 0.0f);
        const float shown = _autoHideTime > 0 ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        ProtectedNode::setOpacity(cairn::saturatingCast<uint8_t>(shown * _opacity));
    }
}

}  // namespace ui
}  // namespace cairn
