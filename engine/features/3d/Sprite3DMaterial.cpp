/*
 * Builds materials for 3D meshes and hands them out as autoreleased objects. Built-ins sit in a
 * fixed slot array that is filled on first demand, and file materials sit in a map keyed by
 * resolved path; both stores keep a prototype and give callers a clone, so a change to one mesh's
 * material does not reach the next. Materials made from a program state are not stored. Releasing
 * either store drops the prototypes, and the next request builds them again.
 */
#include "3d/Sprite3DMaterial.h"

#include <array>
#include <new>

#include "base/Log.h"
#include "files/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace cairn {

namespace {

// Covers type values 0 to 5; CUSTOM_MATERIAL is 6 and has no slot.
constexpr int kSprite3DMaterialKinds = 6;

// One slot per (type, skinned); type 2 keeps both empty.
std::array<Sprite3DMaterial*, kSprite3DMaterialKinds * 2>& sprite3DMaterialSlots() {
    static std::array<Sprite3DMaterial*, kSprite3DMaterialKinds * 2> slots{};
    return slots;
}

// The file cache holds the one reference each material got at creation.
std::unordered_map<std::string, Sprite3DMaterial*>& sprite3DMaterialFileCache() {
    // The map is allocated once and not destroyed at exit, so static destruction elsewhere cannot
    // find it gone.
    static auto* cache = [] {
        auto* map = new std::unordered_map<std::string, Sprite3DMaterial*>();
        map->max_load_factor(1.0f);
        return map;
    }();
    return *cache;
}

// Plain and skinned forms lie side by side: LIT_TEXTURED (3) gives 6 plain and 7 skinned. Types 0
// to 5 fill indices 0 to 11, the whole array, so a type must be range-checked before it gets here.
int sprite3DMaterialSlot(int type, bool skinned) { return type * 2 + (skinned ? 1 : 0); }

struct Sprite3DMaterialBuiltIn {
    Sprite3DMaterial::MaterialType type;
    bool skinned;
    const char* program;
};

}  // namespace

void Sprite3DMaterial::createBuiltInMaterial() {
    // Empties the slots first, since the loop below overwrites pointers without releasing what
    // they held.
    releaseBuiltInMaterial();
    static const Sprite3DMaterialBuiltIn builtIns[] = {
        {MaterialType::UNLIT_TEXTURED, false, GLProgram::SHADER_3D_POSITION_TEXTURE},
        {MaterialType::UNLIT_TEXTURED, true, GLProgram::SHADER_3D_SKINPOSITION_TEXTURE},
        {MaterialType::UNLIT_COLOR, false, GLProgram::SHADER_3D_POSITION},
        {MaterialType::LIT_TEXTURED, false, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE},
        {MaterialType::LIT_TEXTURED, true, GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE},
        {MaterialType::LIT_COLOR, false, GLProgram::SHADER_3D_POSITION_NORMAL},
        {MaterialType::LIT_NORMAL_MAPPED, false, GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE},
        {MaterialType::LIT_NORMAL_MAPPED, true, GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE},
    };
    auto& slots = sprite3DMaterialSlots();
    for (const Sprite3DMaterialBuiltIn& b : builtIns) {
        // A missing program makes state null, which makes material null, so each failure ends in
        // the one else branch below.
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(b.program);
        GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
        Sprite3DMaterial* material = state ? new (std::nothrow) Sprite3DMaterial() : nullptr;
        if (material && material->initWithGLProgramState(state)) {
            material->_type = b.type;
            // The slot takes over the reference from new; that is why there is no autorelease
            // here.
            slots[static_cast<size_t>(sprite3DMaterialSlot(static_cast<int>(b.type), b.skinned))] = material;
        } else {
            // An empty slot, not a material without technique that meshes
            // would read the first pass of.
            log("Sprite3DMaterial: no built-in material on program %s", b.program);
            delete material;
        }
    }
}

Sprite3DMaterial* Sprite3DMaterial::createBuiltInMaterial(MaterialType type, bool skinned) {
    const int kind = static_cast<int>(type);
    if (kind < 0 || kind >= kSprite3DMaterialKinds || type == MaterialType::RESERVED) return nullptr;
    auto& slots = sprite3DMaterialSlots();
    // A rebuild happens when all slots are empty. If a single kind failed to build, its slot stays
    // null and later calls do not try again each time.
    bool built = false;
    for (Sprite3DMaterial* m : slots) built = built || m;
    if (!built) createBuiltInMaterial();
    if (type == MaterialType::UNLIT_COLOR || type == MaterialType::LIT_COLOR) skinned = false;
    Sprite3DMaterial* material = slots[static_cast<size_t>(sprite3DMaterialSlot(kind, skinned))];
    return material ? material->clone() : nullptr;
}

void Sprite3DMaterial::releaseBuiltInMaterial() {
    for (Sprite3DMaterial*& material : sprite3DMaterialSlots()) CC_SAFE_RELEASE_NULL(material);
}

Sprite3DMaterial* Sprite3DMaterial::createWithFilename(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    auto& cache = sprite3DMaterialFileCache();
    // Keyed by the resolved path, so two spellings that lead to the same file share one prototype.
    auto it = cache.find(fullPath);
    if (it != cache.end()) return it->second->clone();

    Sprite3DMaterial* material = new (std::nothrow) Sprite3DMaterial();
    if (!material || !material->initWithFile(path)) {
        delete material;
        return nullptr;
    }
    // Set before the clone below, because clone copies the type along.
    material->_type = MaterialType::CUSTOM_MATERIAL;
    cache.emplace(fullPath, material);
    return material->clone();
}

void Sprite3DMaterial::releaseCachedMaterial() {
    auto& cache = sprite3DMaterialFileCache();
    for (auto& entry : cache) CC_SAFE_RELEASE(entry.second);
    cache.clear();
}

Sprite3DMaterial* Sprite3DMaterial::createWithGLStateProgram(GLProgramState* programState) {
    Sprite3DMaterial* material = new (std::nothrow) Sprite3DMaterial();
    if (!material || !material->initWithGLProgramState(programState)) {
        delete material;
        return nullptr;
    }
    material->_type = MaterialType::CUSTOM_MATERIAL;
    material->autorelease();
    return material;
}

Sprite3DMaterial* Sprite3DMaterial::clone() const {
    Sprite3DMaterial* material = new (std::nothrow) Sprite3DMaterial();
    if (!material) return nullptr;
    // copyInto receives the new object as its target; the type is then set here as this class's
    // own field.
    copyInto(material);
    material->_type = _type;
    material->autorelease();
    return material;
}

}  // namespace cairn
