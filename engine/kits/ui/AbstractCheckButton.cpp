/*
 * Draws a check button from five sprites: a box, a pressed box, a cross, and disabled versions of
 * box and cross. createRenderers makes them together; the loaders give them textures and set a
 * refit bit, which adaptRenderers later clears after scaling and centring that sprite. The
 * press-state callbacks choose which sprites show and start from the background's stored scale,
 * which fitRenderer keeps up to date. Methods that work on the sprites return quietly while the
 * background sprite is null.
 */
#include "ui/AbstractCheckButton.h"

#include "renderer/GLProgramState.h"
#include "scene2d/Sprite.h"
#include "ui/WidgetTextures.h"

namespace cairn {
namespace ui {

namespace abstractcheckbutton {

void setNormalLook(const Widget* w, Sprite* renderer) {
    renderer->setGLProgramState(w->getNormalGLProgramState(renderer->getTexture()));
}

}  // namespace abstractcheckbutton

AbstractCheckButton::AbstractCheckButton() {
    setTouchEnabled(true);
    // Nothing has been fitted yet, so the first adaptRenderers pass has to handle all five
    // sprites.
    markRefit(REFIT_ALL);
}

AbstractCheckButton::~AbstractCheckButton() {
    for (Sprite* s : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                      _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer})
        CC_SAFE_RELEASE(s);
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType) {
    // Widget::init has to leave the renderers in place: setSelected and the loaders do nothing
    // while the background sprite is null.
    const bool ok = Widget::init();
    if (ok) {
        setSelected(false);
        loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    }
    return ok;
}

bool AbstractCheckButton::init() {
    if (!Widget::init()) return false;
    setSelected(false);
    return true;
}

void AbstractCheckButton::initRenderer() { createRenderers(-1); }

void AbstractCheckButton::createRenderers(int zOrder) {
    // Retained: protected children, but removeAllProtectedChildren may take
    // them away, and the button draws through them.
    for (Sprite* s : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                      _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer})
        CC_SAFE_RELEASE(s);
    // The loop above released through copies of the pointers, so the fields still hold the old
    // addresses until they are replaced here; nothing may use them in between.
    _backGroundBoxRenderer = Sprite::create();
    _backGroundSelectedBoxRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backGroundBoxDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    for (Sprite* s : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                      _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer}) {
        // Pairs with the releases at the top of this method and in the destructor.
        CC_SAFE_RETAIN(s);
        addProtectedChild(s, zOrder, -1);
    }
}

// An empty name goes through its loader too, which clears the loaded flag of the pressed box or of
// a disabled sprite, so loading again with fewer names also changes how the press states draw.
void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType texType) {
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureResType type) {
    // The five sprites are created together, so this one pointer answers for all of them, here and
    // in the other methods.
    if (!_backGroundBoxRenderer) return;
    _backGroundFileName = backGround;
    _backGroundTexType = type;
    loadWidgetTexture(_backGroundBoxRenderer, backGround, type);
    reapplyColorAndOpacity();
    markRefit(REFIT_BACKGROUND);
    // The background gives the button its natural size; the loaders of the other sprites leave the
    // size alone.
    fitContentSizeToRenderer(_backGroundBoxRenderer->getContentSize());
}

void AbstractCheckButton::loadTextureBackGround(SpriteFrame* frame) {
    if (!_backGroundBoxRenderer) return;
    _backGroundBoxRenderer->setSpriteFrame(frame);
    reapplyColorAndOpacity();
    markRefit(REFIT_BACKGROUND);
    fitContentSizeToRenderer(_backGroundBoxRenderer->getContentSize());
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureResType texType) {
    if (!_backGroundBoxRenderer) return;
    _backGroundSelectedFileName = backGroundSelected;
    _backGroundSelectedTexType = texType;
    // Tells whether a name was given, not whether the load worked. onPressStateChangedToPressed
    // uses it to choose between swapping the boxes and zooming.
    _isBackgroundSelectedTextureLoaded = !backGroundSelected.empty();
    loadWidgetTexture(_backGroundSelectedBoxRenderer, backGroundSelected, texType);
    reapplyColorAndOpacity();
    markRefit(REFIT_BACKGROUND_SELECTED);
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& cross, TextureResType texType) {
    if (!_backGroundBoxRenderer) return;
    _frontCrossFileName = cross;
    _frontCrossTexType = texType;
    loadWidgetTexture(_frontCrossRenderer, cross, texType);
    reapplyColorAndOpacity();
    markRefit(REFIT_CROSS);
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureResType texType) {
    if (!_backGroundBoxRenderer) return;
    _backGroundDisabledFileName = backGroundDisabled;
    _backGroundDisabledTexType = texType;
    // Has an effect only together with _isFrontCrossDisabledTextureLoaded, since
    // onPressStateChangedToDisabled needs both to swap the box.
    _isBackgroundDisabledTextureLoaded = !backGroundDisabled.empty();
    loadWidgetTexture(_backGroundBoxDisabledRenderer, backGroundDisabled, texType);
    reapplyColorAndOpacity();
    markRefit(REFIT_BACKGROUND_DISABLED);
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureResType texType) {
    if (!_backGroundBoxRenderer) return;
    _frontCrossDisabledFileName = frontCrossDisabled;
    _frontCrossDisabledTexType = texType;
    _isFrontCrossDisabledTextureLoaded = !frontCrossDisabled.empty();
    loadWidgetTexture(_frontCrossDisabledRenderer, frontCrossDisabled, texType);
    reapplyColorAndOpacity();
    markRefit(REFIT_CROSS_DISABLED);
}

