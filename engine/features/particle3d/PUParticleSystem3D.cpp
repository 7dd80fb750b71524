/*
 * Runs a scripted 3D particle system: it loads the script, builds pools of reusable particles, and
 * each frame emits, updates, expires and moves them. forceUpdate is the heart of it: prepare,
 * emit, then a pre pass, a pass over the active particles, and a post pass. A particle can carry a
 * cloned emitter or a whole cloned system, which then runs from inside its owner's particle pass.
 * Emitters, observers and behaviours are retained by the system, while listeners are plain
 * pointers. Pools are built on the first prepare and outlive a stop, until destroyParticles drops
 * them.
 */
#include "particle3d/PUParticleSystem3D.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/Mat4.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUBehaviour.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUObserver.h"
#include "particle3d/PURender.h"
#include "particle3d/PUScriptCompiler.h"
#include "particle3d/PUTranslateManager.h"
#include "files/FileUtils.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(PUParticleSystem3D, "draws 3D particles wherever they fly, off the plane");

// ---- particle

PUParticle3D::PUParticle3D() {}

// Balances the retain in copyBehaviours. The emitted entity is not released here; destroyParticles
// does that before it deletes the particle.
PUParticle3D::~PUParticle3D() {
    for (PUBehaviour* b : behaviours) b->release();
}

void PUParticle3D::process(float timeElapsed) {
    // Set before the behaviours run so that they see this frame's value. A particle with a total
    // life of 4 seconds and 1 second left gets (4 - 1) / 4 = 0.75.
    lifeFraction = (totalTimeToLive - timeToLive) / totalTimeToLive;
    for (PUBehaviour* b : behaviours) b->updateBehaviour(this, timeElapsed);
}

// Zero means keep the present value, so (0, 5, 0) changes the height alone. The radius depends on
// all three sizes and must be recomputed after any change.
void PUParticle3D::setOwnDimensions(float newWidth, float newHeight, float newDepth) {
    hasOwnDimensions = true;
    if (newWidth != 0.0f) width = newWidth;
    if (newHeight != 0.0f) height = newHeight;
    if (newDepth != 0.0f) depth = newDepth;
    calculateBoundingSphereRadius();
}

// Takes half the longest side: 2 by 5 by 1 gives 2.5.
void PUParticle3D::calculateBoundingSphereRadius() { boundingRadius = 0.5f * std::max(depth, std::max(width, height)); }

float PUParticle3D::calculateVelocity() const {
    // The speed at emission is scaled by how much the direction has grown since. With speed 10, an
    // emission length of 2 and a present length of 3 the result is 15. A length of zero is
    // replaced by 1 to avoid dividing by it.
    const float scaled = emissionScaledLength != 0.0f ? emissionScaledLength : 1.0f;
    return emissionSpeed * (direction.length() / scaled);
}

// Gives the particle clones of its own, so that state kept in a behaviour is not shared between
// particles. A clone that fails is skipped and the particle simply has one behaviour fewer.
void PUParticle3D::copyBehaviours(const std::vector<PUBehaviour*>& templates) {
    for (PUBehaviour* t : templates) {
        PUBehaviour* b = t->clone();
        if (!b) continue;
        b->retain();
        behaviours.push_back(b);
    }
}

// ---- system

namespace {

// Null for any child that is not a particle system; the recursive calls over the children rely on
// this to pass over ordinary nodes.
PUParticleSystem3D* puSystemAsTechnique(Node* node) { return dynamic_cast<PUParticleSystem3D*>(node); }

// Unchecked cast: call it just for particles from _emittedSystemPools or of kind PT_TECHNIQUE. The
// same limit holds for puSystemEmitterOf with the emitter pools and PT_EMITTER.
PUParticleSystem3D* puSystemTechniqueOf(Particle3D* p) {
    return static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(p)->emittedEntity);
}

PUEmitter* puSystemEmitterOf(Particle3D* p) {
    return static_cast<PUEmitter*>(static_cast<PUParticle3D*>(p)->emittedEntity);
}

unsigned int puSystemCapQuota(unsigned int quota, unsigned int limit, const char* what) {
    if (quota <= limit) return quota;
    log("PUParticleSystem3D: %s %u capped at %u", what, quota, limit);
    return limit;
}

// How deep techniques that emit techniques are building their pools, and
// how many technique clones the outermost build made: each level clones the
// next, so a technique that names itself (or a cycle of them) would recurse
// without end, and nesting multiplies the quotas.
int puSystemPoolNesting = 0;
unsigned int puSystemClonesBuilt = 0;
// These two flags hold each message to one line per outermost build; without them a wide nest
// would log once per clone.
bool puSystemNestingLogged = false;
bool puSystemBudgetLogged = false;
// With 2, a system and the clones it emits build emitted pools, but the clones inside those clones
// do not; they still get ordinary particles.
constexpr int kPUSystemMaxPoolNesting = 2;
constexpr unsigned int kPUSystemMaxClonesPerBuild = 1024;

}  // namespace

