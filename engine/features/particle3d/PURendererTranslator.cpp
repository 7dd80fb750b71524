/*
 * Turns one parsed script object into a configured render and hands it to the technique that
 * encloses it. translate() finds the technique and its material, creates the render with the
 * texture path, then walks the object's properties and applies those the chosen kind of render
 * understands. Model renders are the exception to that order, since they are created only when the
 * mesh name turns up among the properties. Material state is copied last, and the result becomes
 * the node's context. A property that fails validation or conversion leaves the setting as it was.
 */
#include "particle3d/PURendererTranslator.h"

#include "particle3d/PUBeamRender.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "particle3d/PURibbonTrail.h"
#include "particle3d/PUScriptCompiler.h"

namespace cairn {

namespace {

// Gives the position of the word in the table, or -1 when it is not there. The callers pass that
// position straight to the quad's setters, so each table has to list its words in the order of the
// matching enum.
int puRendererTranslatorWord(const std::string& word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (word == words[i]) return i;
    return -1;
}

}  // namespace

// Cuts two path levels: "fx/scripts/fire.pu" is cut to "fx/scripts", then to "fx/", and gives
// "fx/textures/". A path with fewer than two slashes, such as "scripts/fire.pu", has no upper
// folder to keep and gives "textures/".
std::string PURendererTranslator::textureFolderFor(const std::string& scriptFile) {
    const size_t slash = scriptFile.find_last_of('/');
    if (slash == std::string::npos) return "textures/";
    const std::string folder = scriptFile.substr(0, slash);
    const size_t upper = folder.find_last_of('/');
    if (upper == std::string::npos) return "textures/";
    return folder.substr(0, upper + 1) + "textures/";
}

// The cut is at the last dot and keeps it, so "tank.v2.mesh" becomes "tank.v2." and then
// "tank.v2.c3b".
std::string PURendererTranslator::modelFileFor(const std::string& meshName) {
    const size_t dot = meshName.find_last_of('.');
    return (dot == std::string::npos ? std::string() : meshName.substr(0, dot + 1)) + "c3b";
}

void PURendererTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    // The member outlives the call, so it is cleared first; otherwise an object with an unknown
    // type word would pick up the render of the object translated before it.
    _render = nullptr;
    const std::string& type = obj->name;
    // Only an enclosing technique can take a render. Without one, nothing is created below and the
    // node's context is set to null.
    PUParticleSystem3D* technique =
        obj->parent ? static_cast<PUParticleSystem3D*>(obj->parent->contextOf(PUContextKind::SYSTEM)) : nullptr;
    PUMaterial* material = nullptr;
    if (technique) {
        material = PUMaterialCache::getInstance()->getMaterial(technique->getMaterialName());
        // Without a material the texture path is empty. The render is still created, but it keeps
        // its own depth and blend state.
        const std::string texturePath = material ? textureFolderFor(obj->file) + material->textureFile : std::string();

        // At most one of these is set, and it selects the property branch in the loop. Box and
        // Sphere leave all three null and take no properties; Entity takes mesh_name alone.
        PUParticle3DQuadRender* quad = nullptr;
        PURibbonTrailRender* ribbon = nullptr;
        PUBeamRender* beam = nullptr;
        if (type == "Billboard") {
            _render = quad = PUParticle3DQuadRender::create(texturePath);
        } else if (type == "Box") {
            _render = PUParticle3DBoxRender::create(texturePath);
        } else if (type == "Sphere") {
            _render = PUSphereRender::create(texturePath);
        } else if (type == "RibbonTrail") {
            _render = ribbon = PURibbonTrailRender::create(texturePath);
        } else if (type == "Beam") {
            _render = beam = PUBeamRender::create(texturePath);
        }

        for (PUAbstractNode* child : obj->children) {
            if (child->type != PUAbstractNodeType::PROPERTY) continue;
            auto* prop = static_cast<PUPropertyAbstractNode*>(child);
            const std::string& name = prop->name;
            if (type == "Entity" && name == "mesh_name") {
                std::string mesh;
                if (passValidateProperty(compiler, prop, name, VAL_STRING) && getString(*prop->values.front(), &mesh))
                    _render = PUParticle3DModelRender::create(modelFileFor(mesh), texturePath);
                continue;
            }
            // Several settings have two accepted spellings; a null second name marks a setting
            // that has just one.
            auto is = [&name](const char* a, const char* b) { return name == a || (b && name == b); };
            // This reader and the three after it report success only if the property both
            // validates and converts. The setters run only on success, so a bad value cannot
            // replace a default.
            auto readBool = [&](bool* out) {
                return passValidateProperty(compiler, prop, name, VAL_BOOL) && getBoolean(*prop->values.front(), out);
            };
            auto readUInt = [&](unsigned int* out) {
                return passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*prop->values.front(), out);
            };
            auto readReal = [&](float* out) {
                return passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*prop->values.front(), out);
            };
            auto readColour = [&](Vec4* out) {
                return passValidateProperty(compiler, prop, name, VAL_COLOUR) &&
                       getVector4(prop->values.begin(), prop->values.end(), out, 4);
            };
            bool b = false;
            unsigned int u = 0;
            float f = 0.0f;
            Vec4 colour;
            if (ribbon) {
                if (is("use_vertex_colours", "ribbontrail_vertex_colours")) {
                    if (readBool(&b)) ribbon->setUseVertexColours(b);
                } else if (is("max_elements", "ribbontrail_max_elements")) {
                    if (readUInt(&u)) ribbon->setMaxChainElements(u);
                } else if (is("ribbontrail_length", nullptr)) {
                    if (readReal(&f)) ribbon->setTrailLength(f);
                } else if (is("ribbontrail_width", nullptr)) {
                    if (readReal(&f)) ribbon->setTrailWidth(f);
                } else if (is("random_initial_colour", "ribbontrail_random_initial_colour")) {
                    if (readBool(&b)) ribbon->setRandomInitialColour(b);
                } else if (is("initial_colour", "ribbontrail_initial_colour")) {
                    if (readColour(&colour)) ribbon->setInitialColour(colour);
                } else if (is("colour_change", "ribbontrail_colour_change")) {
                    if (readColour(&colour)) ribbon->setColourChange(colour);
                }
                // A ribbon's property ends here whether its name was known or not, so it never
                // reaches the beam or quad branches.
                continue;
            }
            if (beam) {
                if (is("update_interval", "beam_update_interval")) {
                    if (readReal(&f)) beam->setUpdateInterval(f);
                } else if (is("beam_deviation", nullptr)) {
                    if (readReal(&f)) beam->setDeviation(f);
                } else if (is("number_of_segments", "beam_number_segments")) {
                    if (readUInt(&u)) beam->setNumberOfSegments(u);
                } else if (is("beam_jump_segments", nullptr)) {
                    if (readBool(&b)) beam->setJump(b);
                } else if (is("beam_texcoord_direction", nullptr)) {
                    std::string w;
                    if (passValidateProperty(compiler, prop, name, VAL_STRING) &&
                        getString(*prop->values.front(), &w)) {
                        // Any other word leaves the beam's direction as it was.
                        if (w == "tcd_u") beam->setTexCoordDirection(0);
                        if (w == "tcd_v") beam->setTexCoordDirection(1);
                    }
                } else if (is("use_vertex_colours", "beam_vertex_colours")) {
                    if (readBool(&b)) beam->setUseVertexColours(b);
                } else if (is("max_elements", "beam_max_elements")) {
                    if (readUInt(&u)) beam->setMaxChainElements(u);
                }
                continue;
            }
            if (!quad) continue;
            std::string word;
            auto readWord = [&]() {
                return passValidateProperty(compiler, prop, name, VAL_STRING) &&
                       getString(*prop->values.front(), &word);
            };
            if (name == "billboard_type") {
                // Same order as the Type enum: "oriented_shape" is found at 3, the value of
                // ORIENTED_SHAPE.
                static const char* const kTypes[] = {"point",          "oriented_common",      "oriented_self",
                                                     "oriented_shape", "perpendicular_common", "perpendicular_self"};
                // A failed read and an unknown word both end as -1, which keeps the present type.
                // Origin and rotation below work the same way.
                const int t = readWord() ? puRendererTranslatorWord(word, kTypes, 6) : -1;
                if (t >= 0) quad->setBillboardType(t);
            } else if (name == "billboard_origin") {
                // Same order as the Origin enum, row by row from the top: "center" is found at 4,
                // the value of CENTER.
                static const char* const kOrigins[] = {"top_left",    "top_center",    "top_right",
                                                       "center_left", "center",        "center_right",
                                                       "bottom_left", "bottom_center", "bottom_right"};
                const int o = readWord() ? puRendererTranslatorWord(word, kOrigins, 9) : -1;
                if (o >= 0) quad->setBillboardOrigin(o);
            } else if (name == "billboard_rotation_type") {
                // Same order as RotateType: "texcoord" is 0 for TEXTURE_COORDS and "vertex" is 1
                // for VERTEX.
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
    // The render is still null here for an unknown type word or for an Entity without a usable
    // mesh_name; the technique is then left alone.
    if (_render && technique) {
        // The ribbon render copies its depth flags to its trail in prepare(), so this state has to
        // be on the render before that runs.
        if (material) {
            _render->setDepthTest(material->depthTest);
            _render->setDepthWrite(material->depthWrite);
            _render->setBlendFunc(material->blendFunc);
        }
        _render->setRenderType(type);
        technique->setRender(_render);
    }
    // This runs in every case, so the context can be null and code that reads it has to allow for
    // that.
    obj->setContext(_render, PUContextKind::RENDER);
}

}  // namespace cairn