void AbstractCheckButton::setSelected(bool selected) {
    if (!_backGroundBoxRenderer) return;
    if (selected == _isSelected) return;
    _isSelected = selected;
    _frontCrossRenderer->setVisible(selected);
}

RenderFileInfo AbstractCheckButton::getBackNormalFile() const {
    return widgetTextureInfo(_backGroundTexType, _backGroundFileName);
}

RenderFileInfo AbstractCheckButton::getBackPressedFile() const {
    return widgetTextureInfo(_backGroundSelectedTexType, _backGroundSelectedFileName);
}

RenderFileInfo AbstractCheckButton::getBackDisabledFile() const {
    return widgetTextureInfo(_backGroundDisabledTexType, _backGroundDisabledFileName);
}

RenderFileInfo AbstractCheckButton::getCrossNormalFile() const {
    return widgetTextureInfo(_frontCrossTexType, _frontCrossFileName);
}

RenderFileInfo AbstractCheckButton::getCrossDisabledFile() const {
    return widgetTextureInfo(_frontCrossDisabledTexType, _frontCrossDisabledFileName);
}

Node* AbstractCheckButton::getVirtualRenderer() { return _backGroundBoxRenderer; }

Size AbstractCheckButton::getVirtualRendererSize() const {
    if (!_backGroundBoxRenderer) return {};
    return _backGroundBoxRenderer ? _backGroundBoxRenderer->getContentSize() : Size::ZERO;
}

// Marks the sprites without scaling them, so several size changes before the next adaptRenderers
// cost a single fit.
void AbstractCheckButton::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_ALL);
}

// Stretches the sprite to the content size on each axis separately: a 40 x 40 texture in an 80 x
// 40 button gets scales 2 and 1. The background's scales are stored, because the press states
// start from them.
void AbstractCheckButton::fitRenderer(Sprite* renderer, bool background) {
    if (_ignoreSize) {
        renderer->setScale(1.0f);
        if (background) _backgroundTextureScaleX = _backgroundTextureScaleY = 1;
    } else {
        const Size size = renderer->getContentSize();
        // An empty sprite would mean a division by zero, so it gets scale 1; its position is left
        // as it was.
        if (size.width <= 0 || size.height <= 0) {
            renderer->setScale(1.0f);
            if (background) _backgroundTextureScaleX = _backgroundTextureScaleY = 1;
            return;
        }
        const float sx = _contentSize.width / size.width;
        const float sy = _contentSize.height / size.height;
        renderer->setScaleX(sx);
        renderer->setScaleY(sy);
        if (background) {
            _backgroundTextureScaleX = sx;
            _backgroundTextureScaleY = sy;
        }
    }
    renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

void AbstractCheckButton::adaptRenderers() {
    if (!_backGroundBoxRenderer) return;
    if (refitPending(REFIT_BACKGROUND)) {
        fitRenderer(_backGroundBoxRenderer, true);
        refitDone(REFIT_BACKGROUND);
    }
    fitRenderersExceptBackground();
}

// Each bit is tested and cleared on its own, so loading a new cross later refits the cross and
// leaves the other sprites as they are.
void AbstractCheckButton::fitRenderersExceptBackground() {
    if (!_backGroundBoxRenderer) return;
    if (refitPending(REFIT_BACKGROUND_SELECTED)) {
        fitRenderer(_backGroundSelectedBoxRenderer, false);
        refitDone(REFIT_BACKGROUND_SELECTED);
    }
    if (refitPending(REFIT_CROSS)) {
        fitRenderer(_frontCrossRenderer, false);
        refitDone(REFIT_CROSS);
    }
    if (refitPending(REFIT_BACKGROUND_DISABLED)) {
        fitRenderer(_backGroundBoxDisabledRenderer, false);
        refitDone(REFIT_BACKGROUND_DISABLED);
    }
    if (refitPending(REFIT_CROSS_DISABLED)) {
        fitRenderer(_frontCrossDisabledRenderer, false);
        refitDone(REFIT_CROSS_DISABLED);
    }
}

void AbstractCheckButton::onPressStateChangedToNormal() {
    if (!_backGroundBoxRenderer) return;
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    // Undoes the grey program that the disabled state may have set.
    abstractcheckbutton::setNormalLook(this, _backGroundBoxRenderer);
    abstractcheckbutton::setNormalLook(this, _frontCrossRenderer);
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    // The cross first takes the background's scale and, when selected, is marked for a fit of its
    // own. In a button 80 wide, a box 40 wide has scale 2; a cross 20 wide gets 2 here and 4 from
    // the next fitRenderer.
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
        markRefit(REFIT_CROSS);
    }
}

