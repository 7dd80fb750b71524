#pragma once
// What a camera does to the frame buffer before the scene is drawn for it:
// nothing, reset depth, fill colour as well, or paint a cube-map sky. A
// camera calls its brush once per pass, right after its viewport is applied.
// Brushes draw with GL at once, not through render commands.
//
// A brush made with the constructor has no program or GL objects until its
// `init` runs; until then it draws nothing. A null camera draws nothing.

#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "platform/GL.h"

namespace cairn {

class Camera;
class GLProgramState;
class TextureCube;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;

// The none brush: leaves the frame buffer alone.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1, COLOR = 2, SKYBOX = 3 };

    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 1.0f);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    // Faces in the order +X, -X, +Y, -Y, +Z, -Z; null when the cube texture
    // cannot be made.
    static CameraBackgroundSkyBoxBrush* createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                                          const std::string& positiveY, const std::string& negativeY,
                                                          const std::string& positiveZ, const std::string& negativeZ);

    CameraBackgroundBrush();
    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* camera);
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    GLProgramState* _glProgramState = nullptr;
};

// Resets the depth buffer of the viewport to `depth` (normalised device
// depth, -1 near to 1 far); colour writes stay off.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    CameraBackgroundDepthBrush();
    ~CameraBackgroundDepthBrush() override;

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    // Builds the quad in its starting colour, so a colour set before runs
    // is replaced.
    bool init() override;

    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }

protected:
    float _depth = 0.0f;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad{};
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
};

// The depth brush that also writes its colour, alpha-blended over what the
// colour buffer holds (an opaque colour replaces it).
class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    CameraBackgroundColorBrush();

    BrushType getBrushType() const override { return BrushType::COLOR; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    void setColor(const Color4F& color);
};

// A cube-map sky over the whole viewport, at depth 1.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);
    // Without a texture.
    static CameraBackgroundSkyBoxBrush* create();

    CameraBackgroundSkyBoxBrush();
    ~CameraBackgroundSkyBoxBrush() override;

    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    bool isValid() override { return _actived; }
    bool init() override;
    // Stored only; nothing consults it.
    virtual void setTextureValid(bool valid) { _textureValid = valid; }
    bool isTextureValid() const { return _textureValid; }

    // Retained; null drops the brush's own reference.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }
    // An inactive brush draws nothing.
    void setActived(bool actived) { _actived = actived; }
    bool isActived() const { return _actived; }

protected:
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    TextureCube* _texture = nullptr;
    bool _actived = true;
    bool _textureValid = true;
};

}  // namespace cairn
