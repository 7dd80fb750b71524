// Checks that the particle tables call before the engine: indices whose
// valid range depends on the object's state (its arrays, its batch's atlas,
// the batch's children), and the texture a quad system cannot do without.
// Outside the range the call is a Lua error in the family's range wording.
#include <cstdlib>

#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace {

[[noreturn]] void particlesManualOutOfRange(lua_State* L, const char* name, int argument, long long low,
                                            long long high) {
    // Lua's formatter knows %d only; every bound here fits an int.
    luaL_error(L, "%s: argument #%d is out of range (%d to %d)", name, argument, static_cast<int>(low),
               static_cast<int>(high));
    // luaL_error does not return; this keeps the compiler's view the same.
    std::abort();
}

}  // namespace

void lua_cairn_particles_setAtlasIndex(lua_State* L, void* object, int index) {
    auto* system = static_cast<cairn::ParticleSystem*>(object);
    long long high = 2147483647LL;
    // In a batch the quads are written into the atlas from this index on.
    if (cairn::ParticleBatchNode* batch = system->getBatchNode()) {
        cairn::TextureAtlas* atlas = batch->getTextureAtlas();
        high = atlas ? static_cast<long long>(atlas->getCapacity()) - system->getTotalParticles() : -1;
    }
    if (index < 0 || index > high) particlesManualOutOfRange(L, "cc.ParticleSystem:setAtlasIndex", 1, 0, high);
    system->setAtlasIndex(index);
}

void lua_cairn_particles_setBatchNode(lua_State* L, void* object, void* batch) {
    auto* system = static_cast<cairn::ParticleSystem*>(object);
    auto* wanted = static_cast<cairn::ParticleBatchNode*>(batch);
    auto* parent = dynamic_cast<cairn::ParticleBatchNode*>(system->getParent());
    if (wanted != parent)
        luaL_error(L, "cc.ParticleSystem:setBatchNode: only the batch the system is a child of (nil outside one)");
    system->setBatchNode(wanted);
}

void lua_cairn_particles_setTexture(lua_State* L, void* object, void* texture) {
    auto* system = static_cast<cairn::ParticleSystem*>(object);
    if (!texture && dynamic_cast<cairn::ParticleSystemQuad*>(system))
        luaL_error(L, "cc.ParticleSystem:setTexture: a quad-drawn system needs a texture, not nil");
    system->setTexture(static_cast<cairn::Texture2D*>(texture));
}

void lua_cairn_particles_copyParticle(lua_State* L, void* object, int p1, int p2) {
    auto* data = static_cast<cairn::ParticleData*>(object);
    if (!data->isAllocated()) luaL_error(L, "cc.ParticleData:copyParticle: the arrays are not allocated (init first)");
    const long long high = static_cast<long long>(data->getMaxCount()) - 1;
    if (p1 < 0 || p1 > high) particlesManualOutOfRange(L, "cc.ParticleData:copyParticle", 1, 0, high);
    if (p2 < 0 || p2 > high) particlesManualOutOfRange(L, "cc.ParticleData:copyParticle", 2, 0, high);
    data->copyParticle(p1, p2);
}

void lua_cairn_particles_insertChild(lua_State* L, void* object, void* system, int index) {
    auto* batch = static_cast<cairn::ParticleBatchNode*>(object);
    cairn::TextureAtlas* atlas = batch->getTextureAtlas();
    const long long high = atlas ? static_cast<long long>(atlas->getTotalQuads()) : -1;
    if (index < 0 || index > high) particlesManualOutOfRange(L, "cc.ParticleBatchNode:insertChild", 2, 0, high);
    batch->insertChild(static_cast<cairn::ParticleSystem*>(system), index);
}

void lua_cairn_particles_removeChildAtIndex(lua_State* L, void* object, int index, bool cleanup) {
    auto* batch = static_cast<cairn::ParticleBatchNode*>(object);
    const long long high = static_cast<long long>(batch->getChildrenCount()) - 1;
    if (index < 0 || index > high) particlesManualOutOfRange(L, "cc.ParticleBatchNode:removeChildAtIndex", 1, 0, high);
    batch->removeChildAtIndex(index, cleanup);
}

void lua_cairn_particles_disableParticle(lua_State* L, void* object, int index) {
    auto* batch = static_cast<cairn::ParticleBatchNode*>(object);
    cairn::TextureAtlas* atlas = batch->getTextureAtlas();
    const long long high = atlas ? static_cast<long long>(atlas->getCapacity()) - 1 : -1;
    if (index < 0 || index > high) particlesManualOutOfRange(L, "cc.ParticleBatchNode:disableParticle", 1, 0, high);
    batch->disableParticle(index);
}