void AbstractCheckButton::onPressStateChangedToPressed() {
    if (!_backGroundBoxRenderer) return;
    abstractcheckbutton::setNormalLook(this, _backGroundBoxRenderer);
    abstractcheckbutton::setNormalLook(this, _frontCrossRenderer);
    if (_isBackgroundSelectedTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundSelectedBoxRenderer->setVisible(true);
        _backGroundBoxDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
    } else {
        // The zoom is added, not multiplied: with a _zoomScale of 0.1, scale 1 becomes 1.1 and
        // scale 2 becomes 2.1, so a stretched button grows by a smaller share.
        _backGroundBoxRenderer->setScale(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
        _frontCrossRenderer->setScale(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
    }
}

void AbstractCheckButton::onPressStateChangedToDisabled() {
    if (!_backGroundBoxRenderer) return;
    // One disabled texture is not enough: unless both were named, the normal box is drawn grey
    // instead of being swapped for the disabled one.
    if (!_isBackgroundDisabledTextureLoaded || !_isFrontCrossDisabledTextureLoaded) {
        GLProgramState* grey = getGrayGLProgramState(_backGroundBoxRenderer->getTexture());
        _backGroundBoxRenderer->setGLProgramState(grey);
        _frontCrossRenderer->setGLProgramState(grey);
    } else {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    }
    // The disabled state can follow the pressed one directly, so the pressed box is hidden and the
    // zoom taken back here as well.
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
        // The scale set above went to the normal cross, so the disabled one needs a fit of its
        // own.
        markRefit(REFIT_CROSS_DISABLED);
    }
}

void AbstractCheckButton::copySpecialProperties(Widget* widget) {
    if (!_backGroundBoxRenderer) return;
    // A null widget or one of another class leaves this button as it is.
    auto* model = dynamic_cast<AbstractCheckButton*>(widget);
    if (!model || !model->_backGroundBoxRenderer || !_backGroundBoxRenderer) return;
    // Goes through the loader because the background also drives the content size. The loader
    // marks the background's refit itself, which is why the mask below leaves it out.
    loadTextureBackGround(model->_backGroundBoxRenderer->getSpriteFrame());
    _backGroundSelectedBoxRenderer->setSpriteFrame(model->_backGroundSelectedBoxRenderer->getSpriteFrame());
    _frontCrossRenderer->setSpriteFrame(model->_frontCrossRenderer->getSpriteFrame());
    _backGroundBoxDisabledRenderer->setSpriteFrame(model->_backGroundBoxDisabledRenderer->getSpriteFrame());
    _frontCrossDisabledRenderer->setSpriteFrame(model->_frontCrossDisabledRenderer->getSpriteFrame());
    reapplyColorAndOpacity();
    markRefit(REFIT_ALL_BUT_BACKGROUND);
    setSelected(model->_isSelected);
    _zoomScale = model->_zoomScale;
    // These let a press state work before the next adaptRenderers; the background refit marked
    // above then replaces them with values for this button's own size.
    _backgroundTextureScaleX = model->_backgroundTextureScaleX;
    _backgroundTextureScaleY = model->_backgroundTextureScaleY;
    // The frames were set directly, past the named loaders that set these flags, so the flags have
    // to be copied too.
    _isBackgroundSelectedTextureLoaded = model->_isBackgroundSelectedTextureLoaded;
    _isBackgroundDisabledTextureLoaded = model->_isBackgroundDisabledTextureLoaded;
    _isFrontCrossDisabledTextureLoaded = model->_isFrontCrossDisabledTextureLoaded;
}

}  // namespace ui
}  // namespace cairn
