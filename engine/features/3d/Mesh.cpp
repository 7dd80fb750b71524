/*
 * Joins index data, an optional skin, textures and a material into one draw command that goes to
 * the renderer on each draw. The setters keep the material's passes in step with the mesh's
 * textures, vertex layout and blend function, and refresh the command's id when something it
 * depends on changes. Drawing then chooses the depth and blend state from the transparency, writes
 * colour, bone palette and light uniforms into each pass's program state, and queues the command.
 * Lights come from the running scene's list, filtered by a mask. The mesh holds a reference to
 * each shared object it is given and drops it on replacement or destruction.
 */
#include "3d/Mesh.h"

#include <algorithm>
#include <new>

#include "3d/Light.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "base/Log.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "image/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

namespace cairn {

namespace {

// Uniform names as strings once: a draw sets up to fourteen of them per pass.
const std::string kMeshColor = "u_color";
// Each of these strings must match the uniform's name in the shader source, or the value never
// reaches the shader.
const std::string kMeshMatrixPalette = "u_matrixPalette";
const std::string kMeshDirLightSourceColor = "u_DirLightSourceColor";
const std::string kMeshDirLightSourceDirection = "u_DirLightSourceDirection";
const std::string kMeshPointLightSourceColor = "u_PointLightSourceColor";
const std::string kMeshPointLightSourcePosition = "u_PointLightSourcePosition";
const std::string kMeshPointLightSourceRangeInverse = "u_PointLightSourceRangeInverse";
const std::string kMeshSpotLightSourceColor = "u_SpotLightSourceColor";
const std::string kMeshSpotLightSourcePosition = "u_SpotLightSourcePosition";
const std::string kMeshSpotLightSourceDirection = "u_SpotLightSourceDirection";
const std::string kMeshSpotLightSourceInnerAngleCos = "u_SpotLightSourceInnerAngleCos";
const std::string kMeshSpotLightSourceOuterAngleCos = "u_SpotLightSourceOuterAngleCos";
const std::string kMeshSpotLightSourceRangeInverse = "u_SpotLightSourceRangeInverse";
const std::string kMeshAmbientLightSourceColor = "u_AmbientLightSourceColor";

// Sampler uniform of each texture usage; only the normal map has one.
const char* meshSamplerNameFor(Mesh::TextureUsage usage) {
    // For a usage without a sampler name, setTexture stores the texture in the mesh but hands it
    // to no pass.
    return usage == Mesh::TextureUsage::Normal ? "u_normalTex" : nullptr;
}

// One 1x1 texture of zero bytes, made on first use and found by its key afterwards. setTexture
// uses it in place of a null texture. The result can still be null when there is no cache or the
// image cannot be made, so callers have to cope with that.
Texture2D* meshDummyTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(Mesh::kDummyTextureKey)) return texture;
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    const unsigned char data[4] = {0, 0, 0, 0};
    Texture2D* texture = nullptr;
    if (image->initWithRawData(data, 4, 1, 1, 1, false)) texture = cache->addImage(image, Mesh::kDummyTextureKey);
    image->release();
    return texture;
}

// The sprites' white texture, shared through the cache.
Texture2D* meshWhiteTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY)) return texture;
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    // 2 x 2 pixels of 4 bytes each make 16 bytes; all at 0xFF they are opaque white, which leaves
    // a colour multiplied by it unchanged.
    unsigned char white[16];
    std::fill(white, white + sizeof(white), static_cast<unsigned char>(0xFF));
    Texture2D* texture = nullptr;
    if (image->initWithRawData(white, sizeof(white), 2, 2, 8))
        texture = cache->addImage(image, Sprite::WHITE_TEXTURE_KEY);
    image->release();
    return texture;
}

// Scales 0-255 channels to 0-1 and then by the intensity: a channel of 255 at intensity 0.5 gives
// 0.5. Nothing is clamped, so an intensity above 1 can push a channel past 1.
Vec3 meshLightColor(const BaseLight* light) {
    const Color3B& c = light->getDisplayedColor();
    const float intensity = light->getIntensity();
    return Vec3(c.r / 255.0f * intensity, c.g / 255.0f * intensity, c.b / 255.0f * intensity);
}

