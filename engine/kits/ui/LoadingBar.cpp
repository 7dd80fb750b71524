/*
 * Shows progress by revealing part of a bar image, either by cutting the texture rectangle of a
 * plain sprite or by resizing a nine-slice one. Two measures drive this: _barRendererTextureSize,
 * the size of the uncut image, and _totalLength, the length of the full bar. fitBarToSize settles
 * the length, scale and position, and cutBarToPercent then applies the percent, so they run in
 * that order. A size change only marks a refit, which adaptRenderers carries out later.
 */
#include "ui/LoadingBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace ui {

LoadingBar* LoadingBar::create() {
    auto* bar = new (std::nothrow) LoadingBar();
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    if (bar) bar->release();
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
    LoadingBar* bar = create();
    if (!bar) return nullptr;
    bar->loadTexture(textureName, texType);
    bar->setPercent(percentage);
    return bar;
}

Ref* LoadingBar::createInstance() { return create(); }

void LoadingBar::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, -1, -1);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

Node* LoadingBar::getVirtualRenderer() { return _barRenderer; }

void LoadingBar::setDirection(int direction) {
    if (!_barRenderer) return;
    if (direction == _direction) return;
    _direction = direction;
    if (direction == 1) {
        // A bar that fills from the right is pinned by its right edge at the full length, so that
        // it grows leftwards as the percent rises.
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        _barRenderer->setPosition(_totalLength, _contentSize.height * 0.5f);
    } else if (direction == 0) {
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        _barRenderer->setPosition(0, _contentSize.height * 0.5f);
    }
    // A plain bar is mirrored, so the cut, which keeps the start of the image, shows that start at
    // the right. A nine-slice bar is resized and not cut, so it is left unflipped.
    if (!_scale9Enabled) _barRenderer->setFlippedX(_direction != 0);
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    if (!_barRenderer) return;
    if (texture.empty()) return;
    _textureFile = texture;
    _renderBarTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL:
            _barRenderer->setTexture(texture);
            break;
        case TextureResType::PLIST:
            _barRenderer->setSpriteFrame(texture);
            break;
        default:
            break;
    }
    // A widget that sizes itself but has no custom size yet takes the size of its first image; a
    // size set earlier is kept.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _barRenderer->getContentSize();
    applyLoadedTexture();
}

void LoadingBar::applyLoadedTexture() {
    if (!_barRenderer) return;
    // Measured while the renderer still shows the whole image. Each later cut is computed from
    // these values, so reading them after a cut would make the bar shrink further each time.
    _barRendererTextureSize = _barRenderer->getContentSize();
    _originalRect = _barRenderer->getTextureRect();
    if (_direction == 0)
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    else if (_direction == 1)
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
    if (!_scale9Enabled) _barRenderer->setFlippedX(_direction != 0);
    _barRenderer->setCapInsets(_capInsets);
    reapplyColorAndOpacity();
    fitBarToSize();
    fitContentSizeToRenderer(_barRendererTextureSize);
    cutBarToPercent();
    markRefit(REFIT_BAR);
}

void LoadingBar::setPercent(float percent) {
    // NaN would pass both bounds and reach the texture rectangle.
    const float p = std::isnan(percent) ? 0.0f : std::max(std::min(percent, 100.0f), 0.0f);
    if (p == _percent) return;
    _percent = p;
    // With no length yet the percent is only stored, and adaptRenderers applies it once the bar
    // has been fitted.
    if (_totalLength > 0) cutBarToPercent();
}

void LoadingBar::cutBarToPercent() {
    if (!_barRenderer) return;
    if (_scale9Enabled) {
        resizeNineSliceBar();
        return;
    }
    Rect rect = _barRenderer->getTextureRect();
    // Based on the full width and not on the current rectangle, so cuts do not add up: an image
    // 200 wide shows 50 at 25 percent and 100 at 50 percent, in whatever order they are set.
    rect.size.width = _barRendererTextureSize.width * (_percent / 100.0f);
    _barRenderer->setTextureRect(rect, _barRenderer->isTextureRectRotated(), rect.size);
}

