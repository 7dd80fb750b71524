// Particle property lists: the emitter keys, the texture names and the
// embedded (base64, zlib or gzip) image, then a few steps of the system
// alone and in a batch.
#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystemQuad.h"

using namespace cairn;

CAIRN_FUZZ_TARGET(particle_plist) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz_particles.plist", data, size);
    if (ParticleSystemQuad* system = ParticleSystemQuad::create(path)) {
        for (int i = 0; i < 3; ++i) system->update(0.25f);
        ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(system->getTexture(), 16);
        if (batch) {
            batch->addChild(system, 0, 0);
            // Read again inside the batch: the texture stays the batch's.
            system->initWithFile(path);
            system->update(0.25f);
            batch->removeAllChildrenWithCleanup(true);
        }
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}
