/*
 * Keeps one Scale9Sprite in step with the widget's texture, size and slicing mode. Loading a
 * texture, toggling slicing or resizing marks a refit, and adaptRenderers later applies the
 * content size to the sprite in one go. The measured texture size feeds both the widget's content
 * size and the clamping of cap insets, so a texture has to be loaded before insets are set. Most
 * methods return early while the sprite doesn't exist.
 */
#include "ui/ImageView.h"

#include <new>

#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace ui {

ImageView::ImageView() {
    declareDrawnRect<ImageView>(DrawnRect::NOTHING);
    // Starts with a refit pending, so the first adaptRenderers places the sprite even if nothing
    // else changes.
    markRefit(REFIT_IMAGE);
}

ImageView* ImageView::create() {
    auto* v = new (std::nothrow) ImageView();
    if (v && v->init()) {
        v->autorelease();
        return v;
    }
    // A failed init drops the reference that new gave; on success autorelease takes it over.
    if (v) v->release();
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* v = new (std::nothrow) ImageView();
    if (v && v->init(imageFileName, texType)) {
        v->autorelease();
        return v;
    }
    if (v) v->release();
    return nullptr;
}

Ref* ImageView::createInstance() { return create(); }

bool ImageView::init() {
    if (!Widget::init()) return false;
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) return false;
    // Has an effect only once initRenderer has made the sprite, so the base init runs first.
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer() {
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer, -1, -1);
}

// Order matters here: the sprite is loaded first, then measured, and the measured size drives the
// content size. A type other than LOCAL or PLIST loads nothing but is still recorded.
void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (!_imageRenderer) return;
    if (fileName.empty()) return;
    _textureFile = fileName;
    _imageTexType = texType;
    if (texType == TextureResType::LOCAL)
        _imageRenderer->initWithFile(fileName);
    else if (texType == TextureResType::PLIST)
        _imageRenderer->initWithSpriteFrameName(fileName);
    // A widget with a fixed size that was left at zero takes the image's size, so it doesn't end
    // up invisible.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _imageRenderer->getContentSize();
    _imageTextureSize = _imageRenderer->getContentSize();
    reapplyColorAndOpacity();
    fitContentSizeToRenderer(_imageTextureSize);
    markRefit(REFIT_IMAGE);
}

void ImageView::setTextureRect(const Rect& rect) {
    if (!_imageRenderer) return;
    if (!_scale9Enabled) _imageRenderer->getSprite()->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (!_imageRenderer) return;
    if (enabled == _scale9Enabled) return;
    // Set before the calls below, because ignoreContentAdaptWithSize and setCapInsets both read
    // it. When slicing goes off, a remembered true would otherwise be refused.
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    if (enabled) {
        const bool saved = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        // The call above has just overwritten _prevIgnoreSize with false, so the earlier choice is
        // put back. A widget that ignored its size (true) thus returns to true when slicing is
        // turned off.
        _prevIgnoreSize = saved;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Insets given while slicing was off were stored without reaching the sprite; this hands them
    // over.
    setCapInsets(_capInsets);
    markRefit(REFIT_IMAGE);
}

// While slicing, a request for true is dropped and not remembered. A request for false goes
// through and becomes the value restored later.
void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    // Slices need a size of their own.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const Rect& capInsets) {
    if (!_imageRenderer) return;
    // The clamped rectangle replaces the requested one. With no texture loaded the size is zero,
    // so insets with a positive width and height shrink to an empty rectangle.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled) _imageRenderer->setCapInsets(_capInsets);
}

void ImageView::setBlendFunc(const BlendFunc& blendFunc) {
    if (!_imageRenderer) return;
    _imageRenderer->setBlendFunc(blendFunc);
}

const BlendFunc& ImageView::getBlendFunc() const {
    // Static because the method returns a reference, which has to outlive the call when there is
    // no sprite.
    static const BlendFunc none = BlendFunc::ALPHA_PREMULTIPLIED;
    return _imageRenderer ? _imageRenderer->getBlendFunc() : none;
}

void ImageView::setGLProgram(GLProgram* glProgram) {
    if (!_imageRenderer) return;
    Widget::setGLProgram(glProgram);
    _imageRenderer->setGLProgram(glProgram);
}

void ImageView::setGLProgramState(GLProgramState* glProgramState) {
    if (!_imageRenderer) return;
    Widget::setGLProgramState(glProgramState);
    _imageRenderer->setGLProgramState(glProgramState);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_IMAGE);
}

// Does the work at most once per mark, however many setters ran before it. The sprite is sized to
// the content size and put at its centre.
void ImageView::adaptRenderers() {
    if (!_imageRenderer) return;
    if (!refitPending(REFIT_IMAGE)) return;
    refitDone(REFIT_IMAGE);
    _imageRenderer->setPreferredSize(_contentSize);
    _imageRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* ImageView::createCloneInstance() { return ImageView::create(); }

void ImageView::copySpecialProperties(Widget* widget) {
    if (!_imageRenderer) return;
    auto* model = dynamic_cast<ImageView*>(widget);
    if (!model || !model->_imageRenderer || !_imageRenderer) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // The texture comes before the insets, so that they are clamped against the copied image's
    // size and not the old one. An empty name in the model leaves this widget's image alone.
    loadTexture(model->_textureFile, model->_imageTexType);
    setCapInsets(model->_capInsets);
}

}  // namespace ui
}  // namespace cairn