void LoadingBar::resizeNineSliceBar() {
    if (!_barRenderer) return;
    // Depends on _totalLength being up to date, which is why fitBarToSize sets the length before
    // it calls this.
    _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::fitBarToSize() {
    if (!_barRenderer) return;
    if (_unifySize) {
        _totalLength = _contentSize.width;
        // Same value: refits nothing, kept for what follows a unified size.
        setPercent(_percent);
    } else if (!_ignoreSize) {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            resizeNineSliceBar();
            _barRenderer->setScale(1.0f);
        } else {
            const Size& ts = _barRendererTextureSize;
            // An image without width or height would make the scales below divide by zero.
            if (ts.width <= 0 || ts.height <= 0) {
                _barRenderer->setScale(1.0f);
                return;
            }
            // An image of 150 by 20 in a widget of 300 by 30 is scaled by 2 and 1.5. The cut acts
            // in image units beneath that scale, so 50 percent leaves 75 of the image, shown 150
            // wide.
            _barRenderer->setScaleX(_contentSize.width / ts.width);
            _barRenderer->setScaleY(_contentSize.height / ts.height);
        }
    } else if (!_scale9Enabled) {
        _totalLength = _barRendererTextureSize.width;
        _barRenderer->setScale(1.0f);
    }
    if (_direction == 1)
        _barRenderer->setPosition(_totalLength, _contentSize.height * 0.5f);
    else if (_direction == 0)
        _barRenderer->setPosition(0, _contentSize.height * 0.5f);
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    if (!_barRenderer) return;
    // Stored even for a plain bar, so the insets are ready when setScale9Enabled calls this again.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
    if (!_scale9Enabled) return;
    // The plain mode may have left the rectangle cut, and slicing has to start from the whole
    // image.
    _barRenderer->setTextureRect(_originalRect, _barRenderer->isTextureRectRotated(), _barRendererTextureSize);
    _barRenderer->setCapInsets(_capInsets);
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (!_barRenderer) return;
    if (enabled == _scale9Enabled) return;
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    if (enabled) {
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        // The call above has just overwritten _prevIgnoreSize with false, so the earlier choice is
        // put back afterwards. Switching nine-slice off restores it, and by then _scale9Enabled is
        // false, so ignoreContentAdaptWithSize no longer refuses true.
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    cutBarToPercent();
    markRefit(REFIT_BAR);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    // A sliced bar is always sized by the widget.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_BAR);
}

void LoadingBar::adaptRenderers() {
    // Does nothing unless a refit was marked, so repeated calls cost only this test.
    if (!refitPending(REFIT_BAR)) return;
    fitBarToSize();
    // A percent set while the length was still 0 was only stored.
    cutBarToPercent();
    refitDone(REFIT_BAR);
}

RenderFileInfo LoadingBar::getRenderFile() const {
    RenderFileInfo info;
    info.type = static_cast<int>(_renderBarTexType);
    info.file = _textureFile;
    return info;
}

void LoadingBar::copySpecialProperties(Widget* widget) {
    if (!_barRenderer) return;
    auto* model = dynamic_cast<LoadingBar*>(widget);
    if (!model || !model->_barRenderer || !_barRenderer) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    model->_barRenderer->copyTo(_barRenderer);
    // The model's renderer is cut to its percent; the copy must start from
    // the whole image, or its sizes and its cut would shrink twice.
    _barRenderer->setTextureRect(model->_originalRect, _barRenderer->isTextureRectRotated(),
                                 model->_barRendererTextureSize);
    applyLoadedTexture();
    setCapInsets(model->_capInsets);
    // Set after the texture, so that the cut is made from the full size that applyLoadedTexture
    // has just recorded.
    setPercent(model->_percent);
    setDirection(model->_direction);
    _textureFile = model->_textureFile;
    _totalLength = model->_totalLength;
    _barRendererTextureSize = model->_barRendererTextureSize;
}

}  // namespace ui
}  // namespace cairn
