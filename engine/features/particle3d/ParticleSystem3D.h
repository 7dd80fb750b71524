#pragma once
// The generic 3D particle node: one emitter, a list of affectors, one render
// and a pool of particles, run once per frame while the node runs. It emits
// and draws nothing by itself; the particle-script system builds on it.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Quaternion.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "base/WeakPtr.h"
#include "core/Protocols.h"
#include "renderer/RenderState.h"
#include "scene2d/Node.h"

namespace cairn {

class ParticleSystem3D;
class PUParticleSystem3D;
class Renderer;

class Particle3D {
public:
    virtual ~Particle3D() {}

    Vec3 position{0.0f, 0.0f, 0.0f};
    Quaternion orientation;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 texCoordMin{0.0f, 0.0f};
    Vec2 texCoordMax{1.0f, 1.0f};
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    // Carried for callers; the particle code never touches it.
    std::unordered_map<std::string, float> userValues;
};

// Particle pointers on an active and a free list. The pool does not own the
// particles unless `deleteAllData` is called; the system that fills it does.
class ParticlePool {
public:
    using PoolList = std::list<Particle3D*>;

    ParticlePool() : _cursor(_activeList.end()) {}
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    PoolList& getActiveDataList() { return _activeList; }
    const PoolList& getActiveDataList() const { return _activeList; }
    const PoolList& getFreeDataList() const { return _freeList; }

    Particle3D* firstActive();
    Particle3D* nextActive();
    Particle3D* acquireData();
    void releaseCurrentData();
    void releaseAllData();
    void addFreeData(Particle3D* particle);
    void deleteAllData();
    bool empty() const { return _activeList.empty(); }
    size_t activeCount() const { return _activeList.size(); }

private:
    PoolList _activeList;
    PoolList::iterator _cursor;
    // Set when the particle released under the cursor was the first one:
    // there is no node before the next one to park the cursor on.
    bool _restartAtBegin = false;
    PoolList _freeList;
};

class Particle3DEmitter : public Ref {
public:
    ~Particle3DEmitter() override {}
    virtual void updateEmitter(Particle3D* particle, float deltaTime);
    virtual void emit(int count);

    virtual void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }

    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

class Particle3DAffector : public Ref {
public:
    ~Particle3DAffector() override {}
    virtual void updateAffector(Particle3D* particle, float deltaTime);

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }

    ParticleSystem3D* _particleSystem = nullptr;
    bool _isEnabled = true;
};

class Particle3DRender : public ReadLateRef {
public:
    Particle3DRender();
    ~Particle3DRender() override;

    virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) = 0;
    virtual void notifyStart() { _isVisible = true; }
    virtual void notifyStop() { _isVisible = false; }
    virtual void notifyRescaled(const Vec3& scale) { _rendererScale = scale; }
    virtual void reset() {}

    void setDepthTest(bool isDepthTest);
    void setDepthWrite(bool isDepthWrite);
    void setBlendFunc(const BlendFunc& blendFunc);
    // Shares this render's state block with the target.
    void copyAttributesTo(Particle3DRender* render);

    bool isVisible() const { return _isVisible; }
    bool isDepthTest() const { return _depthTest; }
    bool isDepthWrite() const { return _depthWrite; }
    const Vec3& getRendererScale() const { return _rendererScale; }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }

    // Weak: a script may hand one system's render to another, and the
    // first may die before it.
    WeakPtr<ParticleSystem3D> _particleSystem;

protected:
    RenderState::StateBlock* _stateBlock = nullptr;
    bool _isVisible = true;
    Vec3 _rendererScale{1.0f, 1.0f, 1.0f};
    bool _depthTest = true;
    bool _depthWrite = false;
};

class ParticleSystem3D : public Node, public BlendProtocol {
public:
    enum class State : int32_t { STOPPED = 0, RUNNING = 1, PAUSED = 2 };

    ParticleSystem3D();
    ~ParticleSystem3D() override;

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual void startParticleSystem();
    virtual void stopParticleSystem();
    virtual void pauseParticleSystem();
    virtual void resumeParticleSystem();
    virtual int getAliveParticleCount() const { return 0; }
    // This system as a particle-script system, or null: components of that
    // kind may be handed to a generic system through the generic setters.
    virtual PUParticleSystem3D* asPUParticleSystem3D() { return nullptr; }

    // Null is refused (logged): the system would dereference it every frame.
    void setEmitter(Particle3DEmitter* emitter);
    virtual void setRender(Particle3DRender* render);
    Particle3DRender* getRender() const { return _render; }
    Particle3DEmitter* getEmitter() const { return _emitter; }
    virtual void addAffector(Particle3DAffector* affector);
    // An index outside the list is refused (logged).
    void removeAffector(int index);
    void removeAllAffector();
    const std::vector<Particle3DAffector*>& getAffectors() const { return _affectors; }
    unsigned int getAffectorCount() const { return static_cast<unsigned int>(_affectors.size()); }

    void setParticleQuota(unsigned int quota) { _particleQuota = quota; }
    unsigned int getParticleQuota() const { return _particleQuota; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    ParticlePool& getParticlePool() { return _particlePool; }
    State getState() const { return _state; }

protected:
    State _state = State::STOPPED;
    Particle3DEmitter* _emitter = nullptr;
    std::vector<Particle3DAffector*> _affectors;
    Particle3DRender* _render = nullptr;
    ParticlePool _particlePool;
    unsigned int _particleQuota = 0;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _keepLocal = false;
    bool _isEnabled = true;
};

}  // namespace cairn
