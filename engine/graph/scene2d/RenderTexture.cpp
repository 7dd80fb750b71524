#include "scene2d/RenderTexture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/ccUtils.h"
#include "core/Configuration.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/CullView.h"
#include "scene2d/SceneHost.h"
#include "scene2d/Sprite.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(RenderTexture,
                         "draws the texture that its children and scripts drew into, whatever reached it");

namespace rendertexture {
bool hasQcomExtension() { return Configuration::getInstance()->checkForGLExtension("GL_QCOM"); }

std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace rendertexture

RenderTexture* RenderTexture::create(int w, int h) { return create(w, h, Texture2D::PixelFormat::RGBA8888, 0); }

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) { return create(w, h, format, 0); }

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    auto* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    if (rt) rt->release();
    return nullptr;
}

RenderTexture::~RenderTexture() {
    // Begun and never ended: its address must not end another's target.
    if (_begun) CullView::endTarget(this);
    relink(_sprite, nullptr);
    CC_SAFE_RELEASE(_sprite);
    glstate::deleteFramebuffer(_FBO);
    glstate::deleteRenderbuffer(_depthRenderBuffer);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(w, h, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    if (w <= 0 || h <= 0) {
        cairn::log("RenderTexture: bad size %dx%d", w, h);
        return false;
    }
    // The pixel size is checked before anything is allocated: past the
    // image limit no texture could hold it, and the products below would
    // overflow.
    const float scale = SceneHost::get()->getContentScaleFactor();
    const double pixelsW = static_cast<double>(w) * scale, pixelsH = static_cast<double>(h) * scale;
    if (!(pixelsW >= 1 && pixelsH >= 1 && pixelsW <= kMaxImageSide && pixelsH <= kMaxImageSide)) {
        cairn::log("RenderTexture: size %dx%d is outside 1 to %u pixels a side", w, h,
                   static_cast<unsigned>(kMaxImageSide));
        return false;
    }
    if (!Node::init()) return false;
    _rtTextureRect = _fullRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    const int pw = saturatingCast<int>(pixelsW);
    const int ph = saturatingCast<int>(pixelsH);
    _fullviewPort = Rect(0, 0, static_cast<float>(pw), static_cast<float>(ph));

    _oldFBO = glstate::current(glstate::kFramebuffer).framebuffer;
    int powW = pw, powH = ph;
    if (!Configuration::getInstance()->supportsNPOT()) {
        powW = ccNextPOT(pw);
        powH = ccNextPOT(ph);
    }
    const size_t dataLen = static_cast<size_t>(powW) * static_cast<size_t>(powH) * 4;
    void* data = std::calloc(dataLen, 1);
    if (!data) {
        cairn::log("RenderTexture: not enough memory for %dx%d pixels", powW, powH);
        return false;
    }
    _pixelFormat = format;

    auto makeTexture = [&]() -> RefPtr<Texture2D> {
        auto* texture = new (std::nothrow) Texture2D();
        if (!texture) return nullptr;
        RefPtr<Texture2D> held = texture;
        texture->release();
        if (!texture->initWithData(data, static_cast<ssize_t>(dataLen), _pixelFormat, powW, powH,
                                   Size(static_cast<float>(pw), static_cast<float>(ph))))
            return nullptr;
        return held;
    };
    _texture = makeTexture();
    if (!_texture) {
        std::free(data);
        cairn::log("RenderTexture: cannot create the %dx%d texture", powW, powH);
        return false;
    }
    const GLuint oldRBO = glstate::current(glstate::kRenderbuffer).renderbuffer;
    if (rendertexture::hasQcomExtension()) {
        _textureCopy = makeTexture();
        if (!_textureCopy) {
            std::free(data);
            _texture = nullptr;
            return false;
        }
    }

    // A second init draws into buffers of its own; the first one's would
    // otherwise stay allocated for the node's life.
    glstate::deleteFramebuffer(_FBO);
    glstate::deleteRenderbuffer(_depthRenderBuffer);
    _FBO = _depthRenderBuffer = 0;
    _depthAndStencilFormat = 0;
    glGenFramebuffers(1, &_FBO);
    glstate::bindFramebuffer(_FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    if (depthStencilFormat != 0) {
        _depthAndStencilFormat = depthStencilFormat;
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glstate::bindRenderbuffer(_depthRenderBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(powW),
                              static_cast<GLsizei>(powH));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    }
    _texture->setAntiAliasTexParameters();
    if (_textureCopy) _textureCopy->setAntiAliasTexParameters();

    setSprite(Sprite::createWithTexture(_texture));
    if (_sprite) {
        _sprite->setFlippedY(true);
        _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
        _sprite->setOpacityModifyRGB(true);
    }
    glstate::bindRenderbuffer(oldRBO);
    glstate::bindFramebuffer(_oldFBO);
    _autoDraw = false;
    if (_sprite) addChild(_sprite);
    std::free(data);
    return _sprite != nullptr;
}

Node* RenderTexture::linkedNode() const { return _sprite; }

void RenderTexture::setSprite(Sprite* sprite) {
    // The sprite is visited inside this node: one that holds it, through
    // any list or link, would draw it inside itself for ever.
    if (sprite == _sprite || !canLink(sprite, "RenderTexture::setSprite")) return;
    CC_SAFE_RETAIN(sprite);
    relink(_sprite, sprite);
    CC_SAFE_RELEASE(_sprite);
    _sprite = sprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

Mat4 RenderTexture::orthoAdjustment() const {
    const Size size = SceneHost::get()->getWinSizeInPixels();
    const Size texSize = _texture->getContentSizeInPixels();
    const float widthRatio = size.width / texSize.width;
    const float heightRatio = size.height / texSize.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                      -1, 1, &orthoMatrix);
    return orthoMatrix;
}

void RenderTexture::begin() { beginRendering(); }

// One render texture draws into itself once at a time: a second begin would
// add its one group command into the group it opened, and the renderer
// would walk that group without end.
bool RenderTexture::beginRendering() {
    if (_begun) {
        cairn::log("RenderTexture: begin while already begun ignored");
        return false;
    }
    // Made without an init (or a failed one), it has nothing to draw into.
    if (!_texture) {
        cairn::log("RenderTexture: begin without a texture ignored");
        return false;
    }
    _begun = true;
    // The renderer holds this texture's commands until it next renders,
    // which may come after the scene (or a script) let go of it: the frame's
    // pool keeps it alive until then, since the drain follows the render.
    retain();
    autorelease();
    SceneHost* host = SceneHost::get();
    SceneHost::matrices().projection().push();
    _projectionMatrix = SceneHost::matrices().projection().top();
    SceneHost::modelViewStack().push();
    _transformMatrix = SceneHost::modelViewStack().top();
    if (!_keepMatrix) {
        host->setProjection(host->getProjection());
        SceneHost::matrices().projection().multiply(orthoAdjustment());
    }
    // What is visited until the end draws into the texture, through the
    // viewport the begin step sets, not into the window.
    CullView::beginTarget(this, SceneHost::matrices().projection().top(), _fullviewPort.size,
                          _depthAndStencilFormat == GL_DEPTH24_STENCIL8_OES);
    _groupCommand.init(_globalZOrder);
    Renderer* renderer = host->getRenderer();
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this]() { onBegin(); };
    renderer->addCommand(&_beginCommand);
    return true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}
void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);
    if (!beginRendering()) return;
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this]() { onClear(); };
    SceneHost::get()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::end() {
    // Without its begin, end would pop matrices and a render group that
    // belong to someone else.
    if (!_begun) {
        cairn::log("RenderTexture: end without begin ignored");
        return;
    }
    _begun = false;
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this]() { onEnd(); };
    SceneHost* host = SceneHost::get();
    Renderer* renderer = host->getRenderer();
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    SceneHost::matrices().projection().pop();
    SceneHost::modelViewStack().pop();
    CullView::endTarget(this);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Inside an open begin the end below would close the caller's.
    if (_begun) {
        cairn::log("RenderTexture: clear while begun ignored");
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue) {
    setClearDepth(depthValue);
    if (!beginRendering()) return;
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this]() { onClearDepth(); };
    SceneHost::get()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    const glstate::Saved saved = glstate::save(glstate::kClearStencil);
    glstate::setClearStencil(stencilValue);
    glstate::clear(GL_STENCIL_BUFFER_BIT);
    glstate::restore(saved);
}