Vec3 meshLightPosition(const BaseLight* light) {
    // The translation part of the world matrix is the light's origin in world space, with every
    // parent's transform included.
    const Mat4 world = light->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// Flag 2 against mask 1 shares no bit and the light is ignored; against mask 3 it counts. A mask
// of 0 shuts out every light.
bool meshLightCounts(const BaseLight* light, unsigned int lightmask) {
    return light->isEnabled() && (static_cast<unsigned int>(light->getLightFlag()) & lightmask) != 0;
}

}  // namespace

const char* const Mesh::kDummyTextureKey = "/dummyTexture";

// No material is set here, and draw returns early until setMaterial or setGLProgramState supplies
// one. The mesh is autoreleased, so the caller has to retain it to keep it. Index data and skin
// may both be null.
Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin) {
    auto* mesh = new (std::nothrow) Mesh();
    if (!mesh) return nullptr;
    mesh->autorelease();
    mesh->refreshMeshCommand();
    mesh->setName(name);
    mesh->setMeshIndexData(indexData);
    mesh->setSkin(skin);
    return mesh;
}

Mesh::Mesh() = default;

Mesh::~Mesh() {
    // These releases balance the retains made in the setters. A slot can hold null if even the
    // dummy texture could not be made, hence the null-checking macro.
    for (auto& entry : _textures) CC_SAFE_RELEASE(entry.second);
    _textures.clear();
    CC_SAFE_RELEASE(_skin);
    CC_SAFE_RELEASE(_meshIndexData);
    CC_SAFE_RELEASE(_material);
}

// ---- textures

void Mesh::setTexture(const std::string& texPath) {
    _texFile = texPath;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(texPath) : nullptr;
    // A path that yields no texture is passed on as null and ends up as the dummy texture.
    setTexture(texture, TextureUsage::Diffuse, true);
}

void Mesh::setTexture(Texture2D* tex) { setTexture(tex, TextureUsage::Diffuse, true); }

void Mesh::setTexture(Texture2D* tex, TextureUsage usage, bool cacheFileName) {
    if (!tex) tex = meshDummyTexture();
    // Retained before the old one is released: when the same texture is set again, as setMaterial
    // does for every slot, releasing first could destroy it. A usage seen for the first time gets
    // a null slot from the map, which the release skips.
    CC_SAFE_RETAIN(tex);
    Texture2D*& slot = _textures[usage];
    CC_SAFE_RELEASE(slot);
    slot = tex;

    Technique* technique = _material ? _material->getTechnique() : nullptr;
    // The diffuse texture belongs to the pass itself and its GL name is part of the command id, so
    // the id is refreshed. The normal map travels as a sampler uniform in the program state and
    // leaves the id alone.
    if (usage == TextureUsage::Diffuse) {
        if (technique)
            for (Pass* pass : technique->getPasses()) pass->setTexture(tex);
        refreshMeshCommand();
        if (cacheFileName && tex) _texFile = tex->getPath();
    } else if (const char* sampler = meshSamplerNameFor(usage)) {
        if (technique)
            for (Pass* pass : technique->getPasses())
                if (GLProgramState* state = pass->getGLProgramState()) state->setUniformTexture(sampler, tex);
    }
}

Texture2D* Mesh::getTexture() const {
    auto it = _textures.find(TextureUsage::Diffuse);
    return it == _textures.end() ? nullptr : it->second;
}

// ---- state

void Mesh::setVisible(bool visible) {
    // Setting the current value again does not fire the callback, so listeners hear of real
    // changes only.
    if (_visible == visible) return;
    _visible = visible;
    if (_visibleChanged) _visibleChanged();
}

