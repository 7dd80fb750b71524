#pragma once
// An off-screen target: a frame buffer whose colour attachment is a texture
// (optionally with a depth or depth-stencil buffer). Between begin and end
// every node visited draws into the texture; a sprite child shows it. The
// content can be read back as an image or saved under the writable path.

#include <functional>
#include <list>
#include <string>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/RefPtr.h"
#include "image/Image.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"
#include "scene2d/Node.h"

namespace cairn {

class Sprite;

class RenderTexture : public Node {
public:
    RenderTexture() = default;
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    static RenderTexture* create(int w, int h);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    virtual void clearDepth(float depthValue);
    virtual void clearStencil(int stencilValue);
    void clear(float r, float g, float b, float a);

    // Queues a save of the texture's content at the end of this frame's
    // rendering. The name is relative to the writable path; ".png" names are
    // written as PNG with the caller's alpha choice, others as JPEG without
    // alpha. False (and nothing queued) for a name that is empty, absolute or
    // leaves the writable path. The callback runs once the file is written;
    // a failed write is logged and does not call it.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    SaveCallback callback = nullptr);

    // Owned by the caller; null without a texture.
    Image* newImage(bool flipImage = true);

    Sprite* getSprite() const { return _sprite; }
    // Visited inside this node: a sprite that holds this node, through any
    // list or link, or one past the depth limit is refused with a log line.
    void setSprite(Sprite* sprite);
    Node* linkedNode() const override;
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool isAutoDraw) { _autoDraw = isAutoDraw; }

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The writable-path file a name would be saved to, or "" when refused.
    static std::string savePathFor(const std::string& fileName);

protected:
    // begin, unless one is open already (false then, with a log line).
    bool beginRendering();
    ~RenderTexture() override;
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback);
    Mat4 orthoAdjustment() const;

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    GLuint _FBO = 0;
    GLuint _depthRenderBuffer = 0;
    GLuint _oldFBO = 0;
    // The sprite shows the texture and a script can give the sprite another
    // one (or init it again), so the render texture holds its own reference
    // to what it draws into and reads back.
    RefPtr<Texture2D> _texture;
    RefPtr<Texture2D> _textureCopy;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLuint _depthAndStencilFormat = 0;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    GLclampf _clearDepth = 0.0f;
    GLint _clearStencil = 0;
    bool _autoDraw = false;
    bool _begun = false;  // a begin not yet closed by end
    Sprite* _sprite = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    // One command per save asked for, so that several saves in one frame
    // each write their own file. Entries whose step has run are dropped at
    // the next request; the list keeps the others' addresses stable.
    struct SaveRequest {
        CustomCommand command;
        bool done = false;
    };
    std::list<SaveRequest> _saveRequests;
    Mat4 _oldTransMatrix, _oldProjMatrix;
    Mat4 _transformMatrix, _projectionMatrix;
};

}  // namespace cairn
