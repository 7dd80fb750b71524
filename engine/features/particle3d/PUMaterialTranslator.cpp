/*
 * Turns the parsed node tree of a material script into filled PUMaterial objects. The top
 * translator creates a material, hands it to a cache and hangs it on its node as a context.
 * Technique and pass translators fetch that context from their parent node and set it on their own
 * before they go on to their children, and a texture unit reads it from its pass. The tree is thus
 * walked strictly from parent to child, and a pass or texture unit whose parent carries no
 * material fills in nothing. Keywords are matched through one word table indexed by an enum.
 */
#include "particle3d/PUMaterialTranslator.h"

#include "particle3d/PUMaterialCache.h"

namespace cairn {

namespace {

// The material vocabulary, apart from the particle keywords.
const char* const puMaterialWords[] = {
    "technique",   "pass",        "lighting",    "ambient",      "diffuse",  "specular",         "emissive",
    "scene_blend", "depth_check", "depth_write", "texture_unit", "texture",  "tex_address_mode", "on",
    "off",         "add",         "alpha_blend", "colour_blend", "modulate", "replace",          "src_colour",
    "one",         "zero",        "dest_colour", "repeat",       "clamp",    "mirror",
};

// Each value is an index into puMaterialWords, so both lists must keep the same order: PU_MAT_PASS
// is 1 and puMaterialWords[1] is "pass". A new word goes into both at the same place, ahead of
// PU_MAT_WORD_COUNT.
enum PUMaterialWord {
    PU_MAT_TECHNIQUE,
    PU_MAT_PASS,
    PU_MAT_LIGHTING,
    PU_MAT_AMBIENT,
    PU_MAT_DIFFUSE,
    PU_MAT_SPECULAR,
    PU_MAT_EMISSIVE,
    PU_MAT_SCENE_BLEND,
    PU_MAT_DEPTH_CHECK,
    PU_MAT_DEPTH_WRITE,
    PU_MAT_TEXTURE_UNIT,
    PU_MAT_TEXTURE,
    PU_MAT_TEX_ADDRESS_MODE,
    PU_MAT_ON,
    PU_MAT_OFF,
    PU_MAT_ADD,
    PU_MAT_ALPHA_BLEND,
    PU_MAT_COLOUR_BLEND,
    PU_MAT_MODULATE,
    PU_MAT_REPLACE,
    PU_MAT_SRC_COLOUR,
    PU_MAT_ONE,
    PU_MAT_ZERO,
    PU_MAT_DEST_COLOUR,
    PU_MAT_REPEAT,
    PU_MAT_CLAMP,
    PU_MAT_MIRROR,
    PU_MAT_WORD_COUNT,
};
// Catches a word added to one list alone. It compares counts only, so two swapped entries would
// still compile and then match the wrong keyword.
static_assert(sizeof(puMaterialWords) / sizeof(puMaterialWords[0]) == PU_MAT_WORD_COUNT, "one word per slot");

// The comparison is exact and case-sensitive: "Pass" does not match "pass".
bool puMaterialIs(const std::string& word, PUMaterialWord slot) { return word == puMaterialWords[slot]; }

// The GL ES 2.0 factors and wrap modes the words stand for.
constexpr unsigned int kPUGLZero = 0;
constexpr unsigned int kPUGLOne = 1;
constexpr unsigned int kPUGLSrcColor = 0x0300;
constexpr unsigned int kPUGLOneMinusSrcColor = 0x0301;
constexpr unsigned int kPUGLSrcAlpha = 0x0302;
constexpr unsigned int kPUGLOneMinusSrcAlpha = 0x0303;
constexpr unsigned int kPUGLDstColor = 0x0306;
constexpr unsigned int kPUGLRepeat = 0x2901;
constexpr unsigned int kPUGLClampToEdge = 0x812F;
constexpr unsigned int kPUGLMirroredRepeat = 0x8370;

// The type tag is tested before the static_cast, so null and nodes of another type both come back
// as null and callers need a single check.
PUObjectAbstractNode* puMaterialObject(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::OBJECT ? static_cast<PUObjectAbstractNode*>(node) : nullptr;
}

// The static_cast relies on a context of the MATERIAL kind being a PUMaterial, which is how the
// translators below set it.
PUMaterial* puMaterialOfParent(const PUAbstractNode* node) {
    return node->parent ? static_cast<PUMaterial*>(node->parent->contextOf(PUContextKind::MATERIAL)) : nullptr;
}

// "on" and "off" of a one-value property; false for any other word.
bool puMaterialOnOff(PUScriptTranslator& t, PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, bool* result) {
    std::string word;
    // Validation has to come first: front() on an empty value list is undefined, and the short
    // circuit keeps it from being reached after a failed check.
    if (!t.passValidateProperty(compiler, prop, prop->name, PUScriptTranslator::VAL_STRING) ||
        !t.getString(*prop->values.front(), &word))
        return false;
    if (puMaterialIs(word, PU_MAT_ON)) {
        *result = true;
        return true;
    }
    if (puMaterialIs(word, PU_MAT_OFF)) {
        *result = false;
        return true;
    }
    // *result is left as it was here, so a caller may read it only after a true return.
    return false;
}

}  // namespace

void CCPUMaterialTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puMaterialObject(node);
    if (!obj) return;