void RenderTexture::onBegin() {
    SceneHost* host = SceneHost::get();
    _oldProjMatrix = SceneHost::matrices().projection().top();
    SceneHost::matrices().projection().load(_projectionMatrix);
    _oldTransMatrix = SceneHost::modelViewStack().top();
    SceneHost::modelViewStack().load(_transformMatrix);
    if (!_keepMatrix) {
        host->setProjection(host->getProjection());
        SceneHost::matrices().projection().multiply(orthoAdjustment());
    }
    const Size viewport = _fullviewPort.size;
    const Vec2 ratio(viewport.width / _fullRect.size.width, viewport.height / _fullRect.size.height);
    const Vec2 origin((_fullRect.origin.x - _rtTextureRect.origin.x) * ratio.x,
                      (_fullRect.origin.y - _rtTextureRect.origin.y) * ratio.y);
    glstate::setViewport(saturatingCast<GLint>(origin.x), saturatingCast<GLint>(origin.y),
                         saturatingCast<GLsizei>(viewport.width), saturatingCast<GLsizei>(viewport.height));
    _oldFBO = glstate::current(glstate::kFramebuffer).framebuffer;
    glstate::bindFramebuffer(_FBO);
    if (_textureCopy) {
        // Some drivers need the attachment cleared before drawing; a copy
        // takes the clear so the texture keeps its content.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        glstate::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::onEnd() {
    SceneHost* host = SceneHost::get();
    glstate::bindFramebuffer(_oldFBO);
    host->setViewport();
    const auto& vp = Camera::getDefaultViewport();
    glstate::setViewport(saturatingCast<GLint>(vp._left), saturatingCast<GLint>(vp._bottom),
                         saturatingCast<GLsizei>(vp._width), saturatingCast<GLsizei>(vp._height));
    SceneHost::matrices().projection().load(_oldProjMatrix);
    SceneHost::modelViewStack().load(_oldTransMatrix);
}

void RenderTexture::onClear() {
    // Only the clear values of the buffers cleared, and the depth writes a
    // depth clear needs, are put back.
    auto piecesIf = [this](GLbitfield buffer, uint32_t pieces) { return (_clearFlags & buffer) ? pieces : 0u; };
    const glstate::Saved color = glstate::save(piecesIf(GL_COLOR_BUFFER_BIT, glstate::kClearColor));
    const glstate::Saved depth =
        glstate::save(piecesIf(GL_DEPTH_BUFFER_BIT, glstate::kClearDepth | glstate::kDepthWrite));
    const glstate::Saved stencil = glstate::save(piecesIf(GL_STENCIL_BUFFER_BIT, glstate::kClearStencil));
    if (_clearFlags & GL_COLOR_BUFFER_BIT)
        glstate::setClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glstate::setClearDepth(_clearDepth);
        glstate::setDepthWrite(true);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) glstate::setClearStencil(_clearStencil);
    glstate::clear(_clearFlags);
    glstate::restore(color);
    glstate::restore(depth);
    glstate::restore(stencil);
}

