/*
 * Turns a parsed renderer object of a particle script into a render and installs it on the
 * particle system that the parent node built. The object's name picks the render class, the
 * system's material gives the texture and draw states, and the child properties then tune the
 * result. The parent must therefore be translated first, since its context is read here as the
 * system. Only a billboard takes tuning properties, and an entity gets no render until its mesh
 * name is read. The finished render, or null, is left in the node's context.
 */
#include "particle3d/PURendererTranslator.h"

#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "particle3d/PUScriptCompiler.h"

namespace cairn {

namespace {

// Returns the position of the word in the list, or -1 when no entry matches exactly. Callers pass
// that position on as the setting's number, so the order of their lists carries meaning.
int puRendererTranslatorWord(const std::string& word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (word == words[i]) return i;
    return -1;
}

}  // namespace

// Goes one folder up from the script's own folder and then into textures. "media/scripts/fire.pu"
// gives "media/textures/", while "scripts/fire.pu" and a bare "fire.pu" have no upper folder and
// give "textures/".
std::string PURendererTranslator::textureFolderFor(const std::string& scriptFile) {
    const size_t slash = scriptFile.find_last_of('/');
    if (slash == std::string::npos) return "textures/";
    const std::string folder = scriptFile.substr(0, slash);
    const size_t upper = folder.find_last_of('/');
    if (upper == std::string::npos) return "textures/";
    return folder.substr(0, upper + 1) + "textures/";
}

// Swaps what follows the last dot, so "ship.v2.mesh" becomes "ship.v2.c3b".
std::string PURendererTranslator::modelFileFor(const std::string& meshName) {
    const size_t dot = meshName.find_last_of('.');
    return (dot == std::string::npos ? std::string() : meshName.substr(0, dot + 1)) + "c3b";
}

// The node must be an object node, as the cast is unchecked. Without a parent, or with a parent
// whose context is null, nothing is built and the node's context becomes null.
void PURendererTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    _render = nullptr;
    const std::string& type = obj->name;
    PUParticleSystem3D* technique =
        obj->parent ? static_cast<PUParticleSystem3D*>(obj->parent->context) : nullptr;
    PUMaterial* material = nullptr;
    if (technique) {
        material = PUMaterialCache::getInstance()->getMaterial(technique->getMaterialName());
        // Without a material the path is empty, and the render is still created.
        const std::string texturePath =
            material ? textureFolderFor(obj->file) + material->textureFile : std::string();

        // Stays null for all types but Billboard, which is how the loop below knows whether the
        // billboard properties apply.
        PUParticle3DQuadRender* quad = nullptr;
        if (type == "Billboard") {
            _render = quad = PUParticle3DQuadRender::create(texturePath);
        } else if (type == "Box") {
            _render = PUParticle3DBoxRender::create(texturePath);
        } else if (type == "Sphere") {
            _render = PUSphereRender::create(texturePath);
        }

        for (PUAbstractNode* child : obj->children) {
            if (child->type != PUAbstractNodeType::PROPERTY) continue;
            auto* prop = static_cast<PUPropertyAbstractNode*>(child);
            const std::string& name = prop->name;
            // The model render can only be made here, once the mesh name is known. A second valid
            // mesh_name replaces the render made by the first.
            if (type == "Entity" && name == "mesh_name") {
                std::string mesh;
                if (passValidateProperty(compiler, prop, name, VAL_STRING) && getString(*prop->values.front(), &mesh))
                    _render = PUParticle3DModelRender::create(modelFileFor(mesh), texturePath);
                continue;
            }
            if (!quad) continue;
            std::string word;
            // The value is read only after validation has passed, and a failure of either step
            // leaves the setting as it was.
            auto readWord = [&]() {
                return passValidateProperty(compiler, prop, name, VAL_STRING) &&
                       getString(*prop->values.front(), &word);
            };
            if (name == "billboard_type") {
                static const char* const kTypes[] = {"point",
                                                     "oriented_common",
                                                     "oriented_self",
                                                     "oriented_shape",
                                                     "perpendicular_common",
                                                     "perpendicular_self"};
                // The index in this list is the number given to setBillboardType: "oriented_self"
                // gives 2. Reordering the words would change what scripts select.
                const int t = readWord() ? puRendererTranslatorWord(word, kTypes, 6) : -1;
                if (t >= 0) quad->setBillboardType(t);
            } else if (name == "billboard_origin") {
                static const char* const kOrigins[] = {"top_left",    "top_center",  "top_right",
                                                       "center_left", "center",      "center_right",
                                                       "bottom_left", "bottom_center", "bottom_right"};
                // Row by row from the top left, so "center" is 4 and "bottom_right" is 8.
                const int o = readWord() ? puRendererTranslatorWord(word, kOrigins, 9) : -1;
                if (o >= 0) quad->setBillboardOrigin(o);
            } else if (name == "billboard_rotation_type") {
                static const char* const kRotations[] = {"texcoord", "vertex"};
                const int r = readWord() ? puRendererTranslatorWord(word, kRotations, 2) : -1;
                if (r >= 0) quad->setRotationType(r);
            } else if (name == "common_direction" || name == "common_up_vector") {
                Vec3 v;
                if (passValidateProperty(compiler, prop, name, VAL_VECTOR3) &&
                    getVector3(prop->values.begin(), prop->values.end(), &v)) {
                    if (name == "common_direction")
                        quad->setCommonDirection(v);
                    else
                        quad->setCommonUpVector(v);
                }
            } else if (name == "texture_coords_rows" || name == "texture_coords_columns") {
                unsigned int n = 0;
                if (passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*prop->values.front(), &n)) {
                    const auto count = static_cast<unsigned short>(n);
                    if (name == "texture_coords_rows")
                        quad->setTextureCoordsRows(count);
                    else
                        quad->setTextureCoordsColumns(count);
                }
            }
        }
    }
    // The render is installed only after its properties are read, because an entity's render may
    // not exist before that.
    if (_render && technique) {
        if (material) {
            _render->setDepthTest(material->depthTest);
            _render->setDepthWrite(material->depthWrite);
            _render->setBlendFunc(material->blendFunc);
        }
        _render->setRenderType(type);
        technique->setRender(_render);
    }
    obj->context = _render;
}

}  // namespace cairn