PUParticleSystem3D* PUParticleSystem3D::create() {
    auto* system = new (std::nothrow) PUParticleSystem3D();
    if (system) system->autorelease();
    return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath) {
    auto* system = new (std::nothrow) PUParticleSystem3D();
    if (!system) return nullptr;
    if (!system->initWithFilePath(filePath)) {
        // Plain delete is right here because the object has not yet been handed to autorelease,
        // which would otherwise release it a second time.
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath, const std::string& materialPath) {
    auto* system = new (std::nothrow) PUParticleSystem3D();
    if (!system) return nullptr;
    if (!system->initWithFilePathAndMaterialPath(filePath, materialPath)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

PUParticleSystem3D::PUParticleSystem3D() { _particleQuota = 500; }

PUParticleSystem3D::~PUParticleSystem3D() {
    // Listeners do not own the system; those that hold on to it drop it
    // here, before anything of it is torn down.
    std::vector<PUListener*> listeners;
    // Emptying the member first means a listener that calls removeListener from its callback does
    // not disturb the loop.
    listeners.swap(_listeners);
    for (PUListener* l : listeners) l->particleSystemDestroyed(this);
    stopParticleSystem();
    // Comes before destroyParticles because it walks the active lists to unprepare emitted
    // entities, which must still exist at that point. The component lists go last, once no
    // particle is left to refer to them.
    unPrepare();
    destroyParticles();
    removeAllEmitter();
    removerAllObserver();
    removeAllBehaviourTemplate();
}

std::string PUParticleSystem3D::materialFolderFor(const std::string& fullPath) {
    // Finds the folder named materials beside the script's own folder: fx/scripts/a.pu gives
    // fx/materials. With fewer than two slashes, as in scripts/a.pu, there is no parent to name
    // and the relative path materials is returned.
    const size_t slash = fullPath.find_last_of('/');
    if (slash == std::string::npos) return "materials";
    const std::string folder = fullPath.substr(0, slash);
    const size_t parentSlash = folder.find_last_of('/');
    if (parentSlash == std::string::npos) return "materials";
    return folder.substr(0, parentSlash + 1) + "materials";
}

bool PUParticleSystem3D::initWithFilePath(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const std::string materialFolder = materialFolderFor(fullPath);
    // Each folder is walked once per process, found or not.
    static std::vector<std::string> loadedFolders;
    if (std::find(loadedFolders.begin(), loadedFolders.end(), materialFolder) == loadedFolders.end()) {
        PUMaterialCache::getInstance()->loadMaterialsFromFolder(materialFolder);
        // Recorded whatever the load gave, so files added to the folder later in the same process
        // are not picked up by this route.
        loadedFolders.push_back(materialFolder);
    }
    return initSystem(fullPath);
}

bool PUParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath) {
    FileUtils* files = FileUtils::getInstance();
    // No record is kept here, unlike in initWithFilePath: the material file is passed to the cache
    // on each call.
    PUMaterialCache::getInstance()->loadMaterials(files->fullPathForFilename(materialPath));
    return initSystem(files->fullPathForFilename(filePath));
}

bool PUParticleSystem3D::initSystem(const std::string& filePath) {
    bool isFirstCompile = false;
    const PUAbstractNodeList* nodes = PUScriptCompiler::getInstance()->compile(filePath, isFirstCompile);
    // This is the one failure reported upwards; the create functions answer it by deleting the
    // system and returning null.
    if (!nodes || nodes->empty()) return false;
    // A script that builds nothing still makes an effect, an empty one:
    // callers treat only a missing or empty script as a failure.
    if (!PUTranslateManager::getInstance()->translateParticleSystem(this, nodes))
        log("PUParticleSystem3D: %s holds no named system; the effect is empty", filePath.c_str());
    return true;
}

// ---- lifecycle

void PUParticleSystem3D::finishStop() {
    // Tells the components first, while the system is still prepared, and then drops the particles
    // through unPrepare. The flag set at the end keeps update from repeating all this for a stop
    // already handled.
    if (auto* render = getPURender()) render->notifyStop();
    for (PUObserver* o : _observers) o->notifyStop();
    for (PUEmitter* e : _emitters) e->notifyStop();
    for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->notifyStop();
    unscheduleUpdate();
    unPrepare();
    _stopNotified = true;
}

void PUParticleSystem3D::startParticleSystem() {
    stopParticleSystem();
    if (_state != State::RUNNING) {
        // Clears what an earlier run left, including particles still in flight, so a restart
        // begins with full pools and a new prepare. It also unschedules the update, which is why
        // scheduleUpdate has to come after it.
        finishStop();
        if (auto* render = getPURender()) render->notifyStart();
        for (PUObserver* o : _observers) o->notifyStart();
        for (PUEmitter* e : _emitters) e->notifyStart();
        for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->notifyStart();
        scheduleUpdate();
        _state = State::RUNNING;
        _stopNotified = false;
    }
    for (Node* child : getChildren()) {
        if (PUParticleSystem3D* technique = puSystemAsTechnique(child)) {
            // The parent has to be known before the child runs, because prepare copies the
            // parent's velocity scale and processMotion asks whether the parent keeps its
            // particles local.
            technique->_parentParticleSystem = this;
            technique->startParticleSystem();
        }
    }
}

void PUParticleSystem3D::stopParticleSystem() {
    // Changes the state and nothing more. Emission ends at once, since executeEmitParticles
    // refuses a stopped system, but live particles play out; update calls finishStop when the last
    // one is gone.
    if (_state != State::STOPPED) _state = State::STOPPED;
    for (Node* child : getChildren())
        if (PUParticleSystem3D* technique = puSystemAsTechnique(child)) technique->stopParticleSystem();
}

void PUParticleSystem3D::pauseParticleSystem() {
    // Only a running system can become paused, so a later resume cannot wake one that was stopped.
    // The children are visited whatever this system's own state is.
    if (_state == State::RUNNING) {
        for (PUEmitter* e : _emitters) e->notifyPause();
        for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->notifyPause();
        _state = State::PAUSED;
    }
    for (Node* child : getChildren())
        if (PUParticleSystem3D* technique = puSystemAsTechnique(child)) technique->pauseParticleSystem();
}

void PUParticleSystem3D::resumeParticleSystem() {
    if (_state == State::PAUSED) {
        for (PUEmitter* e : _emitters) e->notifyResume();
        for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->notifyResume();
        _state = State::RUNNING;
    }
    for (Node* child : getChildren())
        if (PUParticleSystem3D* technique = puSystemAsTechnique(child)) technique->resumeParticleSystem();
}

// An emitted system counts as one particle plus all it contains: a carrier whose system holds 20
// particles adds 21. The sum is made in size_t and capped at the largest int before the cast.
int PUParticleSystem3D::getAliveParticleCount() const {
    size_t count = _particlePool.activeCount();
    for (const auto& entry : _emittedEmitterPools) count += entry.second.activeCount();
    for (const auto& entry : _emittedSystemPools) {
        count += entry.second.activeCount();
        for (Particle3D* p : entry.second.getActiveDataList())
            count += static_cast<size_t>(std::max(0, puSystemTechniqueOf(p)->getAliveParticleCount()));
    }
    return static_cast<int>(std::min<size_t>(count, 0x7fffffff));
}

void PUParticleSystem3D::update(float delta) {
    // A system marked for emission is not advanced by the scheduler. Its owner moves it and calls
    // forceUpdate from processParticle, so running here too would advance it twice.
    if (!_isEnabled || _isMarkedForEmission) return;
    if (_state == State::PAUSED) return;
    if (_state == State::STOPPED && getAliveParticleCount() <= 0) {
        if (!_stopNotified) finishStop();
        return;
    }
    forceUpdate(delta);
}

void PUParticleSystem3D::forceUpdate(float delta) {
    const bool hasEmitters = !_emitters.empty();
    // Must run before _latestOrientation is overwritten below, since the offset is the turn from
    // that older orientation to the present one.
    if (hasEmitters) calulateRotationOffset();
    prepare();
    const Vec3 p = getDerivedPosition();
    // In the frame where prepare did its full work it has just stored the current position, so the
    // difference is zero and particles are not dragged along by a jump made while the system was
    // stopped.
    _latestPositionDiff = p - _latestPosition;
    _latestPosition = p;
    _latestOrientation = getDerivedOrientation();
    if (hasEmitters) {
        emitParticles(delta);
        preUpdator(delta);
        updator(delta);
        postUpdator(delta);
    }
    _timeElapsedSinceStart += delta;
}

void PUParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_isEnabled || getAliveParticleCount() <= 0) return;
    if (_render) _render->render(renderer, transform, this);
    // Emitted systems are held in the pools and not among the children, so they have to be drawn
    // from here.
    for (auto& entry : _emittedSystemPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemTechniqueOf(p)->draw(renderer, transform, flags);
}

// ---- preparation

void PUParticleSystem3D::createPools() {
    // Only the outermost build resets the counters. Nested builds reach this function through
    // copy->prepare() and must go on counting against the same budget.
    if (puSystemPoolNesting == 0) {
        puSystemClonesBuilt = 0;
        puSystemNestingLogged = false;
        puSystemBudgetLogged = false;
    }
    if (puSystemPoolNesting >= kPUSystemMaxPoolNesting && !puSystemNestingLogged) {
        log("PUParticleSystem3D: techniques emitting techniques nest deeper than %d; %s builds no emitted pools",
            kPUSystemMaxPoolNesting, getName().c_str());
        puSystemNestingLogged = true;
    }
    ++puSystemPoolNesting;
    for (PUEmitter* emitter : _emitters) {
        Ref* entity = emitter->getEmitsEntity();
        // Skips just the emitted pool of this emitter. The loop uses continue rather than return
        // so that the nesting counter is lowered again below.
        if (!entity || puSystemPoolNesting > kPUSystemMaxPoolNesting) continue;
        if (emitter->getEmitsType() == PUEmitter::EMITS_TECHNIQUE) {
            auto* technique = static_cast<PUParticleSystem3D*>(entity);
            // The key is the entity's own name, while executeEmitParticles looks it up by the
            // emitter's getEmitsName, so the two have to agree. Two emitters naming the same
            // technique share one pool, and each adds its quota: 10 and 10 make 20 entries.
            ParticlePool& pool = _emittedSystemPools[technique->getName()];
            const unsigned int quota =
                puSystemCapQuota(_emittedSystemQuota, MAX_EMITTED_SYSTEM_QUOTA, "emitted system quota");
            // Every clone of this pool exists before any of them builds its
            // own pools, so a nested build cannot starve this one.
            std::vector<PUParticleSystem3D*> copies;
            for (unsigned int i = 0; i < quota; ++i) {
                // The budget covers all levels of one build. A quota of 10 on two levels needs 10
                // + 100 = 110 clones, well inside 1024; a quota of 40 would need 1640, and the
                // loop ends early with the entries it has.
                if (puSystemClonesBuilt >= kPUSystemMaxClonesPerBuild) {
                    if (!puSystemBudgetLogged)
                        log("PUParticleSystem3D: more than %u emitted technique clones; %s stops at %u",
                            kPUSystemMaxClonesPerBuild, getName().c_str(), i);
                    puSystemBudgetLogged = true;
                    break;
                }
                ++puSystemClonesBuilt;
                PUParticleSystem3D* copy = technique->clone();
                if (!copy) break;
                auto* particle = new (std::nothrow) PUParticle3D();
                if (!particle) break;
                // Retained only once the carrier particle exists, so the break above leaves no
                // reference to undo. The reference belongs to the particle until destroyParticles
                // releases it.
                copy->retain();
                particle->particleKind = PUParticle3D::PT_TECHNIQUE;
                particle->emittedEntity = copy;
                particle->copyBehaviours(_behaviourTemplates);
                pool.addFreeData(particle);
                copies.push_back(copy);
            }
            // Recurses into createPools for each clone, with the nesting counter still raised by
            // this call.
            for (PUParticleSystem3D* copy : copies) copy->prepare();
        } else if (emitter->getEmitsType() == PUEmitter::EMITS_EMITTER) {
            auto* emitted = static_cast<PUEmitter*>(entity);
            ParticlePool& pool = _emittedEmitterPools[emitted->getName()];
            const unsigned int quota =
                puSystemCapQuota(_emittedEmitterQuota, MAX_EMITTED_EMITTER_QUOTA, "emitted emitter quota");
            // Emitter clones do not count against the clone budget; their number is bounded by the
            // capped quota alone.
            for (unsigned int i = 0; i < quota; ++i) {
                PUEmitter* copy = emitted->clone();
                if (!copy) break;
                auto* particle = new (std::nothrow) PUParticle3D();
                if (!particle) break;
                copy->retain();
                particle->particleKind = PUParticle3D::PT_EMITTER;
                particle->emittedEntity = copy;
                particle->copyBehaviours(_behaviourTemplates);
                pool.addFreeData(particle);
            }
        }
    }
    // Pairs with the increment above the loop. If it were missed, the next build would look
    // nested, keep old counts and in the end make no emitted pools.
    --puSystemPoolNesting;
    const unsigned int quota = puSystemCapQuota(_particleQuota, MAX_PARTICLE_QUOTA, "particle quota");
    // Ordinary particles are built at any nesting depth, so a system past the limit can still emit
    // visual ones.
    for (unsigned int i = 0; i < quota; ++i) {
        auto* particle = new (std::nothrow) PUParticle3D();
        if (!particle) break;
        particle->copyBehaviours(_behaviourTemplates);
        _particlePool.addFreeData(particle);
    }
    // Stays set through unPrepare, so a restart reuses the pools. A quota changed after this point
    // has no effect until destroyParticles clears the flag.
    _poolsCreated = true;
}

void PUParticleSystem3D::prepare() {
    if (!_isPrepared) {
        if (auto* render = getPURender()) render->prepare();
        // Templates are prepared before createPools clones them, so the copies in the particles
        // are made from prepared behaviours.
        for (PUBehaviour* b : _behaviourTemplates) b->prepare();
        for (PUEmitter* e : _emitters) e->prepare();
        for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->prepare();
        if (!_poolsCreated) createPools();
        _isPrepared = true;
        _timeElapsedSinceStart = 0.0f;
        _latestPosition = getDerivedPosition();
        if (_parentParticleSystem) _particleSystemScaleVelocity = _parentParticleSystem->_particleSystemScaleVelocity;
    }
    // Outside the guard on purpose: forceUpdate calls prepare each frame, and this is how a
    // changed node scale reaches the components.
    if (!_emitters.empty()) notifyRescaled(getDerivedScale());
}

void PUParticleSystem3D::unPrepare() {
    if (!_isPrepared) return;
    if (auto* render = getPURender()) render->unPrepare();
    for (PUBehaviour* b : _behaviourTemplates) b->unPrepare();
    for (PUEmitter* e : _emitters)
        if (e->isEnabled()) e->unPrepare();
    for (Particle3DAffector* a : _affectors)
        if (a->isEnabled()) static_cast<PUAffector*>(a)->unPrepare();
    _particlePool.releaseAllData();
    // Entities are unprepared while their carriers are still on the active list; releaseAllData
    // empties that list, and after it they could no longer be found this way.
    for (auto& entry : _emittedEmitterPools) {
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemEmitterOf(p)->unPrepare();
        entry.second.releaseAllData();
    }
    for (auto& entry : _emittedSystemPools) {
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemTechniqueOf(p)->unPrepare();
        entry.second.releaseAllData();
    }
    _isPrepared = false;
}

void PUParticleSystem3D::destroyParticles() {
    _particlePool.deleteAllData();
    for (ParticlePoolMap* pools : {&_emittedEmitterPools, &_emittedSystemPools}) {
        for (auto& entry : *pools) {
            // Moves the active particles to the free list first, so that the single walk below
            // reaches each carrier. The entity is released before deleteAllData, because the
            // particle's destructor does not release it.
            entry.second.releaseAllData();
            for (Particle3D* p : entry.second.getFreeDataList()) {
                auto* particle = static_cast<PUParticle3D*>(p);
                if (particle->emittedEntity) particle->emittedEntity->release();
                particle->emittedEntity = nullptr;
            }
            entry.second.deleteAllData();
        }
        pools->clear();
    }
    _poolsCreated = false;
}

void PUParticleSystem3D::notifyRescaled(const Vec3& scl) {
    if (auto* render = getPURender()) render->notifyRescaled(scl);
    for (PUEmitter* e : _emitters) e->notifyRescaled(scl);
    for (Particle3DAffector* a : _affectors) static_cast<PUAffector*>(a)->notifyRescaled(scl);
    for (PUObserver* o : _observers) o->notifyRescaled(scl);
    // Free entries are passed over. As this runs each frame, an entity taken from the pool gets
    // the scale in a later frame.
    for (auto& entry : _emittedEmitterPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemEmitterOf(p)->notifyRescaled(scl);
    for (auto& entry : _emittedSystemPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemTechniqueOf(p)->notifyRescaled(scl);
}

// ---- emission

void PUParticleSystem3D::emitParticles(float elapsedTime) {
    for (PUEmitter* emitter : _emitters) {
        // A marked emitter serves as a template; its clones emit from processParticle instead.
        if (emitter->isMarkedForEmission()) continue;
        executeEmitParticles(emitter, emitter->calculateRequestedParticles(elapsedTime), elapsedTime);
    }
}

void PUParticleSystem3D::executeEmitParticles(PUEmitter* emitter, unsigned int requested, float elapsedTime) {
    // The check for zero also protects emitParticles, which divides the elapsed time by the number
    // requested.
    if (_state == State::STOPPED || requested == 0) return;
    ParticlePool* pool = nullptr;
    switch (emitter->getEmitsType()) {
        case PUEmitter::EMITS_VISUAL:
            pool = &_particlePool;
            break;
        case PUEmitter::EMITS_TECHNIQUE: {
            auto it = _emittedSystemPools.find(emitter->getEmitsName());
            if (it != _emittedSystemPools.end()) pool = &it->second;
            break;
        }
        case PUEmitter::EMITS_EMITTER: {
            auto it = _emittedEmitterPools.find(emitter->getEmitsName());
            if (it != _emittedEmitterPools.end()) pool = &it->second;
            break;
        }
        default:
            break;
    }
    // An emitter whose emitted name has no pool emits nothing, and no error is raised.
    if (pool) emitParticles(*pool, emitter, requested, elapsedTime);
}

void PUParticleSystem3D::emitParticles(ParticlePool& pool, PUEmitter* emitter, unsigned int requested,
                                       float elapsedTime) {
    const Vec3 scale = getDerivedScale();
    Mat4 rotation;
    Mat4::createRotation(getDerivedOrientation(), &rotation);
    // Spreads the batch over the frame so that fast particles do not leave in clumps. For 4
    // particles in 0.1 seconds the time points are 0, 0.025, 0.05 and 0.075.
    float timePoint = 0.0f;
    const float timeInc = elapsedTime / static_cast<float>(requested);
    for (unsigned int i = 0; i < requested; ++i) {
        auto* particle = static_cast<PUParticle3D*>(pool.acquireData());
        // The pool is used up: the rest of the request is dropped rather than carried over to the
        // next frame.
        if (!particle) return;
        particle->lifeFraction = 0.0f;
        // Assigned rather than added, which wipes the PEF_EXPIRED that a reused particle still
        // carries from its last life.
        particle->eventFlags = PUParticle3D::PEF_EMITTED;
        particle->frozen = false;
        for (PUBehaviour* b : particle->behaviours) b->initParticleForEmission(particle);
        emitter->initParticleForEmission(particle);
        // The emitter fills in directions without the system's rotation, so they are turned here.
        // Affectors and listeners come afterwards and see the turned values.
        rotation.transformVector(&particle->direction);
        rotation.transformVector(&particle->emissionDirection);
        for (Particle3DAffector* a : _affectors)
            if (a->isEnabled()) static_cast<PUAffector*>(a)->initParticleForEmission(particle);
        for (PUListener* l : _listeners) l->particleEmitted(this, particle);
        const Vec3& d = particle->direction;
        // Moves the particle ahead by its share of the frame. Listeners have already been called,
        // so they see the position before this shift.
        particle->position +=
            Vec3(d.x * scale.x, d.y * scale.y, d.z * scale.z) * (_particleSystemScaleVelocity * timePoint);
        timePoint += timeInc;
    }
}

void PUParticleSystem3D::forceEmission(PUEmitter* emitter, unsigned int requested) {
    if (!emitter) {
        log("PUParticleSystem3D::forceEmission: null emitter refused");
        return;
    }
    // With an elapsed time of zero the time step is zero too, so the whole batch starts without
    // any spread. A stopped system still refuses the request further down.
    if (_isEnabled) executeEmitParticles(emitter, requested, 0.0f);
}

// ---- frame passes

void PUParticleSystem3D::preUpdator(float elapsedTime) {
    for (PUEmitter* e : _emitters)
        if (!e->isEmitterDone()) e->preUpdateEmitter(elapsedTime);
    for (Particle3DAffector* a : _affectors)
        if (a->isEnabled()) static_cast<PUAffector*>(a)->preUpdateAffector(elapsedTime);
    for (PUObserver* o : _observers)
        if (o->isEnabled()) o->preUpdateObserver(elapsedTime);
    for (auto& entry : _emittedEmitterPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemEmitterOf(p)->preUpdateEmitter(elapsedTime);
    for (auto& entry : _emittedSystemPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemTechniqueOf(p)->preUpdator(elapsedTime);
}

void PUParticleSystem3D::updator(float elapsedTime) {
    // Both flags are shared by all the pools, so they mark the first particle of the frame and not
    // of a pool. An expired particle clears firstParticle but leaves firstActiveParticle set: if
    // the first one expires, the second is still the first active one.
    bool firstActiveParticle = true;
    bool firstParticle = true;
    processParticle(_particlePool, firstActiveParticle, firstParticle, elapsedTime);
    for (auto& entry : _emittedEmitterPools)
        processParticle(entry.second, firstActiveParticle, firstParticle, elapsedTime);
    for (auto& entry : _emittedSystemPools)
        processParticle(entry.second, firstActiveParticle, firstParticle, elapsedTime);
}

void PUParticleSystem3D::postUpdator(float elapsedTime) {
    for (PUEmitter* e : _emitters)
        if (e->isEnabled()) e->postUpdateEmitter(elapsedTime);
    for (Particle3DAffector* a : _affectors)
        if (a->isEnabled()) static_cast<PUAffector*>(a)->postUpdateAffector(elapsedTime);
    for (PUObserver* o : _observers)
        if (o->isEnabled()) o->postUpdateObserver(elapsedTime);
    for (auto& entry : _emittedEmitterPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemEmitterOf(p)->postUpdateEmitter(elapsedTime);
    for (auto& entry : _emittedSystemPools)
        for (Particle3D* p : entry.second.getActiveDataList()) puSystemTechniqueOf(p)->postUpdator(elapsedTime);
}

void PUParticleSystem3D::processParticle(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle,
                                         float elapsedTime) {
    const Vec3 scale = getDerivedScale();
    PURender* render = getPURender();
    // The pool keeps the cursor: releaseCurrentData acts on the particle it stands on and
    // nextActive goes on from there. Code called in this loop must not start another walk with
    // firstActive on the same pool.
    auto* particle = static_cast<PUParticle3D*>(pool.firstActive());
    while (particle) {
        // Strictly greater: with 0.05 seconds left, a step of 0.1 expires the particle, while a
        // step of exactly 0.05 lets it live through this frame with nothing left.
        if (elapsedTime > particle->timeToLive) {
            particle->eventFlags |= PUParticle3D::PEF_EXPIRED;
            // Done before the release, while the particle is still active. The pointer stays
            // usable for the observers below, because a released particle goes back to the pool
            // and is not deleted.
            initParticleForExpiration(particle, elapsedTime);
            pool.releaseCurrentData();
        } else {
            particle->process(elapsedTime);
            for (PUEmitter* e : _emitters)
                if (e->isEnabled() && !e->isMarkedForEmission()) e->updateEmitter(particle, elapsedTime);
            for (Particle3DAffector* a : _affectors)
                if (a->isEnabled()) static_cast<PUAffector*>(a)->process(particle, elapsedTime, firstActiveParticle);
            if (render) render->updateRender(particle, elapsedTime, firstActiveParticle);
            if (_isEnabled && particle->particleKind == PUParticle3D::PT_TECHNIQUE) {
                PUParticleSystem3D* technique = puSystemTechniqueOf(particle);
                // Places the clone where its carrier is before updating it, so that what it emits
                // this frame starts from the right spot.
                technique->setPosition3D(particle->position);
                technique->setRotationQuat(particle->orientation);
                technique->forceUpdate(elapsedTime);
            } else if (_isEnabled && particle->particleKind == PUParticle3D::PT_EMITTER) {
                PUEmitter* emitter = puSystemEmitterOf(particle);
                emitter->setPosition(particle->position);
                // Here an emitter that is itself a particle emits, drawing from whichever of this
                // system's pools matches its type.
                executeEmitParticles(emitter, emitter->calculateRequestedParticles(elapsedTime), elapsedTime);
            }
            firstActiveParticle = false;
            // Saved after the affectors and before the motion, so the difference between the two
            // positions is what processMotion adds.
            particle->previousPosition = particle->position;
            processMotion(particle, elapsedTime, scale, firstActiveParticle);
        }
        // Runs for expired particles as well as living ones; this is the last point at which an
        // observer can see the expiry.
        for (PUObserver* o : _observers)
            if (o->isEnabled()) o->updateObserver(particle, elapsedTime, firstParticle);
        // Drops all flags but PEF_EXPIRED, so PEF_EMITTED lasts for one pass. processMotion and
        // the observers need it and have to run before this line.
        particle->eventFlags &= PUParticle3D::PEF_EXPIRED;
        particle->timeToLive -= elapsedTime;
        firstParticle = false;
        particle = static_cast<PUParticle3D*>(pool.nextActive());
    }
}

void PUParticleSystem3D::processMotion(PUParticle3D* particle, float timeElapsed, const Vec3& scale,
                                       bool /*firstParticle*/) {
    if (particle->frozen) return;
    const bool emittedNow = particle->hasEventFlags(PUParticle3D::PEF_EMITTED);
    const bool parentKeepsLocal = _parentParticleSystem && _parentParticleSystem->isKeepLocal();
    // The source emitter is asked first, and if it returns true the system does not shift the
    // particle again. A particle emitted in this frame already starts from the present position,
    // so following the system's movement would count that movement twice.
    if (!emittedNow && !(particle->sourceEmitter && particle->sourceEmitter->makeParticleLocal(particle))) {
        if (_keepLocal)
            makeParticleLocal(particle);
        else if (parentKeepsLocal)
            _parentParticleSystem->makeParticleLocal(particle);
    }
    PURender* render = getPURender();
    // Applies when the parent keeps its particles local and this system does not: the particle is
    // swung around the parent by this frame's turn, unless the render asks to ignore it.
    if (parentKeepsLocal && !_keepLocal && render && !render->isIgnoresParentRotation())
        _parentParticleSystem->rotationOffset(particle->position);
    // emitParticles has already moved a new particle by its share of this frame, so the full step
    // begins with the next one.
    if (emittedNow) return;
    if (_maxVelocitySet && _maxVelocity < particle->calculateVelocity()) {
        const float length = particle->direction.length();
        // Sets the length of the direction to _maxVelocity and keeps where it points. The check
        // for zero avoids a division by zero.
        if (length > 0.0f) particle->direction *= _maxVelocity / length;
    }
    const Vec3& d = particle->direction;
    // The scale works per axis: a direction of 2 along x, an x scale of 3, a velocity scale of 1
    // and half a second give a step of 3.
    particle->position +=
        Vec3(d.x * scale.x, d.y * scale.y, d.z * scale.z) * (_particleSystemScaleVelocity * timeElapsed);
}

void PUParticleSystem3D::initParticleForExpiration(PUParticle3D* particle, float timeElapsed) {
    // Unprepares the carried entity before its carrier returns to the pool. An emitted system
    // keeps its own pools through this and is prepared again by forceUpdate when the carrier is
    // next used.
    if (particle->particleKind == PUParticle3D::PT_TECHNIQUE)
        puSystemTechniqueOf(particle)->unPrepare();
    else if (particle->particleKind == PUParticle3D::PT_EMITTER)
        puSystemEmitterOf(particle)->unPrepare();
    for (PUBehaviour* b : particle->behaviours) b->initParticleForExpiration(particle, timeElapsed);
    for (PUListener* l : _listeners) l->particleExpired(this, particle);
}

void PUParticleSystem3D::clearAllParticles() {
    // Empties the pools directly, without going through initParticleForExpiration, so behaviours
    // and listeners are not told of these particles.
    _particlePool.releaseAllData();
    for (auto& entry : _emittedEmitterPools) entry.second.releaseAllData();
    for (auto& entry : _emittedSystemPools) entry.second.releaseAllData();
}

// ---- transform

Vec3 PUParticleSystem3D::getDerivedPosition() {
    // An emitted clone is not attached to the scene tree; its owner writes the position and
    // rotation into it, so its local values are used as they are. The orientation and scale below
    // follow the same rule.
    if (_isMarkedForEmission) return getPosition3D();
    const Mat4 world = getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of the matrix.
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

Quaternion PUParticleSystem3D::getDerivedOrientation() {
    if (_isMarkedForEmission) return getRotationQuat();
    Quaternion q;
    getNodeToWorldTransform().decompose(nullptr, &q, nullptr);
    return q;
}

Vec3 PUParticleSystem3D::getDerivedScale() {
    if (_isMarkedForEmission) return Vec3(getScaleX(), getScaleY(), getScaleZ());
    Vec3 s;
    getNodeToWorldTransform().decompose(&s, nullptr, nullptr);
    return s;
}

void PUParticleSystem3D::calulateRotationOffset() {
    // An emitted clone turns around its parent's position, other systems around their own.
    PUParticleSystem3D* centre = _isMarkedForEmission && _parentParticleSystem ? _parentParticleSystem.get() : this;
    _rotationCentre = centre->getDerivedPosition();
    Quaternion latestInverse = _latestOrientation;
    latestInverse.inverse();
    // Present orientation times the inverse of the last one leaves just the turn made since: from
    // 30 to 50 degrees about one axis is 20 degrees.
    _rotationOffset = getDerivedOrientation() * latestInverse;
}

void PUParticleSystem3D::rotationOffset(Vec3& pos) {
    Mat4 rotation;
    Mat4::createRotation(_rotationOffset, &rotation);
    Vec3 turned;
    // Rotates the offset from the centre and not the position itself. With the centre at (10, 0,
    // 0), a half turn about z takes (12, 0, 0) to (8, 0, 0).
    rotation.transformVector(pos - _rotationCentre, &turned);
    pos = _rotationCentre + turned;
}

void PUParticleSystem3D::makeParticleLocal(PUParticle3D* particle) {
    // Adds the distance the system moved in this frame, so the particle keeps its place relative
    // to it.
    if (particle) particle->position += _latestPositionDiff;
}

// ---- component lists

PURender* PUParticleSystem3D::getPURender() const { return static_cast<PURender*>(_render); }

void PUParticleSystem3D::setRender(Particle3DRender* render) {
    // This check is what allows getPURender to use a plain static_cast. Null is let through to the
    // base class.
    if (render && !dynamic_cast<PURender*>(render)) {
        log("PUParticleSystem3D::setRender: not a particle-script render, refused");
        return;
    }
    ParticleSystem3D::setRender(render);
}

void PUParticleSystem3D::addAffector(Particle3DAffector* affector) {
    // The frame passes cast the entries of _affectors to PUAffector without checking, so a foreign
    // type must be kept out here.
    if (affector && !dynamic_cast<PUAffector*>(affector)) {
        log("PUParticleSystem3D::addAffector: not a particle-script affector, refused");
        return;
    }
    ParticleSystem3D::addAffector(affector);
}

void PUParticleSystem3D::addEmitter(PUEmitter* emitter) {
    // A duplicate is ignored, since listing an emitter twice would make it emit twice a frame.
    if (!emitter || std::find(_emitters.begin(), _emitters.end(), emitter) != _emitters.end()) return;
    emitter->_particleSystem = this;
    emitter->retain();
    _emitters.push_back(emitter);
}

void PUParticleSystem3D::addObserver(PUObserver* observer) {
    if (!observer) {
        log("PUParticleSystem3D::addObserver: null observer refused");
        return;
    }
    if (std::find(_observers.begin(), _observers.end(), observer) != _observers.end()) return;
    observer->retain();
    observer->setParticleSystem(this);
    _observers.push_back(observer);
}

// Particles get their copies in createPools, so a template added after that does not reach
// particles that already exist.
void PUParticleSystem3D::addBehaviourTemplate(PUBehaviour* behaviour) {
    if (!behaviour) {
        log("PUParticleSystem3D::addBehaviourTemplate: null behaviour refused");
        return;
    }
    if (std::find(_behaviourTemplates.begin(), _behaviourTemplates.end(), behaviour) != _behaviourTemplates.end())
        return;
    behaviour->retain();
    behaviour->setParticleSystem(this);
    _behaviourTemplates.push_back(behaviour);
}

void PUParticleSystem3D::addListener(PUListener* listener) {
    if (!listener) {
        log("PUParticleSystem3D::addListener: null listener refused");
        return;
    }
    // The listener is not retained. It must remove itself before it dies, or let go when
    // particleSystemDestroyed tells it that the system is going.
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) _listeners.push_back(listener);
}

void PUParticleSystem3D::removeListener(PUListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end()) _listeners.erase(it);
}

void PUParticleSystem3D::removeAllEmitter() {
    std::vector<PUEmitter*> old;
    old.swap(_emitters);
    if (old.empty()) return;
    // Pooled particles name their last emitter; it may die here.
    for (ParticlePool* pool : {&_particlePool}) {
        for (Particle3D* p : pool->getActiveDataList()) static_cast<PUParticle3D*>(p)->sourceEmitter = nullptr;
        for (Particle3D* p : pool->getFreeDataList()) static_cast<PUParticle3D*>(p)->sourceEmitter = nullptr;
    }
    for (ParticlePoolMap* pools : {&_emittedEmitterPools, &_emittedSystemPools}) {
        for (auto& entry : *pools) {
            for (Particle3D* p : entry.second.getActiveDataList())
                static_cast<PUParticle3D*>(p)->sourceEmitter = nullptr;
            for (Particle3D* p : entry.second.getFreeDataList()) static_cast<PUParticle3D*>(p)->sourceEmitter = nullptr;
        }
    }
    for (PUEmitter* e : old) e->release();
}

void PUParticleSystem3D::removerAllObserver() {
    std::vector<PUObserver*> old;
    // The member list is already empty when the releases run, so code they trigger cannot meet an
    // observer that is being destroyed.
    old.swap(_observers);
    for (PUObserver* o : old) o->release();
}

// Only the templates go. Particles own separate clones and keep them until they are deleted.
void PUParticleSystem3D::removeAllBehaviourTemplate() {
    std::vector<PUBehaviour*> old;
    old.swap(_behaviourTemplates);
    for (PUBehaviour* b : old) b->release();
}

void PUParticleSystem3D::removeAllListener() { _listeners.clear(); }

PUEmitter* PUParticleSystem3D::getEmitter(const std::string& name) const {
    // Names need not be unique: the first emitter added under the name is returned, and null when
    // there is none.
    for (PUEmitter* e : _emitters)
        if (e->getName() == name) return e;
    return nullptr;
}

PUAffector* PUParticleSystem3D::getAffector(const std::string& name) const {
    for (Particle3DAffector* a : _affectors)
        if (static_cast<PUAffector*>(a)->getName() == name) return static_cast<PUAffector*>(a);
    return nullptr;
}

PUObserver* PUParticleSystem3D::getObserver(const std::string& name) const {
    for (PUObserver* o : _observers)
        if (o->getName() == name) return o;
    return nullptr;
}

// ---- copies

void PUParticleSystem3D::copyAttributesTo(PUParticleSystem3D* system) {
    // Copying onto itself has to be refused, because the target's lists are emptied below before
    // the source's are read.
    if (!system || system == this) {
        log("PUParticleSystem3D::copyAttributesTo: %s target refused", system ? "self as" : "null");
        return;
    }
    // A target that built its pools has particles its emitted pools and its
    // render still point at: stop it cleanly before they go.
    if (system->_poolsCreated || system->_isPrepared) {
        system->stopParticleSystem();
        system->finishStop();
    }
    system->removeAllEmitter();
    system->removeAllAffector();
    system->removerAllObserver();
    system->removeAllBehaviourTemplate();
    system->removeAllListener();
    // Drops the old pools too, so that the next prepare builds them with the copied quotas and
    // behaviours.
    system->destroyParticles();

    system->setName(getName());
    system->_state = _state;
    if (PURender* render = getPURender()) system->setRender(render->clone());
    system->_particleQuota = _particleQuota;
    system->_blend = _blend;
    system->_keepLocal = _keepLocal;
    system->_isEnabled = _isEnabled;

    // Components are cloned rather than shared, because each stores a pointer or state tied to one
    // system. Listeners are not carried over, and the target is left with none.
    for (Particle3DAffector* a : _affectors) system->addAffector(static_cast<PUAffector*>(a)->clone());
    for (PUEmitter* e : _emitters) system->addEmitter(e->clone());
    for (PUObserver* o : _observers) system->addObserver(o->clone());
    for (PUBehaviour* b : _behaviourTemplates) system->addBehaviourTemplate(b->clone());

    system->_emittedEmitterQuota = _emittedEmitterQuota;
    system->_emittedSystemQuota = _emittedSystemQuota;
    system->_particleSystemScaleVelocity = _particleSystemScaleVelocity;
    system->_defaultWidth = _defaultWidth;
    system->_defaultHeight = _defaultHeight;
    system->_defaultDepth = _defaultDepth;
    system->_maxVelocity = _maxVelocity;
    system->_maxVelocitySet = _maxVelocitySet;
    system->_materialName = _materialName;
    // With the mark copied, clones of an emitted technique also stay out of update and use their
    // local transform.
    system->_isMarkedForEmission = _isMarkedForEmission;
    system->_parentParticleSystem = _parentParticleSystem;
    // The pools are gone, so the next forceUpdate has to go through the full preparation.
    system->_isPrepared = false;
}

// Copies this system and its child systems, recursively; children of other kinds are left out. The
// result is autoreleased, so a caller that keeps it must retain it, as createPools does.
PUParticleSystem3D* PUParticleSystem3D::clone() {
    PUParticleSystem3D* system = create();
    if (!system) return nullptr;
    copyAttributesTo(system);
    for (Node* child : getChildren()) {
        if (PUParticleSystem3D* technique = puSystemAsTechnique(child)) {
            PUParticleSystem3D* copy = technique->clone();
            if (copy) system->addChild(copy);
        }
    }
    return system;
}

}  // namespace cairn