void Mesh::setMaterial(Material* material) {
    if (!material) {
        log("Mesh %s: no material given; the current one stays", _name.c_str());
        return;
    }
    // Giving the same material again skips the swap, but bindings, textures and blend function are
    // still applied to its passes, which brings passes altered in the meantime back in line.
    if (_material != material) {
        material->retain();
        CC_SAFE_RELEASE(_material);
        _material = material;
    }
    if (_meshIndexData) {
        // A binding ties the vertex layout of the index data to the attributes of one program, so
        // each pass of each technique needs its own. Without index data this step is skipped.
        for (Technique* technique : _material->getTechniques())
            for (Pass* pass : technique->getPasses())
                if (GLProgramState* state = pass->getGLProgramState())
                    pass->setVertexAttribBinding(VertexAttribBinding::create(_meshIndexData, state));
    }
    // Copied first: the setter releases what it replaces.
    const std::map<TextureUsage, Texture2D*> textures = _textures;
    for (const auto& entry : textures) setTexture(entry.second, entry.first, true);
    // A pass with no texture of its own would sample whatever the previous
    // draw left bound (another model's texture): it samples white instead.
    if (!_textures.count(TextureUsage::Diffuse)) {
        // White goes to the passes and not into _textures, so getTexture still returns null for
        // this mesh. Passes that already carry a texture keep it.
        for (Technique* technique : _material->getTechniques())
            for (Pass* pass : technique->getPasses())
                if (!pass->getTexture()) pass->setTexture(meshWhiteTexture());
    }
    // Comes last because it also refreshes the command id, which reads the first pass's texture;
    // any earlier and the id would miss a white texture set just above.
    setBlendFunc(_blend);
}

void Mesh::setGLProgramState(GLProgramState* glProgramState) {
    Material* material = Material::createWithGLStateProgram(glProgramState);
    if (!material) {
        log("Mesh %s: no material can be made of that program state", _name.c_str());
        return;
    }
    // Hands the old material's render state to the new one. This has to happen before setMaterial,
    // after which _material is already the new material.
    if (_material) material->setStateBlock(_material->getStateBlock());
    setMaterial(material);
}

// Looks only at the first pass of the current technique, and gives null if the material, technique
// or pass is absent.
GLProgramState* Mesh::getGLProgramState() const {
    Technique* technique = _material ? _material->getTechnique() : nullptr;
    Pass* pass = technique ? technique->getPassByIndex(0) : nullptr;
    return pass ? pass->getGLProgramState() : nullptr;
}

void Mesh::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blend != blendFunc) _blend = blendFunc;
    if (_material) {
        // Written even when the value has not changed, because setMaterial passes in _blend itself
        // to bring a newly set material's state block into line.
        _material->getStateBlock()->setBlendFunc(_blend);
        refreshMeshCommand();
    }
}

void Mesh::setMeshIndexData(MeshIndexData* indexData) {
    if (_meshIndexData == indexData) return;
    CC_SAFE_RETAIN(indexData);
    CC_SAFE_RELEASE(_meshIndexData);
    _meshIndexData = indexData;
    // The box and the command id are both derived from the index data. With null data both helpers
    // return at once, so the previous box and id stay as they were.
    calculateAABB();
    refreshMeshCommand();
}

void Mesh::setSkin(MeshSkin* skin) {
    if (_skin == skin) return;
    // The program states keep the palette as a pointer into the old skin,
    // which may go now: they read nothing until the next draw gives them
    // the new one.
    if (_skin && _material && _material->getTechnique())
        for (Pass* pass : _material->getTechnique()->getPasses())
            if (GLProgramState* state = pass->getGLProgramState())
                state->setUniformVec4v(kMeshMatrixPalette, 0, nullptr);
    CC_SAFE_RETAIN(skin);
    CC_SAFE_RELEASE(_skin);
    _skin = skin;
    // With a skin the box is placed by its root bone, so a new skin means a new box.
    calculateAABB();
}

void Mesh::calculateAABB() {
    if (!_meshIndexData) return;
    // Starts from the untouched box of the index data each time, so repeated calls do not pile one
    // bone transform on another. Without a skin, or with a skin that lists no bones, that box is
    // the result.
    _aabb = _meshIndexData->getAABB();
    if (!_skin || _skin->getSkinBones().empty()) return;
    const Vector<Bone3D*>& bones = _skin->getSkinBones();
    // The topmost bone of the first bone's chain that the skin still lists.
    Bone3D* root = bones.at(0);
    while (root->getParentBone() && bones.contains(root->getParentBone())) root = root->getParentBone();
    // The inverse bind pose takes the box into the root bone's space and the world matrix puts it
    // at the bone's current place. Only this one bone counts: the box follows the skeleton as a
    // whole, not the bending of single limbs. If the first bone is a hand whose arm is listed but
    // whose shoulder is not, the arm is the root.
    Mat4 skinning = root->getWorldMat() * _skin->getInvBindPose(root);
    _aabb.transform(skinning);
}