    PUMaterial* material = PUMaterial::create();
    if (!material) return;
    _material = material;
    material->fileName = obj->file;
    // The name must be in place before addMaterial, which compares it with the names already
    // cached.
    material->name = obj->name;
    // A taken name keeps the older material; this one is still filled in
    // and goes with the autorelease pool.
    (_ms ? _ms : PUMaterialCache::getInstance())->addMaterial(material);
    // Must precede the loop: the techniques find the material through this context of their parent
    // node.
    obj->setContext(material, PUContextKind::MATERIAL);

    for (PUAbstractNode* child : obj->children) {
        PUObjectAbstractNode* childObject = puMaterialObject(child);
        if (childObject && puMaterialIs(childObject->className, PU_MAT_TECHNIQUE))
            PUMaterialTechniqueTranslator().translate(compiler, childObject);
    }
}

void PUMaterialTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puMaterialObject(node);
    if (!obj) return;
    // A technique has no settings of its own and passes the material on. A pass looks no further
    // up than its direct parent, so without this line it would find null and stop.
    obj->setContext(obj->parent ? obj->parent->contextOf(PUContextKind::MATERIAL) : nullptr, PUContextKind::MATERIAL);
    for (PUAbstractNode* child : obj->children) {
        PUObjectAbstractNode* childObject = puMaterialObject(child);
        if (childObject && puMaterialIs(childObject->className, PU_MAT_PASS))
            PUMaterialPassTranslator().translate(compiler, childObject);
    }
}

void PUMaterialPassTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puMaterialObject(node);
    if (!obj) return;
    // Set on this node for the texture units among its children, which ask their parent for the
    // material.
    obj->setContext(obj->parent ? obj->parent->contextOf(PUContextKind::MATERIAL) : nullptr, PUContextKind::MATERIAL);
    auto* material = static_cast<PUMaterial*>(obj->context);
    if (!material) return;

    for (PUAbstractNode* child : obj->children) {
        if (PUObjectAbstractNode* childObject = puMaterialObject(child)) {
            if (puMaterialIs(childObject->className, PU_MAT_TEXTURE_UNIT))
                PUMaterialTextureUnitTranslator().translate(compiler, childObject);
            // Nested objects of any other class are skipped too, and no object reaches the
            // property cast below.
            continue;
        }
        if (child->type != PUAbstractNodeType::PROPERTY) continue;
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& key = prop->name;

        if (puMaterialIs(key, PU_MAT_LIGHTING)) {
            bool on;
            // `on` has a value only when the call returns true, so a wrong word keeps the earlier
            // setting.
            if (puMaterialOnOff(*this, compiler, prop, &on)) material->isEnabledLight = on;
        } else if (puMaterialIs(key, PU_MAT_AMBIENT) || puMaterialIs(key, PU_MAT_DIFFUSE) ||
                   puMaterialIs(key, PU_MAT_EMISSIVE)) {
            Vec4 colour;
            // A colour that fails to validate or parse leaves the earlier one in place.
            if (!passValidateProperty(compiler, prop, key, VAL_VECTOR4) ||
                !getVector4(prop->values.begin(), prop->values.end(), &colour))
                continue;
            if (puMaterialIs(key, PU_MAT_AMBIENT))
                material->ambientColor = colour;
            else if (puMaterialIs(key, PU_MAT_DIFFUSE))
                material->diffuseColor = colour;
            else
                material->emissiveColor = colour;
        } else if (puMaterialIs(key, PU_MAT_SPECULAR)) {
            // Red, green, blue, alpha, then shininess; what is missing or
            // unreadable is 0.
            float v[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            int n = 0;
            // n counts positions, not successful reads, so an unreadable value leaves its own slot
            // at 0 without shifting the later ones; values past the fifth are ignored. With "1 0.5
            // 0.5 32" the 32 lands in v[3], the alpha, and shininess becomes 0.
            for (auto it = prop->values.begin(); it != prop->values.end() && n < 5; ++it, ++n) {
                float f;
                if (getFloat(**it, &f)) v[n] = f;
            }
            material->specularColor = Vec4(v[0], v[1], v[2], v[3]);
            material->shininess = v[4];
        } else if (puMaterialIs(key, PU_MAT_SCENE_BLEND)) {
            std::string word;
            if (prop->values.empty() || !getString(*prop->values.front(), &word)) continue;
            // A reference into the material, so a word that sets one factor keeps the other as it
            // was, and an unknown word changes nothing.
            BlendFunc& blend = material->blendFunc;
            if (puMaterialIs(word, PU_MAT_ADD)) {
                blend = {kPUGLOne, kPUGLOne};
            } else if (puMaterialIs(word, PU_MAT_ALPHA_BLEND)) {
                blend = {kPUGLSrcAlpha, kPUGLOneMinusSrcAlpha};
            } else if (puMaterialIs(word, PU_MAT_COLOUR_BLEND)) {
                blend = {kPUGLSrcColor, kPUGLOneMinusSrcColor};
            } else if (puMaterialIs(word, PU_MAT_MODULATE)) {
                blend = {kPUGLDstColor, kPUGLZero};
            } else if (puMaterialIs(word, PU_MAT_REPLACE)) {
                blend = {kPUGLOne, kPUGLZero};
            } else if (puMaterialIs(word, PU_MAT_SRC_COLOUR)) {
                // Source factor alone: "dest_colour zero" sets src here and dst below, which gives
                // the same pair as "modulate".
                blend.src = kPUGLSrcColor;
            } else if (puMaterialIs(word, PU_MAT_DEST_COLOUR)) {
                blend.src = kPUGLDstColor;
            }
            // Two values: the second names the destination factor alone.
            if (prop->values.size() == 2 && getString(*prop->values.back(), &word)) {
                if (puMaterialIs(word, PU_MAT_ONE))
                    blend.dst = kPUGLOne;
                else if (puMaterialIs(word, PU_MAT_ZERO))
                    blend.dst = kPUGLZero;
                else if (puMaterialIs(word, PU_MAT_SRC_COLOUR))
                    blend.dst = kPUGLSrcColor;
                else if (puMaterialIs(word, PU_MAT_DEST_COLOUR))
                    blend.dst = kPUGLDstColor;
            }
        } else if (puMaterialIs(key, PU_MAT_DEPTH_CHECK)) {
            bool on;
            if (puMaterialOnOff(*this, compiler, prop, &on)) material->depthTest = on;
        } else if (puMaterialIs(key, PU_MAT_DEPTH_WRITE)) {
            bool on;
            if (puMaterialOnOff(*this, compiler, prop, &on)) material->depthWrite = on;
        }
    }
}

void PUMaterialTextureUnitTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puMaterialObject(node);
    if (!obj) return;
    // The texture unit takes the material straight from its pass and sets no context, since it
    // visits no nested objects.
    PUMaterial* material = puMaterialOfParent(obj);
    if (!material) return;

    for (PUAbstractNode* child : obj->children) {
        if (child->type != PUAbstractNodeType::PROPERTY) continue;
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        if (puMaterialIs(prop->name, PU_MAT_TEXTURE)) {
            std::string file;
            // The material has one texture name, so a later texture unit replaces that of an
            // earlier one. A missing or unreadable value keeps what is there.
            if (!prop->values.empty() && getString(*prop->values.front(), &file)) material->textureFile = file;
        } else if (puMaterialIs(prop->name, PU_MAT_TEX_ADDRESS_MODE)) {
            std::string mode;
            if (!passValidateProperty(compiler, prop, prop->name, VAL_STRING) ||
                !getString(*prop->values.front(), &mode))
                continue;
            // A mode other than these three leaves wrapMode unchanged, at clamp to edge if nothing
            // has set it before.
            if (puMaterialIs(mode, PU_MAT_CLAMP))
                material->wrapMode = kPUGLClampToEdge;
            else if (puMaterialIs(mode, PU_MAT_REPEAT))
                material->wrapMode = kPUGLRepeat;
            else if (puMaterialIs(mode, PU_MAT_MIRROR))
                material->wrapMode = kPUGLMirroredRepeat;
        }
    }
}

}  // namespace cairn