void RenderTexture::onClearDepth() {
    const glstate::Saved saved = glstate::save(glstate::kClearDepth);
    glstate::setClearDepth(_clearDepth);
    glstate::clear(GL_DEPTH_BUFFER_BIT);
    glstate::restore(saved);
}

void RenderTexture::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    SceneHost::modelViewStack().push(_modelViewTransform);
    if (_sprite) _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    SceneHost::modelViewStack().pop();
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (!_autoDraw || !beginRendering()) return;
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this]() { onClear(); };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    for (Node* child : _children) {
        if (child != _sprite) child->visit(renderer, transform, flags);
    }
    end();
}

std::string RenderTexture::savePathFor(const std::string& fileName) {
    if (fileName.empty() || fileName[0] == '/' || fileName.find('\\') != std::string::npos) return "";
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= fileName.size()) {
        size_t slash = fileName.find('/', start);
        if (slash == std::string::npos) slash = fileName.size();
        const std::string part = fileName.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty()) return "";
    std::string normalized;
    for (const std::string& part : parts) {
        if (!normalized.empty()) normalized += '/';
        normalized += part;
    }
    FileUtils* files = FileUtils::getInstance();
    if (!files) return "";
    std::string root = files->getWritablePath();
    if (root.empty()) return "";
    if (root.back() != '/') root += '/';
    return root + normalized;
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format, bool isRGBA, SaveCallback callback) {
    return saveToFile(fileName, isRGBA, std::move(callback));
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
    const std::string path = savePathFor(fileName);
    if (path.empty()) {
        cairn::log("RenderTexture: refusing to save to \"%s\": not a file name under the writable path",
                   fileName.c_str());
        return false;
    }
    const bool png = rendertexture::lowerCase(fileName).find(".png") != std::string::npos;
    const bool keepAlpha = png ? isRGBA : false;
    _saveRequests.remove_if([](const SaveRequest& r) { return r.done; });
    _saveRequests.emplace_back();
    SaveRequest& request = _saveRequests.back();
    request.command.init(_globalZOrder);
    request.command.func = [this, &request, path, keepAlpha, callback]() {
        request.done = true;
        onSaveToFile(path, keepAlpha, callback);
    };
    SceneHost::get()->getRenderer()->addCommand(&request.command);
    return true;
}

