/*
 * Declares the beam renderer and the per-beam state it lends to particles. The renderer is also a
 * listener of its particle system, which is how particles receive and return that state. The
 * element count and texture direction are read in prepare and shape the chain as it is built,
 * while deviation, interval and jump are read during updates and so reach beams that are already
 * alive.
 */
#pragma once
// Draws every visual particle as a jittering beam from the system to the
// particle: one billboard chain per particle slot, laid along a spline
// through points pushed sideways at a fixed interval.
#include <string>
#include <vector>

#include "base/Ref.h"
#include "particle3d/PUBillboardChain.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURender.h"

namespace cairn {

// Lives from prepare to unPrepare and can serve many particles in turn.
class PUParticle3DBeamVisualData : public Ref {
public:
    static constexpr size_t MAX_SEGMENTS = 100;

    PUParticle3DBeamVisualData(size_t index, PUBillboardChain* chain) : chainIndex(index), billboardChain(chain) {}
    virtual void setVisible(bool visible, float width = 0.0f);

    // Fixed at construction; equals the object's position in _allVisualData.
    size_t chainIndex = 0;
    // Bend points as drawn now, relative to the system's position. Only the first
    // _numberOfSegments entries are used.
    Vec3 half[MAX_SEGMENTS];
    // Targets that half drifts towards, or takes over at once when jump is on.
    Vec3 destinationHalf[MAX_SEGMENTS];
    // Counts down, so it holds the time left until new targets are picked.
    float timeSinceLastUpdate = 0.0f;
    // Not owned: the renderer deletes the chain in releaseChain.
    PUBillboardChain* billboardChain = nullptr;
};

class PUBeamRender : public PURender, public PUListener {
public:
    static PUBeamRender* create(const std::string& texFile = "");
    ~PUBeamRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void prepare() override;
    void unPrepare() override;
    void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
    PURender* clone() override;
    void copyAttributesTo(PURender* render) override;
    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    void setUseVertexColours(bool use);
    bool isUseVertexColours() const { return _useVertexColours; }
    void setMaxChainElements(size_t n) { _maxChainElements = n; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setUpdateInterval(float interval) { _updateInterval = interval; }
    float getUpdateInterval() const { return _updateInterval; }
    void setDeviation(float deviation) { _deviation = deviation; }
    float getDeviation() const { return _deviation; }
    // More than MAX_SEGMENTS is cut to it (logged): the points live in fixed
    // arrays.
    void setNumberOfSegments(size_t n);
    size_t getNumberOfSegments() const { return _numberOfSegments; }
    void setJump(bool jump) { _jump = jump; }
    bool isJump() const { return _jump; }
    void setTexCoordDirection(int direction) { _texCoordDirection = direction; }
    int getTexCoordDirection() const { return _texCoordDirection; }
    // Null before prepare and again after unPrepare.
    PUBillboardChain* getBillboardChain() const { return _billboardChain; }
    const std::string& getTextureFile() const { return _textureFile; }

private:
    PUBeamRender() { _ignoresParentRotation = true; }
    void releaseChain();

    std::string _textureFile;
    PUBillboardChain* _billboardChain = nullptr;
    std::vector<PUParticle3DBeamVisualData*> _allVisualData;
    // Objects that no particle holds. They are taken from and returned to the back, so the beam
    // that expired last is reused first.
    std::vector<PUParticle3DBeamVisualData*> _freeVisualData;
    size_t _quota = 0;
    bool _useVertexColours = false;
    // Elements per chain; a change made after prepare waits until the chain is built again.
    size_t _maxChainElements = 10;
    float _updateInterval = 0.1f;
    float _deviation = 300.0f;
    size_t _numberOfSegments = 2;
    bool _jump = false;
    int _texCoordDirection = 1;
    // Reused by every beam of every frame.
    PUSimpleSpline _spline;
};

}  // namespace cairn
