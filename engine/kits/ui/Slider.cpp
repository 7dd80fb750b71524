/*
 * Turns a touch along a horizontal bar into a whole value from 0 to _maxPercent, and shows it by
 * the place of a ball and the length of a progress bar. Touch handlers pass the point through
 * percentAtTouch() to setPercent() and then notify the callbacks. Loading a bar image or changing
 * the size only marks a refit; adaptRenderers() does the work later and ends in setPercent(),
 * because the ball's place depends on the fitted _barLength. Until initRenderer() has built the
 * sprites, _barRenderer is null and the methods that need them return early.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/MathBase.h"
#include "core/Touch.h"
#include "renderer/GLProgramState.h"
#include "scene2d/Camera.h"
#include "scene2d/Sprite.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetTextures.h"

namespace cairn {
namespace ui {

namespace slider {

// Tests against the node's own content box in its own space, so the node's scale and position, and
// those of its parents, are taken into account.
bool screenPointIn(const Node* node, const Vec2& pt, const Camera* camera) {
    const Size& s = node->getContentSize();
    return isScreenPointInRect(pt, camera, node->getWorldToNodeTransform(), Rect(0, 0, s.width, s.height), nullptr);
}

}  // namespace slider

Slider::Slider() {
    declareDrawnRect<Slider>(DrawnRect::NOTHING);
    setTouchEnabled(true);
    // Nothing has been fitted yet, so the first adaptRenderers() must handle both bars.
    markRefit(REFIT_BOTH);
}

Slider::~Slider() { _eventCallback = nullptr; }

Slider* Slider::create() {
    auto* s = new (std::nothrow) Slider();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    if (s) s->release();
    return nullptr;
}

// Loads just the bar and the normal ball. The progress bar stays without an image until
// loadProgressBarTexture(), and the ball shows presses by growing until it gets a pressed image.
Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(barTextureName, resType);
    s->loadSlidBallTextureNormal(normalBallTextureName, resType);
    return s;
}

Ref* Slider::createInstance() { return create(); }

void Slider::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    // A Scale9Sprite starts out sliced, so both bars are switched to plain drawing here.
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // Anchored at its left edge, the progress bar grows to the right as the value rises.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer, -2, -1);
    addProtectedChild(_progressBarRenderer, -2, -1);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    // The ball node draws nothing itself; cascading hands its colour and opacity on to the three
    // sprites inside it.
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    // The higher z order puts the ball above both bars.
    addProtectedChild(_slidBallRenderer, -1, -1);
}

// ---- loading ----------------------------------------------------------------

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    if (!_barRenderer) return;
    _textureFile = fileName;
    _barTexType = resType;
    if (fileName.empty())
        _barRenderer->resetRender();
    else
        loadWidgetTexture(_barRenderer, fileName, resType);
    // A widget with a size of its own that was never given one takes the image's size, or the bar
    // would be fitted to nothing.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _barRenderer->getContentSize();
    applyBarTexture();
}

// Records the whole image's size and rect, which later fits and inset changes start from. Call it
// while the renderer still holds the uncut, unstretched image. Both bars are marked, as the
// widget's size may follow the new image.
void Slider::applyBarTexture() {
    if (!_barRenderer) return;
    reapplyColorAndOpacity();
    markRefit(REFIT_BOTH);
    fitContentSizeToRenderer(_barRenderer->getContentSize());
    _barTextureSize = _barRenderer->getContentSize();
    _originalBarRect = _barRenderer->getTextureRect();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    if (!_barRenderer) return;
    _progressBarTextureFile = fileName;
    _progressBarTexType = resType;
    if (fileName.empty())
        _progressBarRenderer->resetRender();
    else
        loadWidgetTexture(_progressBarRenderer, fileName, resType);
    applyProgressBarTexture();
}

void Slider::applyProgressBarTexture() {
    if (!_barRenderer) return;
    reapplyColorAndOpacity();
    // Whatever anchor loading or copying left behind, the left edge is what setPercent() and the
    // fit rely on.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _originalProgressBarRect = _progressBarRenderer->getTextureRect();
    // The widget's size follows the bar image and not this one, so the bar itself needs no refit.
    markRefit(REFIT_PROGRESS_BAR);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType texType) {
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    if (!_barRenderer) return;
    _slidBallNormalTextureFile = normal;
    _ballNTexType = resType;
    if (normal.empty())
        _slidBallNormalRenderer->init();
    else
        loadWidgetTexture(_slidBallNormalRenderer, normal, resType);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    if (!_barRenderer) return;
    _slidBallPressedTextureFile = pressed;
    // onPressStateChangedToPressed() reads this flag to choose between swapping sprites and
    // enlarging the normal ball.
    _isSliderBallPressedTextureLoaded = !pressed.empty();
    _ballPTexType = resType;
    if (pressed.empty())
        _slidBallPressedRenderer->init();
    else
        loadWidgetTexture(_slidBallPressedRenderer, pressed, resType);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    if (!_barRenderer) return;
    _slidBallDisabledTextureFile = disabled;
    // Tells onPressStateChangedToDisabled() whether there is an image to swap in or the normal
    // ball has to be greyed.
    _isSliderBallDisabledTexturedLoaded = !disabled.empty();
    _ballDTexType = resType;
    if (disabled.empty())
        _slidBallDisabledRenderer->init();
    else
        loadWidgetTexture(_slidBallDisabledRenderer, disabled, resType);
    reapplyColorAndOpacity();
}

// ---- value ------------------------------------------------------------------

void Slider::setPercent(int percent) {
    if (!_barRenderer) return;
    int r = percent > _maxPercent ? _maxPercent : percent;
    if (r < 1) r = 0;
    _percent = r;
    // setMaxPercent() refuses zero and negative values, which keeps this division defined.
    const float ratio = static_cast<float>(r) / static_cast<float>(_maxPercent);
    const float x = _barLength * ratio;
    _slidBallRenderer->setPosition(x, _contentSize.height / 2);
    if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(Size(x, _contentSize.height));
    } else {
        Rect rect = _progressBarRenderer->getTextureRect();
        // The picture is cut, not squeezed. An 80 wide image at a quarter shows its first 20
        // texels' worth, and the fit's x scale of 200 / 80 = 2.5 draws them 50 wide, ending at the
        // ball.
        rect.size.width = _progressBarTextureSize.width * ratio;
        _progressBarRenderer->setTextureRect(rect, _progressBarRenderer->isTextureRectRotated(), rect.size);
    }
}

void Slider::setMaxPercent(int percent) {
    // The value is a fraction of the maximum; a slider reports nothing, so
    // a maximum it cannot divide by is dropped silently.
    if (percent <= 0) return;
    _maxPercent = percent;
}

float Slider::percentAtTouch(const Vec2& pt) const {
    // Before the first fit there is no bar to measure against.
    if (_barLength <= 0) return 0;
    Vec3 p;
    // The base version is named because this class's hitTest() never fills the point. Its answer
    // is ignored, since a drag may well leave the bar.
    Widget::hitTest(pt, _hittedByCamera, &p);
    const float value = p.x / _barLength * static_cast<float>(_maxPercent);
    // Written as a negation so that NaN also gives 0. With a bar of 200 and a maximum of 50, x =
    // 60 gives 15, x = -10 gives 0 and x = 230 gives 57.5, cut to 50.
    if (!(value > 0)) return 0;
    return std::min(value, static_cast<float>(_maxPercent));
}

// ---- touch ------------------------------------------------------------------

bool Slider::hitTest(const Vec2& pt, const Camera* camera, Vec3*) const {
    if (!_barRenderer) return false;
    if (slider::screenPointIn(_slidBallNormalRenderer, pt, camera)) return true;
    return slider::screenPointIn(_barRenderer, pt, camera);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // The touch callbacks may drop the slider.
    retain();
    const bool pass = Widget::onTouchBegan(touch, event);
    // The base call has to come first, as _hitted and the start position are read after it. A
    // press anywhere on the bar makes the value jump there before the event goes out.
    if (_hitted) {
        setPercent(cairn::saturatingCast<int>(percentAtTouch(_touchBeganPosition)));
        notifySliderEvent(EventType::ON_SLIDEBALL_DOWN);
    }
    release();
    // The result was kept in a local because release() may have destroyed the slider.
    return pass;
}

// Does not call the base handler: the value keeps following the finger's x even off the slider.
// The event goes out on each move, whether or not the value changed.
void Slider::onTouchMoved(Touch* touch, Event*) {
    retain();
    _touchMovePosition = touch->getLocation();
    setPercent(cairn::saturatingCast<int>(percentAtTouch(_touchMovePosition)));
    notifySliderEvent(EventType::ON_PERCENTAGE_CHANGED);
    release();
}

// The value stays as the last press or move left it; the lift position is not measured. Listeners
// get a change event first and then the release.
void Slider::onTouchEnded(Touch* touch, Event* event) {
    retain();
    Widget::onTouchEnded(touch, event);
    notifySliderEvent(EventType::ON_PERCENTAGE_CHANGED);
    notifySliderEvent(EventType::ON_SLIDEBALL_UP);
    release();
}

// A cancelled drag keeps the value it had reached and reports no change event.
void Slider::onTouchCancelled(Touch* touch, Event* event) {
    retain();
    Widget::onTouchCancelled(touch, event);
    notifySliderEvent(EventType::ON_SLIDEBALL_CANCEL);
    release();
}

// The slider is held across both calls, since the first callback may drop the last outside
// reference and the second is read from the object afterwards. That second callback gets
// ON_PERCENTAGE_CHANGED whatever the type.
void Slider::notifySliderEvent(EventType type) {
    retain();
    if (_eventCallback) _eventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(EventType::ON_PERCENTAGE_CHANGED));
    release();
}

// ---- looks ------------------------------------------------------------------

void Slider::onPressStateChangedToNormal() {
    if (!_barRenderer) return;
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    // Undoes the grey program of the disabled look; the scale below undoes the pressed zoom.
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState(_slidBallNormalRenderer->getTexture()));
    _slidBallNormalRenderer->setScale(1.0f);
}

void Slider::onPressStateChangedToPressed() {
    if (!_barRenderer) return;
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState(_slidBallNormalRenderer->getTexture()));
    if (_isSliderBallPressedTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    } else {
        // Without a pressed image the ball grows instead: a _zoomScale of 0.1 draws it at 1.1
        // times its size.
        _slidBallNormalRenderer->setScale(1.0f + _zoomScale);
    }
}

void Slider::onPressStateChangedToDisabled() {
    if (!_barRenderer) return;
    if (!_isSliderBallDisabledTexturedLoaded) {
        // The grey program stays on the sprite until a change to normal or pressed sets the normal
        // one again.
        _slidBallNormalRenderer->setGLProgramState(getGrayGLProgramState(_slidBallNormalRenderer->getTexture()));
    } else {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    }
    _slidBallNormalRenderer->setScale(1.0f);
    _slidBallPressedRenderer->setVisible(false);
}

// ---- nine-slice and insets --------------------------------------------------

void Slider::setScale9Enabled(bool able) {
    if (!_barRenderer) return;
    // Repeating the current state must stop here: a second switch on would save the forced false
    // as the size mode to restore.
    if (able == _scale9Enabled) return;
    // Set before the size mode changes, because ignoreContentAdaptWithSize() refuses true while
    // this flag is on and would block the restore when slicing is switched off.
    _scale9Enabled = able;
    _barRenderer->setScale9Enabled(able);
    _progressBarRenderer->setScale9Enabled(able);
    if (able) {
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        // The call above has just overwritten _prevIgnoreSize with false, so the earlier mode is
        // written back for the day slicing goes off.
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Insets given while slicing was off were only stored; running them through the setters again
    // applies them.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    markRefit(REFIT_BOTH);
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    // Sliced bars are always sized by the widget.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Slider::setCapInsets(const Rect& capInsets) {
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    if (!_barRenderer) return;
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (!_scale9Enabled) return;
    // Insets are measured on the whole image, so its rect and size come back before they are set;
    // the fit may have stretched the renderer.
    _barRenderer->setTextureRect(_originalBarRect, _barRenderer->isTextureRectRotated(), _barTextureSize);
    _barRenderer->setCapInsets(_capInsetsBarRenderer);
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets) {
    if (!_barRenderer) return;
    _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (!_scale9Enabled) return;
    // setPercent() may have cut this rect down to the current value, so the whole image is
    // restored before the insets go on.
    _progressBarRenderer->setTextureRect(_originalProgressBarRect, _progressBarRenderer->isTextureRectRotated(),
                                         _progressBarTextureSize);
    _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
}

// ---- fitting ----------------------------------------------------------------

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    // The bar's length, both scales and the vertical centre all come from the content size.
    markRefit(REFIT_BOTH);
}

// The bar goes first because its fit sets _barLength, which the progress bar's fit reads through
// setPercent().
void Slider::adaptRenderers() {
    if (refitPending(REFIT_BAR)) {
        fitBarRenderer();
        refitDone(REFIT_BAR);
    }
    if (refitPending(REFIT_PROGRESS_BAR)) {
        fitProgressBarRenderer();
        refitDone(REFIT_PROGRESS_BAR);
    }
}

void Slider::fitBarRenderer() {
    if (!_barRenderer) return;
    _barLength = _contentSize.width;
    if (_unifySize) {
        _barRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreSize) {
        // Here the widget takes its size from the image, so the image is drawn unscaled.
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(_contentSize);
        // Clears a stretch left from unsliced drawing, which would otherwise multiply the
        // preferred size.
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width <= 0 || _barTextureSize.height <= 0) {
        // With no image there is no size to divide by.
        _barRenderer->setScale(1.0f);
    } else {
        // A 100 by 10 image in a 200 by 20 widget is scaled by 2 on both axes.
        _barRenderer->setScaleX(_contentSize.width / _barTextureSize.width);
        _barRenderer->setScaleY(_contentSize.height / _barTextureSize.height);
    }
    _barRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    // The value is unchanged but the bar's length may not be, so ball and progress are placed
    // again.
    setPercent(_percent);
}

void Slider::fitProgressBarRenderer() {
    if (!_barRenderer) return;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(_contentSize);
    } else if (_scale9Enabled && !_ignoreSize) {
        _progressBarRenderer->setPreferredSize(_contentSize);
        _progressBarRenderer->setScale(1.0f);
    } else if (!_scale9Enabled) {
        // Also runs when the widget is sized by its image: that size is the bar's, and the
        // progress image is stretched to match it.
        const Size& ts = _progressBarTextureSize;
        if (ts.width <= 0 || ts.height <= 0) {
            _progressBarRenderer->setScale(1.0f);
            // There is no picture to place or cut; the ball keeps the position it already has.
            return;
        }
        _progressBarRenderer->setScaleX(_contentSize.width / ts.width);
        _progressBarRenderer->setScaleY(_contentSize.height / ts.height);
    }
    _progressBarRenderer->setPosition(0.0f, _contentSize.height / 2);
    setPercent(_percent);
}

// The bar stands for the whole widget when its natural size is asked for; progress bar and ball do
// not count.
Node* Slider::getVirtualRenderer() { return _barRenderer; }

Size Slider::getVirtualRendererSize() const { return _barRenderer ? _barRenderer->getContentSize() : Size::ZERO; }

// ---- files and clone --------------------------------------------------------

RenderFileInfo Slider::getBackFile() const { return widgetTextureInfo(_barTexType, _textureFile); }

RenderFileInfo Slider::getProgressBarFile() const {
    return widgetTextureInfo(_progressBarTexType, _progressBarTextureFile);
}

RenderFileInfo Slider::getBallNormalFile() const {
    return widgetTextureInfo(_ballNTexType, _slidBallNormalTextureFile);
}

RenderFileInfo Slider::getBallPressedFile() const {
    return widgetTextureInfo(_ballPTexType, _slidBallPressedTextureFile);
}

RenderFileInfo Slider::getBallDisabledFile() const {
    return widgetTextureInfo(_ballDTexType, _slidBallDisabledTextureFile);
}

void Slider::copySpecialProperties(Widget* widget) {
    if (!_barRenderer) return;
    // A widget of another kind, or one without renderers, leaves this slider as it is.
    auto* model = dynamic_cast<Slider*>(widget);
    if (!model || !model->_barRenderer || !_barRenderer) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    // Comes before the images, so that both bars are in the model's drawing mode when their sizes
    // are recorded.
    setScale9Enabled(model->_scale9Enabled);
    // The model's renderers are stretched and cut to its size and value; the
    // copy starts from the whole images, or its texture sizes would be the
    // cut ones.
    model->_barRenderer->copyTo(_barRenderer);
    _barRenderer->setTextureRect(model->_originalBarRect, _barRenderer->isTextureRectRotated(), model->_barTextureSize);
    // Must follow the restored rect directly, since it records the renderer's present size and
    // rect as the whole image's.
    applyBarTexture();
    model->_progressBarRenderer->copyTo(_progressBarRenderer);
    _progressBarRenderer->setTextureRect(model->_originalProgressBarRect, _progressBarRenderer->isTextureRectRotated(),
                                         model->_progressBarTextureSize);
    applyProgressBarTexture();
    // The ball sprites are neither cut nor stretched by the fit, so handing over their frames is
    // enough.
    _slidBallNormalRenderer->setSpriteFrame(model->_slidBallNormalRenderer->getSpriteFrame());
    reapplyColorAndOpacity();
    _slidBallPressedRenderer->setSpriteFrame(model->_slidBallPressedRenderer->getSpriteFrame());
    reapplyColorAndOpacity();
    _slidBallDisabledRenderer->setSpriteFrame(model->_slidBallDisabledRenderer->getSpriteFrame());
    reapplyColorAndOpacity();
    setPercent(model->_percent);
    _maxPercent = model->_maxPercent;
    // Set here by hand because the images arrived as frames and not through the loaders that
    // normally keep these flags.
    _isSliderBallPressedTextureLoaded = model->_isSliderBallPressedTextureLoaded;
    _isSliderBallDisabledTexturedLoaded = model->_isSliderBallDisabledTexturedLoaded;
    // The copy calls the same callbacks as the model but passes itself as the sender.
    _eventCallback = model->_eventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

}  // namespace ui
}  // namespace cairn