void Mesh::refreshMeshCommand() {
    // The setters may run in any order: while the material, index data or first pass is lacking
    // nothing happens, and the call that completes the set builds the id. An absent texture or
    // buffer enters the id as 0.
    if (!_material || !_meshIndexData) return;
    Technique* technique = _material->getTechnique();
    Pass* pass = technique ? technique->getPassByIndex(0) : nullptr;
    if (!pass) return;
    Texture2D* texture = pass->getTexture();
    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    // The id groups by what the GPU sees; the mesh's own blend function is
    // not part of it.
    _meshCommand.genMaterialID(texture ? texture->getName() : 0, pass->getGLProgramState(),
                               vertexBuffer ? vertexBuffer->getVBO() : 0, indexBuffer ? indexBuffer->getVBO() : 0,
                               BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    // Culling and depth test are switched on at every refresh, so turning them off in the state
    // block lasts only until the next change of diffuse texture, blend function, index data or
    // material.
    _material->getStateBlock()->setCullFace(true);
    _material->getStateBlock()->setDepthTest(true);
}

// ---- drawing

void Mesh::draw(Renderer* renderer, float globalZ, const Mat4& transform, uint32_t flags, unsigned int lightMask,
                const Vec4& color, bool forceDepthWrite) {
    if (!renderer) return;
    if (!_visible || !renderer || !_material || !_meshIndexData) return;
    Technique* technique = _material->getTechnique();
    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    // A material without technique, a sub-mesh whose model is gone or one
    // without indices: nothing to draw.
    if (!technique || !vertexBuffer || !indexBuffer) return;

    // Either the mesh's own flag or an alpha below 1 makes it transparent, so fading a colour from
    // 1.0 to 0.5 changes the path taken here. A transparent mesh gives up the caller's globalZ: a
    // value of 5 becomes 0.
    const bool transparent = _isTransparent || color.w < 1.0f;
    const float z = transparent ? 0.0f : globalZ;
    if (transparent) flags |= RenderCommand::FLAGS_RENDER_AS_3D;

    // The index type is fixed at 16 bits, so one index buffer can address at most 65536 vertices.
    _meshCommand.init(z, _material, vertexBuffer->getVBO(), indexBuffer->getVBO(), _meshIndexData->getPrimitiveType(),
                      GL_UNSIGNED_SHORT, indexBuffer->getIndexNumber(), transform, flags);
    RenderState::StateBlock* block = _material->getStateBlock();
    // An opaque mesh writes depth and does not blend. At alpha 0.5 it blends and writes no depth,
    // so that it does not hide things behind it that are drawn later; forceDepthWrite turns the
    // writing back on. _force2DQueue takes the 3D mark off the command and turns blending on even
    // for an opaque mesh.
    block->setDepthWrite(!transparent || forceDepthWrite);
    _meshCommand.setTransparent(transparent);
    _meshCommand.setSkipBatching(transparent);
    _meshCommand.set3D(!_force2DQueue);
    block->setBlend(transparent || _force2DQueue);

    Scene* scene = Director::getInstance()->getRunningScene();
    const bool lit = scene && !scene->getLights().empty();
    for (Pass* pass : technique->getPasses()) {
        GLProgramState* state = pass->getGLProgramState();
        if (!state) continue;
        // Set before the lights are applied, because for a pass without normals applyLightUniforms
        // overwrites this same uniform with the tinted colour.
        state->setUniformVec4(kMeshColor, color);
        if (_skin)
            state->setUniformVec4v(kMeshMatrixPalette, static_cast<GLsizei>(_skin->getMatrixPaletteSize()),
                                   _skin->getMatrixPalette());
        if (lit) {
            // A pass without a binding reports no attributes and is therefore treated as having no
            // normals.
            VertexAttribBinding* binding = pass->getVertexAttributeBinding();
            applyLightUniforms(state, binding ? binding->getVertexAttribsFlags() : 0, scene, color, lightMask);
        }
    }
    // The command is a member handed over by address, so the mesh has to stay alive, and its
    // command unchanged, until the renderer has executed it.
    renderer->addCommand(&_meshCommand);
}

// Sizes every array to the number of lights the shaders support and resets all slots. Negative
// limits become 0, since casting them to size_t would ask for an enormous array. Because the
// arrays are members, later calls with the same limits reuse their memory instead of allocating on
// each draw.
void Mesh::clearLightUniformValues() {
    Configuration* conf = Configuration::getInstance();
    const size_t dirs = static_cast<size_t>(std::max(0, conf->getMaxSupportDirLightInShader()));
    const size_t points = static_cast<size_t>(std::max(0, conf->getMaxSupportPointLightInShader()));
    const size_t spots = static_cast<size_t>(std::max(0, conf->getMaxSupportSpotLightInShader()));
    const Vec3 zero(0, 0, 0);
    _dirLightUniformColorValues.assign(dirs, zero);
    _dirLightUniformDirValues.assign(dirs, zero);
    _pointLightUniformColorValues.assign(points, zero);
    _pointLightUniformPositionValues.assign(points, zero);
    _pointLightUniformRangeInverseValues.assign(points, 0.0f);
    _spotLightUniformColorValues.assign(spots, zero);
    _spotLightUniformPositionValues.assign(spots, zero);
    _spotLightUniformDirValues.assign(spots, zero);
    // An empty spot slot describes a cone from 0 to 90 degrees, cosines 1 and 0, with its colour
    // left black so that it adds no light.
    _spotLightUniformInnerAngleCosValues.assign(spots, 1.0f);
    _spotLightUniformOuterAngleCosValues.assign(spots, 0.0f);
    _spotLightUniformRangeInverseValues.assign(spots, 0.0f);
}

void Mesh::applyLightUniforms(GLProgramState* state, uint32_t attribFlags, Scene* scene, const Vec4& color,
                              unsigned int lightmask) {
    const std::vector<BaseLight*>& lights = scene->getLights();
    // The flags hold one bit per vertex attribute index. Without normals there is nothing to shade
    // by direction, so only ambient lights are considered and the light arrays are neither filled
    // nor sent.
    if (!(attribFlags & (1u << GLProgram::VERTEX_ATTRIB_NORMAL))) {
        // Unlit shading: ambient light tints the colour.
        Vec3 ambient(0, 0, 0);
        // Kept apart from the sum, since a black ambient light must darken the mesh while the
        // absence of any ambient light must leave its colour alone.
        bool any = false;
        for (const BaseLight* light : lights)
            if (light->getLightType() == LightType::AMBIENT && meshLightCounts(light, lightmask)) {
                ambient += meshLightColor(light);
                any = true;
            }
        // With colour (1, 0.5, 0) and ambient lights adding up to 0.5 per channel, the result is
        // (0.5, 0.25, 0). Alpha is passed through untouched.
        if (any)
            state->setUniformVec4(kMeshColor,
                                  Vec4(color.x * ambient.x, color.y * ambient.y, color.z * ambient.z, color.w));
        return;
    }

    // Has to run before the loop, which takes the array sizes as its limits and relies on unused
    // slots being reset.
    clearLightUniformValues();
    size_t dirs = 0, points = 0, spots = 0;
    Vec3 ambient(0, 0, 0);
    for (const BaseLight* light : lights) {
        if (!meshLightCounts(light, lightmask)) continue;
        switch (light->getLightType()) {
            case LightType::DIRECTIONAL:
                // Lights beyond the shader's limit are dropped in list order: with a limit of 1
                // and two matching directional lights, the one listed first is used. Point and
                // spot lights have limits of their own.
                if (dirs < _dirLightUniformColorValues.size()) {
                    const auto* dir = static_cast<const DirectionLight*>(light);
                    _dirLightUniformColorValues[dirs] = meshLightColor(light);
                    // A scaled parent stretches the axis read from the world matrix, so the length
                    // is brought back to 1.
                    _dirLightUniformDirValues[dirs] = dir->getDirectionInWorld().getNormalized();
                    ++dirs;
                }
                break;
            case LightType::POINT:
                if (points < _pointLightUniformColorValues.size()) {
                    const auto* point = static_cast<const PointLight*>(light);
                    _pointLightUniformColorValues[points] = meshLightColor(light);
                    _pointLightUniformPositionValues[points] = meshLightPosition(light);
                    _pointLightUniformRangeInverseValues[points] = 1.0f / point->getRange();
                    ++points;
                }
                break;
            case LightType::SPOT:
                if (spots < _spotLightUniformColorValues.size()) {
                    const auto* spot = static_cast<const SpotLight*>(light);
                    _spotLightUniformColorValues[spots] = meshLightColor(light);
                    _spotLightUniformPositionValues[spots] = meshLightPosition(light);
                    _spotLightUniformDirValues[spots] = spot->getDirectionInWorld().getNormalized();
                    // The light keeps these cosines up to date in its angle setters, which spares
                    // a cosine per light and pass here.
                    _spotLightUniformInnerAngleCosValues[spots] = spot->getCosInnerAngle();
                    _spotLightUniformOuterAngleCosValues[spots] = spot->getCosOuterAngle();
                    _spotLightUniformRangeInverseValues[spots] = 1.0f / spot->getRange();
                    ++spots;
                }
                break;
            case LightType::AMBIENT:
                // Ambient lights add up in one colour, so their number has no limit.
                ambient += meshLightColor(light);
                break;
        }
    }
    // Whole arrays, empty slots included.
    if (!_dirLightUniformColorValues.empty()) {
        // n is the shader's limit and not the number of lights found: with a limit of 4 and one
        // light, three black entries go along and overwrite what an earlier draw left in the same
        // program state. A limit of 0 skips the block.
        const auto n = static_cast<GLsizei>(_dirLightUniformColorValues.size());
        state->setUniformVec3v(kMeshDirLightSourceColor, n, _dirLightUniformColorValues.data());
        state->setUniformVec3v(kMeshDirLightSourceDirection, n, _dirLightUniformDirValues.data());
    }
    if (!_pointLightUniformColorValues.empty()) {
        const auto n = static_cast<GLsizei>(_pointLightUniformColorValues.size());
        state->setUniformVec3v(kMeshPointLightSourceColor, n, _pointLightUniformColorValues.data());
        state->setUniformVec3v(kMeshPointLightSourcePosition, n, _pointLightUniformPositionValues.data());
        state->setUniformFloatv(kMeshPointLightSourceRangeInverse, n, _pointLightUniformRangeInverseValues.data());
    }
    if (!_spotLightUniformColorValues.empty()) {
        const auto n = static_cast<GLsizei>(_spotLightUniformColorValues.size());
        state->setUniformVec3v(kMeshSpotLightSourceColor, n, _spotLightUniformColorValues.data());
        state->setUniformVec3v(kMeshSpotLightSourcePosition, n, _spotLightUniformPositionValues.data());
        state->setUniformVec3v(kMeshSpotLightSourceDirection, n, _spotLightUniformDirValues.data());
        state->setUniformFloatv(kMeshSpotLightSourceInnerAngleCos, n, _spotLightUniformInnerAngleCosValues.data());
        state->setUniformFloatv(kMeshSpotLightSourceOuterAngleCos, n, _spotLightUniformOuterAngleCosValues.data());
        state->setUniformFloatv(kMeshSpotLightSourceRangeInverse, n, _spotLightUniformRangeInverseValues.data());
    }
    // Sent even when no ambient light matched, so that zero replaces the value of an earlier draw.
    state->setUniformVec3(kMeshAmbientLightSourceColor, ambient);
}

ssize_t Mesh::getMeshVertexAttribCount() const {
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data ? data->getMeshVertexAttribCount() : 0;
}

const MeshVertexAttrib& Mesh::getMeshVertexAttribute(int index) const {
    // The function returns a reference, so it needs an object that outlives the call when there is
    // no vertex data or the index lies outside 0 to count - 1. Otherwise the reference points into
    // the vertex data and must not be used after that is gone.
    static const MeshVertexAttrib none;
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    if (!data || index < 0 || index >= data->getMeshVertexAttribCount()) return none;
    return data->getMeshVertexAttrib(index);
}

int Mesh::getVertexSizeInBytes() const {
    // Index data can be present while its vertex buffer is not, so both are checked; 0 means there
    // is no size to report.
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    return buffer ? buffer->getSizePerVertex() : 0;
}

}  // namespace cairn
