#pragma once
// One drawable part of a 3D model: a sub-mesh of the model's vertex data
// drawn with its own material, textures, optional skin, blend function and
// visibility. Each draw refills the mesh's one command, decides transparency
// on the material's state block, sets colour, palette and light uniforms on
// every pass and queues the command.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "3d/Bundle3DData.h"
#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "renderer/MeshCommand.h"

namespace cairn {

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class Renderer;
class Scene;
class Texture2D;

class Mesh : public ReadLateRef {
public:
    using TextureUsage = MaterialTextureData::Usage;

    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin = nullptr);
    // A mesh with nothing to draw yet (scripts make them): every operation
    // on it is safe and does nothing until index data and a material come.
    Mesh();

    // Loads through the texture cache; a missing file leaves the 1x1
    // placeholder texture in its place.
    void setTexture(const std::string& texPath);
    void setTexture(Texture2D* tex);
    // Null takes the shared placeholder ("/dummyTexture").
    void setTexture(Texture2D* tex, TextureUsage usage, bool cacheFileName = true);
    // The diffuse texture; null when none was set.
    Texture2D* getTexture() const;

    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    void setVisibleChangedCallback(const std::function<void()>& callback) { _visibleChanged = callback; }

    // Null keeps the current material (logged).
    void setMaterial(Material* material);
    Material* getMaterial() const { return _material; }
    // Wraps the state in a new material that keeps the old one's state
    // block.
    void setGLProgramState(GLProgramState* glProgramState);
    // Of the first pass of the current technique; null without one.
    GLProgramState* getGLProgramState() const;

    void setBlendFunc(const BlendFunc& blendFunc);
    const BlendFunc& getBlendFunc() const { return _blend; }

    void setMeshIndexData(MeshIndexData* indexData);
    MeshIndexData* getMeshIndexData() const { return _meshIndexData; }
    void setSkin(MeshSkin* skin);
    MeshSkin* getSkin() const { return _skin; }

    void calculateAABB();
    const AABB& getAABB() const { return _aabb; }

    // Draws nothing without material, technique, sub-mesh or GPU buffers.
    void draw(Renderer* renderer, float globalZ, const Mat4& transform, uint32_t flags, unsigned int lightMask,
              const Vec4& color, bool forceDepthWrite);

    ssize_t getMeshVertexAttribCount() const;
    // An empty attribute outside the list.
    const MeshVertexAttrib& getMeshVertexAttribute(int index) const;
    int getVertexSizeInBytes() const;

    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }
    bool isForce2DQueue() const { return _force2DQueue; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isTransparent() const { return _isTransparent; }
    const std::string& getTextureFileName() const { return _texFile; }
    MeshCommand& getMeshCommand() { return _meshCommand; }

    // The texture cache key of the placeholder texture.
    static const char* const kDummyTextureKey;

protected:
    ~Mesh() override;
    void refreshMeshCommand();
    void clearLightUniformValues();
    void applyLightUniforms(GLProgramState* glProgramState, uint32_t attribFlags, Scene* scene, const Vec4& color,
                            unsigned int lightmask);

    std::map<TextureUsage, Texture2D*> _textures;
    MeshSkin* _skin = nullptr;
    bool _visible = true;
    bool _isTransparent = false;
    bool _force2DQueue = false;
    std::string _name;
    MeshCommand _meshCommand;
    MeshIndexData* _meshIndexData = nullptr;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Material* _material = nullptr;
    AABB _aabb;
    std::function<void()> _visibleChanged;

    // Handed to the program states as pointers: sized once, refilled in
    // place, so they stay put until the frame is rendered.
    std::vector<Vec3> _dirLightUniformColorValues;
    std::vector<Vec3> _dirLightUniformDirValues;
    std::vector<Vec3> _pointLightUniformColorValues;
    std::vector<Vec3> _pointLightUniformPositionValues;
    std::vector<float> _pointLightUniformRangeInverseValues;
    std::vector<Vec3> _spotLightUniformColorValues;
    std::vector<Vec3> _spotLightUniformPositionValues;
    std::vector<Vec3> _spotLightUniformDirValues;
    std::vector<float> _spotLightUniformInnerAngleCosValues;
    std::vector<float> _spotLightUniformOuterAngleCosValues;
    std::vector<float> _spotLightUniformRangeInverseValues;
    std::string _texFile;
};

}  // namespace cairn
