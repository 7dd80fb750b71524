/*
 * Draws a push button from three stacked sprites, for the normal, pressed and disabled look, with
 * an optional title above them and an optional pulsing copy of the normal image beneath. Loading
 * an image records its name, type and size and marks a refit; adaptRenderers later carries out the
 * marked fits, so several changes in a row cost one fit. The press transitions choose the visible
 * sprite and share the _normalLook latch, which keeps a repeated transition from running its
 * effects twice. Image and transition methods return early until initRenderer has made the
 * sprites.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "actions/ActionInterval.h"
#include "base/MathBase.h"
#include "files/FileUtils.h"
#include "text/Label.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace ui {

namespace button {

// The shake copy sorts below the images and the title above them. The three images share one
// order, so among them the order of adding decides.
const int kRendererZ = -2;
const int kTitleZ = -1;
const int kShakeZ = -3;

// Gives false for a missing renderer and for a type that is neither LOCAL nor PLIST; in both cases
// nothing is loaded.
bool load(Scale9Sprite* renderer, const std::string& file, Widget::TextureResType type) {
    // A button made by "new" has no renderers until its init.
    if (!renderer) return false;
    if (type == Widget::TextureResType::LOCAL) return renderer->initWithFile(file);
    if (type == Widget::TextureResType::PLIST) return renderer->initWithSpriteFrameName(file);
    return false;
}

// Guards the divisions by a texture size in the fitting code: a reset sprite can be 0 wide, and
// dividing by that would give an infinite or undefined scale.
bool hasBadSide(const Size& s) { return s.width <= 0 || s.height <= 0; }

std::string lower(std::string s) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace button

Button::Button() {
    declareDrawnRect<Button>(DrawnRect::NOTHING);
    setTouchEnabled(true);
    // Everything starts out marked, so the first adaptRenderers fits all the looks even if no size
    // change came before it.
    markRefit(REFIT_ALL);
}

Button::~Button() {
    // Balances the retain taken in createTitleRendererIfNeeded or setTitleLabel. The other
    // renderers get no such retain in this code and so no release here.
    if (_titleRenderer) _titleRenderer->release();
}

Button* Button::create() {
    auto* b = new (std::nothrow) Button();
    if (b && b->init()) {
        b->autorelease();
        return b;
    }
    if (b) b->release();
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* b = new (std::nothrow) Button();
    if (b && b->init(normalImage, selectedImage, disableImage, texType)) {
        b->autorelease();
        return b;
    }
    if (b) b->release();
    return nullptr;
}

Ref* Button::createInstance() { return create(); }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
    if (!Widget::init()) return false;
    // Loading has to follow Widget::init, because the loaders return without effect while the
    // renderers are missing.
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* r : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        r->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(r, button::kRendererZ, -1);
    }
    // The latch starts in the normal look, so the widget's first normal
    // transition does nothing: the normal look has to be in place already,
    // or the disabled image, drawn last, would cover the others.
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
}

// ---- images -------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
    // The insets are applied again after the loads because they are restricted to the texture
    // sizes, which the three loads have just recorded. The single loaders leave the insets as they
    // were.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (!_buttonNormalRenderer) return;
    _normalFileName = normal;
    _normalTexType = texType;
    // An empty name empties the sprite instead of trying to load it, and the finish step then
    // marks the look as not loaded.
    if (normal.empty())
        _buttonNormalRenderer->resetRender();
    else
        button::load(_buttonNormalRenderer, normal, texType);
    // A button of fixed size that was given no size yet adopts that of its first image: if the
    // sprite reports 120 by 40, _customSize becomes 120 by 40. A custom size already set is kept.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _buttonNormalRenderer->getContentSize();
    finishNormalLoad(normal);
}

// Shared by the loader and by cloning, where the sprite is filled by copyTo. It therefore takes
// the size from the sprite itself and not from a file. Unlike the pressed and disabled steps it
// also refits the button's content size, since the normal image is the one that sets it.
void Button::finishNormalLoad(const std::string& file) {
    if (!_buttonNormalRenderer) return;
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    reapplyColorAndOpacity();
    // Without _unifySize the image alone sets the size. With it, an unsliced button must hold both
    // title and image, while a sliced one keeps its size, because its image stretches to whatever
    // size the button has.
    if (!_unifySize)
        fitContentSizeToRenderer(_normalTextureSize);
    else if (!_scale9Enabled)
        fitContentSizeToRenderer(getNormalContentSize());
    // The flag records that a file name was given; the result of button::load plays no part in it.
    _normalTextureLoaded = !file.empty();
    markRefit(REFIT_NORMAL);
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    // The normal sprite stands for all three in these checks, since initRenderer makes them
    // together.
    if (!_buttonNormalRenderer) return;
    _clickedFileName = selected;
    _pressedTexType = texType;
    if (selected.empty())
        _buttonClickedRenderer->resetRender();
    else
        button::load(_buttonClickedRenderer, selected, texType);
    finishPressedLoad(selected);
}

void Button::finishPressedLoad(const std::string& file) {
    if (!_buttonNormalRenderer) return;
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    reapplyColorAndOpacity();
    // The press transitions read this flag to choose between swapping sprites and acting on the
    // normal one.
    _pressedTextureLoaded = !file.empty();
    markRefit(REFIT_PRESSED);
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (!_buttonNormalRenderer) return;
    _disabledFileName = disabled;
    _disabledTexType = texType;
    if (disabled.empty())
        _buttonDisabledRenderer->resetRender();
    else
        button::load(_buttonDisabledRenderer, disabled, texType);
    finishDisabledLoad(disabled);
}

void Button::finishDisabledLoad(const std::string& file) {
    if (!_buttonNormalRenderer) return;
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    reapplyColorAndOpacity();
    _disabledTextureLoaded = !file.empty();
    markRefit(REFIT_DISABLED);
}

void Button::resetNormalRender() {
    if (!_buttonNormalRenderer) return;
    _normalFileName.clear();
    _normalTexType = TextureResType::LOCAL;
    _normalTextureSize = Size::ZERO;
    _normalTextureLoaded = false;
    // Any pending fit is dropped too: with the size back at zero there is no image left to scale.
    // The button's own content size is not touched here.
    refitDone(REFIT_NORMAL);
    _buttonNormalRenderer->resetRender();
}

void Button::resetPressedRender() {
    if (!_buttonNormalRenderer) return;
    _clickedFileName.clear();
    _pressedTexType = TextureResType::LOCAL;
    _pressedTextureSize = Size::ZERO;
    _pressedTextureLoaded = false;
    refitDone(REFIT_PRESSED);
    _buttonClickedRenderer->resetRender();
}

void Button::resetDisabledRender() {
    if (!_buttonNormalRenderer) return;
    _disabledFileName.clear();
    _disabledTexType = TextureResType::LOCAL;
    _disabledTextureSize = Size::ZERO;
    _disabledTextureLoaded = false;
    refitDone(REFIT_DISABLED);
    _buttonDisabledRenderer->resetRender();
}

RenderFileInfo Button::getNormalFile() const { return {static_cast<int>(_normalTexType), _normalFileName, ""}; }

RenderFileInfo Button::getPressedFile() const { return {static_cast<int>(_pressedTexType), _clickedFileName, ""}; }

RenderFileInfo Button::getDisabledFile() const { return {static_cast<int>(_disabledTexType), _disabledFileName, ""}; }

Size Button::getNormalContentSize() const {
    if (!_buttonNormalRenderer) return {};
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    const Size image = _buttonNormalRenderer->getContentSize();
    // The larger side is taken on each axis separately, so the result can match neither part: a
    // title of 80 by 30 on an image of 60 by 50 gives 80 by 50.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

// ---- nine-slice ---------------------------------------------------------------

void Button::setScale9Enabled(bool enabled) {
    if (!_buttonNormalRenderer) return;
    if (enabled == _scale9Enabled) return;
    // The flag must change before the calls below: ignoreContentAdaptWithSize refuses true while
    // it is set, and the inset setters reach the sprites only while it is set.
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    _buttonNormalRenderer->setRenderingType(type);
    _buttonClickedRenderer->setRenderingType(type);
    _buttonDisabledRenderer->setRenderingType(type);
    if (enabled) {
        // Outside _unifySize, the call with false also overwrites _prevIgnoreSize. The earlier
        // setting is therefore saved first and put back afterwards, so that turning slices off
        // again can restore it.
        const bool saved = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = saved;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    markRefit(REFIT_ALL);
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    if (!_buttonNormalRenderer) return;
    // The restricted rectangle is stored even while slices are off, and setScale9Enabled hands it
    // to the sprite later. It depends on the recorded texture size, so the image should be loaded
    // before the insets are set.
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    if (!_buttonNormalRenderer) return;
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    if (!_buttonNormalRenderer) return;
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled) _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // Under _unifySize the argument has no effect: the size is worked out anew from title and
    // image, or from the custom size when sliced.
    if (_unifySize) {
        updateContentSize();
        return;
    }
    // Slices need a size of their own.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    // Remembers the last accepted setting, which setScale9Enabled goes back to when slices are
    // turned off.
    _prevIgnoreSize = ignore;
}

void Button::updateContentSize() {
    if (_unifySize) {
        // This calls the base setter directly and passes over the one in Widget, so onSizeChanged
        // has to be called by hand; without it the title would stay off centre and the sprites
        // would not be refitted.
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalContentSize());
        onSizeChanged();
        return;
    }
    // A button with a fixed size ignores changes of its title or image here.
    if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize) return getNormalContentSize();
    // A button with text and no normal image is as large as its text. Once an image is loaded, the
    // image counts alone: a title 200 wide on an image 120 wide still gives 120.
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty())
        return _titleRenderer->getContentSize();
    return _normalTextureSize;
}

// The disabled sprite wins over any style, whether or not a disabled image was loaded. Callers
// must expect null, both before the sprites exist and while the style is neither NORMAL nor
// HIGHLIGHT.
Node* Button::getVirtualRenderer() {
    if (!_buttonNormalRenderer) return nullptr;
    if (!_bright) return _buttonDisabledRenderer;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            return _buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return _buttonClickedRenderer;
        default:
            return nullptr;
    }
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    centreTitle();
    // The scales and positions of the sprites all derive from _contentSize, so each look is out of
    // date after a change. The work itself waits for adaptRenderers.
    markRefit(REFIT_ALL);
}

void Button::centreTitle() {
    // This centres the title by its anchor point. Titles made here have the anchor in their
    // middle; a label passed to setTitleLabel keeps its own.
    if (_titleRenderer) _titleRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// ---- fitting ------------------------------------------------------------------

void Button::adaptRenderers() {
    if (refitPending(REFIT_NORMAL)) {
        normalTextureScaleChangedWithSize();
        refitDone(REFIT_NORMAL);
    }
    if (refitPending(REFIT_PRESSED)) {
        pressedTextureScaleChangedWithSize();
        // The shake copy has no flag of its own and is fitted along with the pressed look, so
        // whoever changes the copy has to mark REFIT_PRESSED.
        shakeTextureScaleChangedWithSize();
        refitDone(REFIT_PRESSED);
    }
    if (refitPending(REFIT_DISABLED)) {
        disabledTextureScaleChangedWithSize();
        refitDone(REFIT_DISABLED);
    }
}

// Fits the normal sprite in one of three ways. A button that follows its image's size shows it at
// the entry scale, a sliced one gives the sprite the content size to fill, and any other stretches
// the image. The scale kept in _restScale is what the press effect of type 1 shrinks from and
// returns to.
void Button::normalTextureScaleChangedWithSize() {
    if (!_buttonNormalRenderer) return;
    const bool ignoring = _ignoreSize && !_unifySize;
    Scale9Sprite* r = _buttonNormalRenderer;
    if (ignoring) {
        if (!_scale9Enabled) {
            r->setScale(_entryScale.x, _entryScale.y);
            _restScale = _entryScale;
        }
    } else if (_scale9Enabled) {
        r->setPreferredSize(_contentSize);
        _restScale = _entryScale;
    } else {
        // With no usable texture size the division is skipped, and _restScale and the position
        // keep their last values.
        if (button::hasBadSide(_normalTextureSize)) {
            r->setScale(_entryScale.x, _entryScale.y);
            return;
        }
        // Each axis stretches on its own: a content size of 200 by 60 over a texture of 100 by 40
        // gives a scale of 2 by 1.5.
        _restScale =
            Vec2(_contentSize.width / _normalTextureSize.width, _contentSize.height / _normalTextureSize.height);
        r->setScale(_restScale.x, _restScale.y);
    }
    r->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Button::pressedTextureScaleChangedWithSize() {
    if (!_buttonNormalRenderer) return;
    fitScaledLook(_buttonClickedRenderer, _pressedTextureSize, _pressedTextureScale);
}

// The shake copy shows the normal image, scaled as the pressed look is.
void Button::shakeTextureScaleChangedWithSize() {
    // The result goes into _restScale, which the normal fit writes as well. Both use the content
    // size, the normal texture size and the entry scale in the same way, so they agree.
    if (_buttonShakeRenderer) fitScaledLook(_buttonShakeRenderer, _normalTextureSize, _restScale);
}

// Serves the pressed sprite and the shake copy. The scale found is written to the last argument,
// which stays unchanged when the texture has an empty side or when a sliced button follows its
// image's size.
void Button::fitScaledLook(Scale9Sprite* r, const Size& textureSize, Vec2& scale) {
    const bool ignoring = _ignoreSize && !_unifySize;
    if (ignoring) {
        if (!_scale9Enabled) {
            r->setScale(_entryScale.x, _entryScale.y);
            scale = _entryScale;
        }
    } else if (_scale9Enabled) {
        // The press zoom and the shake pulse change the scale of these sprites, so it is reset
        // before the preferred size is given; otherwise a leftover zoom would multiply that size.
        r->setScale(_entryScale.x, _entryScale.y);
        r->setPreferredSize(_contentSize);
        scale = _entryScale;
    } else {
        if (button::hasBadSide(textureSize)) {
            r->setScale(_entryScale.x, _entryScale.y);
            return;
        }
        scale = Vec2(_contentSize.width / textureSize.width, _contentSize.height / textureSize.height);
        r->setScale(scale.x, scale.y);
    }
    r->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// Works like the other fits but keeps no scale, since no action here starts from the disabled
// look. When sliced it uses a scale of 1 rather than the entry scale.
void Button::disabledTextureScaleChangedWithSize() {
    if (!_buttonNormalRenderer) return;
    const bool ignoring = _ignoreSize && !_unifySize;
    Scale9Sprite* r = _buttonDisabledRenderer;
    if (ignoring) {
        if (!_scale9Enabled) r->setScale(_entryScale.x, _entryScale.y);
    } else if (_scale9Enabled) {
        r->setScale(1.0f);
        r->setPreferredSize(_contentSize);
    } else {
        if (button::hasBadSide(_disabledTextureSize)) {
            r->setScale(_entryScale.x, _entryScale.y);
            return;
        }
        r->setScale(_contentSize.width / _disabledTextureSize.width, _contentSize.height / _disabledTextureSize.height);
    }
    r->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Button::onEnter() {
    Widget::onEnter();
    // The scale the button has on entering the scene becomes the base for the fits, the title zoom
    // and the shake pulse. A scale set later is not picked up until the next onEnter.
    _entryScale = Vec2(getScaleX(), getScaleY());
}

// ---- press transitions --------------------------------------------------------

void Button::onPressStateChangedToPressed() {
    if (!_buttonNormalRenderer) return;
    // The latch lets a press through only from the normal look. A second press in a row does
    // nothing, and neither does a press on a disabled button, because disabling clears the latch
    // as well.
    if (!_normalLook) return;
    _normalLook = false;
    pauseShakeAction();
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // With a _zoomScale of 0.1 the pressed sprite grows to 1.1 within 0.05 seconds. The
            // hidden normal sprite takes that scale at once, and the title grows from its own
            // base, the entry scale, by the same 0.1.
            _buttonClickedRenderer->runAction(ScaleTo::create(0.05f, 1.0f + _zoomScale, 1.0f + _zoomScale));
            _buttonNormalRenderer->setScale(1.0f + _zoomScale, 1.0f + _zoomScale);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(
                    ScaleTo::create(0.05f, _entryScale.x + _zoomScale, _entryScale.y + _zoomScale));
            }
        }
        return;
    }
    // Without a pressed image the normal sprite stays visible and the press has to show in another
    // way, chosen by _pressType. A value other than 0 or 1 adds no effect.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    if (_pressType == 1) {
        // This effect scales the whole button and not just a sprite, so children move with it.
        // Stopping the actions first also ends those that other code has started on the button.
        stopAllActions();
        runAction(ScaleTo::create(0.1f, _restScale.x * 0.95f, _restScale.y * 0.95f));
    } else if (_pressType == 0) {
        setDark();
    }
}

void Button::onPressStateChangedToNormal() {
    if (!_buttonNormalRenderer) return;
    if (_normalLook) return;
    _normalLook = true;
    resumeShakeAction();
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Takes back the grey state that the disabled look sets when it has no image of its own.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    if (_pressedTextureLoaded) {
        // With the press action off, the press only swapped sprites, so there is no zoom to undo.
        if (!_pressedActionEnabled) return;
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(1.0f);
        _buttonClickedRenderer->setScale(1.0f);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            // Under _unifySize the title shrinks back over 0.05 seconds; otherwise it returns at
            // once.
            if (_unifySize) {
                _titleRenderer->runAction(ScaleTo::create(0.05f, _entryScale.x, _entryScale.y));
            } else {
                _titleRenderer->setScaleX(_entryScale.x);
                _titleRenderer->setScaleY(_entryScale.y);
            }
        }
        return;
    }
    _buttonNormalRenderer->stopAllActions();
    if (_titleRenderer) _titleRenderer->stopAllActions();
    if (_pressType == 1) {
        stopAllActions();
        // The release overshoots before it settles: from a rest scale of 1, the button goes from
        // 0.95 up to 1.05 and back to 1, in 0.1 seconds altogether.
        runAction(Sequence::create(ScaleTo::create(0.05f, _restScale.x * 1.05f, _restScale.y * 1.05f),
                                   ScaleTo::create(0.05f, _restScale.x, _restScale.y), nullptr));
    } else if (_pressType == 0) {
        restoreDark();
    }
}

void Button::onPressStateChangedToDisabled() {
    if (!_buttonNormalRenderer) return;
    // There is no check of the latch here, so disabling works from the normal and the pressed look
    // alike. Clearing it lets the next normal transition through, which is needed to undo what is
    // done below.
    _normalLook = false;
    if (!_disabledTextureLoaded) {
        // Without a disabled image the normal sprite stays in view and is greyed, provided it has
        // an image.
        if (_normalTextureLoaded) _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    } else {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

// ---- shake --------------------------------------------------------------------

void Button::createShakeRenderer() {
    // Calling this again keeps the existing copy, so startShakeAction can be called any number of
    // times.
    if (_buttonShakeRenderer) return;
    _buttonShakeRenderer = Scale9Sprite::create();
    if (!_buttonShakeRenderer) return;
    _buttonShakeRenderer->setScale9Enabled(false);
    addProtectedChild(_buttonShakeRenderer, button::kShakeZ, -1);
    if (!_normalFileName.empty()) button::load(_buttonShakeRenderer, _normalFileName, _normalTexType);
    if (_scale9Enabled) {
        _buttonShakeRenderer->setScale9Enabled(true);
        _buttonShakeRenderer->setCapInsets(_capInsetsNormal);
    }
    // The copy is fitted with the pressed image; without that refit a copy
    // made after the first draw would sit unfitted at the button's corner.
    markRefit(REFIT_NORMAL | REFIT_PRESSED);
}

void Button::startShakeAction() {
    createShakeRenderer();
    // The flag means that the effect is wanted, not that it is running. A press pauses the pulse
    // and leaves the flag set, so the return to the normal look can start it again;
    // stopShakeAction clears it.
    _shakeActive = true;
    resumeShakeAction();
}

void Button::resumeShakeAction() {
    if (!_buttonShakeRenderer || !_shakeActive) return;
    // One pulse at a time: starting the effect twice must not stack pulses.
    _buttonShakeRenderer->stopAllActions();
    // Each round begins by making the copy opaque and resetting its scale, because the round
    // before left it faded out and 0.2 larger. A round lasts 2 seconds: a wait of 0.1, 1.0 of
    // growing and fading, and a wait of 0.9.
    auto* pulse = Sequence::create(FadeIn::create(0.0f), ScaleTo::create(0.0f, _entryScale.x, _entryScale.y),
                                   DelayTime::create(0.1f),
                                   Spawn::create(ScaleTo::create(1.0f, _entryScale.x + 0.2f, _entryScale.y + 0.2f),
                                                 FadeOut::create(1.0f), nullptr),
                                   DelayTime::create(0.9f), nullptr);
    _buttonShakeRenderer->runAction(RepeatForever::create(pulse));
}

void Button::pauseShakeAction() {
    if (!_buttonShakeRenderer) return;
    _buttonShakeRenderer->stopAllActions();
    // A pulse can be stopped halfway, so scale and opacity are put back by hand; otherwise the
    // copy would stay enlarged and half faded.
    _buttonShakeRenderer->setScale(1.0f);
    _buttonShakeRenderer->setOpacity(255);
}

void Button::stopShakeAction() {
    // The flag is cleared so that the next normal transition does not revive the pulse. The copy
    // itself is kept for a later start.
    _shakeActive = false;
    pauseShakeAction();
}

// ---- looks --------------------------------------------------------------------

namespace button {

// The title and text widgets keep their colours under a grey button.
bool keepsColour(Node* child) {
    if (dynamic_cast<Label*>(child)) return true;
    auto* w = dynamic_cast<Widget*>(child);
    // A text widget is recognised by what it draws with: its virtual renderer is a Label. A widget
    // that returns null there counts as ordinary and is greyed.
    return w && dynamic_cast<Label*>(w->getVirtualRenderer());
}

}  // namespace button

void Button::setGrey() {
    if (!_buttonNormalRenderer) return;
    _buttonNormalRenderer->setGrey();
    _buttonClickedRenderer->setGrey();
    // Both the normal and the pressed sprite turn grey, but the disabled one is left alone, and so
    // is the title, whose colour is kept.
    for (Node* child : getChildren())
        if (!button::keepsColour(child)) child->setGrey();
}

void Button::restoreGrey() {
    if (!_buttonNormalRenderer) return;
    _buttonNormalRenderer->restoreGrey();
    _buttonClickedRenderer->restoreGrey();
    for (Node* child : getChildren())
        if (!button::keepsColour(child)) child->restoreGrey();
}

void Button::setDark() {
    if (!_buttonNormalRenderer) return;
    // Only the normal sprite is darkened: the press transition comes here just when there is no
    // pressed image, so that sprite is the one in view. Unlike grey, dark also covers labels and
    // the title.
    _buttonNormalRenderer->setDark();
    for (Node* child : getChildren()) child->setDark();
    if (_titleRenderer) _titleRenderer->setDark();
}

void Button::restoreDark() {
    if (!_buttonNormalRenderer) return;
    _buttonNormalRenderer->restoreDark();
    for (Node* child : getChildren()) child->restoreDark();
    if (_titleRenderer) _titleRenderer->restoreDark();
}

// ---- title --------------------------------------------------------------------

void Button::createTitleRendererIfNeeded() {
    if (_titleRenderer) return;
    Label* label = Label::create();
    if (!label) return;
    // The button holds a reference of its own besides the one from the child list, so the pointer
    // stays valid even if the label is removed from its parent.
    label->retain();
    _titleRenderer = label;
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, button::kTitleZ, -1);
}

void Button::setTitleText(const std::string& text) {
    // Setting an empty text on a button without a title ends here too, so no label is made for it.
    if (text == getTitleText()) return;
    createTitleRendererIfNeeded();
    if (!_titleRenderer) return;
    _titleRenderer->setString(text);
    // A label just created does not know the stored font size yet, so it is applied along with the
    // text.
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
    // Centring comes after the size update because it reads _contentSize, and it is needed even if
    // that size did not change, as for a new label.
    centreTitle();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) {
    createTitleRendererIfNeeded();
    if (_titleRenderer) _titleRenderer->setTextColor(Color4B(color, 255));
}

Color3B Button::getTitleColor() const {
    if (!_titleRenderer) return Color3B::WHITE;
    return Color3B(_titleRenderer->getTextColor());
}

// The size is remembered as an integer for every kind of font. It reaches the label for system
// fonts (_type 0) and font files (_type 1); a bitmap font (_type 2) is left as it is, and the
// stored value applies once another font is chosen.
void Button::setTitleFontSize(float size) {
    createTitleRendererIfNeeded();
    _fontSize = saturatingInt(size);
    if (!_titleRenderer) return;
    if (_type == 1) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
    } else if (_type == 0) {
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    }
    if (_type != 2) updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName) {
    createTitleRendererIfNeeded();
    if (!_titleRenderer) return;
    // The name decides the kind of font. One that is no existing file, such as "Arial", is taken
    // as a system font; an existing file with ".fnt" anywhere in its path, in upper or lower case,
    // is a bitmap font; any other file is loaded through the TTF configuration.
    if (!FileUtils::getInstance()->isFileExist(fontName)) {
        _titleRenderer->setSystemFontName(fontName);
        // _type still holds the previous kind here, so it must not be assigned before this check.
        if (_type == 1) _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = 0;
    } else if (button::lower(fontName).find(".fnt") != std::string::npos) {
        _titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO, 0);
        _type = 2;
    } else {
        // Starting from the current configuration keeps the label's other font settings; just the
        // path and the size are replaced.
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
        _type = 1;
    }
    _fontName = fontName;
    updateContentSize();
}

std::string Button::getTitleFontName() const {
    // Without a label the last stored name is returned; with one, the label is asked, by way of
    // the getter that fits its kind of font.
    if (!_titleRenderer) return _fontName;
    if (_type == 1) return _titleRenderer->getTTFConfig().fontFilePath;
    if (_type == 2) return _titleRenderer->getBMFontFilePath();
    return _titleRenderer->getSystemFontName();
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    createTitleRendererIfNeeded();
    if (_titleRenderer) _titleRenderer->setAlignment(hAlignment);
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    createTitleRendererIfNeeded();
    if (_titleRenderer) _titleRenderer->setAlignment(hAlignment, vAlignment);
}

void Button::setTitleLabel(Label* label) {
    if (!label || label == _titleRenderer) return;
    // The replaced title stays a protected child, which holds it on its own.
    label->retain();
    if (_titleRenderer) _titleRenderer->release();
    _titleRenderer = label;
    // A label that already has a parent is left where it is and is merely used as the title.
    if (!label->getParent()) addProtectedChild(label, button::kTitleZ, -1);
    centreTitle();
}

// ---- clone --------------------------------------------------------------------

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copySpecialProperties(Widget* widget) {
    if (!_buttonNormalRenderer) return;
    auto* model = dynamic_cast<Button*>(widget);
    if (!model || !model->_buttonNormalRenderer || !_buttonNormalRenderer) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    // Slices are switched before anything is copied, because the inset setters further down pass
    // their values on to the sprites only when slices are on.
    setScale9Enabled(model->_scale9Enabled);

    model->_buttonNormalRenderer->copyTo(_buttonNormalRenderer);
    _normalFileName = model->_normalFileName;
    _normalTextureSize = model->_normalTextureSize;
    _normalTexType = model->_normalTexType;
    _normalTextureLoaded = model->_normalTextureLoaded;
    // Takes the size anew from the copied sprite, sets the loaded flag from the name, and marks
    // the refit that the clone needs for its own content size.
    finishNormalLoad(_normalFileName);

    model->_buttonClickedRenderer->copyTo(_buttonClickedRenderer);
    _clickedFileName = model->_clickedFileName;
    _pressedTextureSize = model->_pressedTextureSize;
    _pressedTexType = model->_pressedTexType;
    _pressedTextureLoaded = model->_pressedTextureLoaded;
    finishPressedLoad(_clickedFileName);

    model->_buttonDisabledRenderer->copyTo(_buttonDisabledRenderer);
    _disabledFileName = model->_disabledFileName;
    _disabledTextureSize = model->_disabledTextureSize;
    _disabledTexType = model->_disabledTexType;
    _disabledTextureLoaded = model->_disabledTextureLoaded;
    finishDisabledLoad(_disabledFileName);

    // The insets follow the images because they are restricted to the texture sizes recorded just
    // above.
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    // A model without a title gives a clone without one. Otherwise the font name comes before the
    // size, since it sets the _type that setTitleFontSize goes by.
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    setPressedActionEnabled(model->_pressedActionEnabled);
    setZoomScale(model->_zoomScale);
}

}  // namespace ui
}  // namespace cairn