void RenderTexture::onSaveToFile(const std::string& path, bool isRGBA, const SaveCallback& callback) {
    Image* image = newImage(true);
    const bool saved = image && image->saveToFile(path, !isRGBA);
    CC_SAFE_RELEASE(image);
    if (!saved) {
        cairn::log("RenderTexture: could not write \"%s\"", path.c_str());
        return;
    }
    if (callback) callback(this, path);
}

Image* RenderTexture::newImage(bool flipImage) {
    if (!_texture) return nullptr;
    const Size s = _texture->getContentSizeInPixels();
    const int savedBufferWidth = saturatingCast<int>(s.width);
    const int savedBufferHeight = saturatingCast<int>(s.height);
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    const size_t bytes = static_cast<size_t>(savedBufferWidth) * static_cast<size_t>(savedBufferHeight) * 4;
    std::vector<GLubyte> buffer, tempData;
    try {
        buffer.resize(bytes);
        tempData.resize(bytes);
    } catch (const std::bad_alloc&) {
        cairn::log("RenderTexture: not enough memory to read %dx%d pixels", savedBufferWidth, savedBufferHeight);
        return image;
    }
    if (bytes == 0) return image;
    _oldFBO = glstate::current(glstate::kFramebuffer).framebuffer;
    glstate::bindFramebuffer(_FBO);
    if (_textureCopy) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        glstate::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, savedBufferWidth, savedBufferHeight, GL_RGBA, GL_UNSIGNED_BYTE, tempData.data());
    glstate::bindFramebuffer(_oldFBO);
    if (flipImage) {
        const size_t row = static_cast<size_t>(savedBufferWidth) * 4;
        for (int i = 0; i < savedBufferHeight; ++i)
            std::memcpy(&buffer[static_cast<size_t>(i) * row],
                        &tempData[static_cast<size_t>(savedBufferHeight - i - 1) * row], row);
        image->initWithRawData(buffer.data(), static_cast<int64_t>(bytes), savedBufferWidth, savedBufferHeight, 8);
    } else {
        image->initWithRawData(tempData.data(), static_cast<int64_t>(bytes), savedBufferWidth, savedBufferHeight, 8);
    }
    return image;
}

}  // namespace cairn
