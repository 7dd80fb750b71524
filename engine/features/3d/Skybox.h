#pragma once
// A cube-map sky behind the 3D scene: one screen-filling quad on the far
// plane whose fragments look the cube up along the viewing ray through each
// pixel, so the sky turns with the camera and never moves with it. The
// camera's sky-box background brush draws the same program.

#include <cstddef>
#include <string>

#include "geometry/SkyGL.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class GLProgramState;
class TextureCube;

class Skybox : public Node {
public:
    static Skybox* create();
    // Faces in the order +X, -X, +Y, -Y, +Z, -Z; null when the cube texture
    // cannot be made.
    static Skybox* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                          const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    Skybox();

    bool init() override;
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    // Retained. Null is refused with a logged line and the old texture kept:
    // the cube sampler always has a texture to read.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }

    // Makes the buffers again after the GL context was lost; the old names
    // died with that context.
    void reload();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

protected:
    ~Skybox() override;

    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    CustomCommand _customCommand;
    TextureCube* _texture = nullptr;
};

}  // namespace cairn
