/*
 * Declares a billboard chain whose separate chains each follow a tracked node, and a particle
 * render that also listens for particles being emitted and expiring. A small reference-counted
 * record links the two by holding a node, a trail and an index. The render keeps one list of all
 * its records and another of the free ones. Per-chain colours and widths sit in parallel vectors
 * of the trail, so one chain number selects a whole set of settings.
 */
#pragma once
// Trails that follow nodes: each tracked node owns one billboard chain that
// lays down elements a fixed length apart over a fixed total length. The
// render gives every particle of a system its own trail.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "particle3d/PUBillboardChain.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURender.h"

namespace cairn {

class Node;

class PURibbonTrail : public PUBillboardChain {
public:
    PURibbonTrail(const std::string& name, const std::string& textureFile = "", size_t maxElements = 20,
                  size_t chainCount = 1, bool texCoordsEnabled = true, bool vertexColoursEnabled = true);

    void setMaxElements(size_t maxElements) override;
    void setChainCount(size_t chainCount) override;
    void resetChain(size_t chain) override;

    // Refused (logged) when no chain is free.
    virtual void addNode(Node* node);
    virtual void removeNode(Node* node);
    // The chain of a tracked node; SEGMENT_EMPTY for another node.
    virtual size_t getChainIndexOf(Node* node) const;
    virtual void setTrailLength(float length);
    virtual float getTrailLength() const { return _trailLength; }
    virtual void setInitialColour(size_t chain, const Vec4& colour);
    virtual void setInitialColour(size_t chain, float r, float g, float b, float a = 1.0f);
    // The per-chain getters read with at(), so a chain number past the end throws
    // std::out_of_range. The colour getters return a reference into the vector, which is no longer
    // valid once that vector reallocates; copy the colour if it must be kept.
    virtual const Vec4& getInitialColour(size_t chain) const { return _initialColours.at(chain); }
    virtual void setColourChange(size_t chain, const Vec4& valuePerSecond);
    virtual void setInitialWidth(size_t chain, float width);
    virtual float getInitialWidth(size_t chain) const { return _initialWidths.at(chain); }
    virtual void setWidthChange(size_t chain, float widthDeltaPerSecond);
    virtual float getWidthChange(size_t chain) const { return _widthChanges.at(chain); }
    virtual void setColourChange(size_t chain, float r, float g, float b, float a);
    virtual const Vec4& getColourChange(size_t chain) const { return _colourChanges.at(chain); }

    void update(float deltaTime);
    void applyFade(float deltaTime);
    void advanceTrail(size_t chain, Node* node);
    void restartTrail(size_t chain, Node* node);
    void restartAllTrails();
    void refreshFadeFlag();
    // Stores the bare pointer without taking a reference, so the caller must keep the node alive,
    // or set null, for as long as the trail may use it.
    void setParentNode(Node* node) { _parentNode = node; }
    float getElementLength() const { return _elementLength; }

private:
    Vec3 positionOf(Node* node) const;
    bool chainInRange(size_t chain) const;

    // Bare pointers: being listed here does not keep a node alive.
    std::vector<Node*> _trackedNodes;
    std::vector<size_t> _nodeChains;
    std::vector<size_t> _freeChains;
    // Keys are unique, so a node maps to one chain at most.
    std::unordered_map<const Node*, size_t> _chainOfNode;
    float _trailLength = 100.0f;
    // Zero until a spacing has been worked out. This value and its square below must change
    // together.
    float _elementLength = 0.0f;
    float _squaredElementLength = 0.0f;
    std::vector<Vec4> _initialColours;
    std::vector<Vec4> _colourChanges;
    std::vector<float> _initialWidths;
    std::vector<float> _widthChanges;
    Node* _parentNode = nullptr;
    bool _needsFade = false;
    // Per trail: a shared one would fade every trail of the process at the
    // pace of all their updates together.
    float _fadeAccumulator = 0.0f;
};

class PURibbonTrailVisualData : public Ref {
public:
    // The RefPtr takes its own reference to the node, while the trail is held as a bare pointer
    // and is not kept alive by this record. A new record starts with addedToTrail false.
    PURibbonTrailVisualData(Node* node, PURibbonTrail* trail, size_t index) : node(node), trail(trail), index(index) {}
    virtual void setVisible(bool visible);

    // Retained: a child of the render's node, which a script can empty.
    RefPtr<Node> node;
    bool addedToTrail = false;
    PURibbonTrail* trail = nullptr;
    size_t index = 0;
};

class PURibbonTrailRender : public PURender, public PUListener {
public:
    // The constructor is private, so code outside the class gets a render from here or from
    // clone().
    static PURibbonTrailRender* create(const std::string& texFile = "");
    ~PURibbonTrailRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void notifyRescaled(const Vec3& scale) override;
    void prepare() override;
    void unPrepare() override;
    void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
    PURender* clone() override;
    void copyAttributesTo(PURender* render) override;
    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    // The inline setters of this class only store the value; the call itself does not touch a
    // trail that already exists.
    void setUseVertexColours(bool use) { _useVertexColours = use; }
    bool isUseVertexColours() const { return _useVertexColours; }
    void setMaxChainElements(size_t n) { _maxChainElements = n; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setTrailLength(float length);
    float getTrailLength() const { return _trailLength; }
    void setTrailWidth(float width);
    float getTrailWidth() const { return _trailWidth; }
    void setRandomInitialColour(bool random) { _randomInitialColour = random; }
    bool isRandomInitialColour() const { return _randomInitialColour; }
    void setInitialColour(const Vec4& colour) { _initialColour = colour; }
    const Vec4& getInitialColour() const { return _initialColour; }
    void setColourChange(const Vec4& change) { _colourChange = change; }
    const Vec4& getColourChange() const { return _colourChange; }
    // Null until the render has a trail. The caller gets no ownership.
    PURibbonTrail* getTrail() const { return _trail; }
    const std::string& getTextureFile() const { return _textureFile; }

private:
    PURibbonTrailRender() {}
    void updateTrailNodes(ParticlePool& pool);
    void releaseTrail();

    // The records are reference counted, but these vectors hold bare pointers, so adding or
    // erasing an entry neither retains nor releases it. A record in the free list must not be
    // freed through both lists.
    std::vector<PURibbonTrailVisualData*> _allVisualData;
    std::vector<PURibbonTrailVisualData*> _freeVisualData;
    size_t _quota = 0;
    PURibbonTrail* _trail = nullptr;
    bool _useVertexColours = true;
    // These defaults differ from those of the trail class, which starts with 20 elements and a
    // length of 100, against 10 and 400 here.
    size_t _maxChainElements = 10;
    float _trailLength = 400.0f;
    float _trailWidth = 5.0f;
    bool _randomInitialColour = true;
    // The length and width have defaults of their own, so only a flag can tell an explicit 400
    // from an untouched one.
    bool _trailLengthSet = false;
    bool _trailWidthSet = false;
    Vec4 _initialColour{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _colourChange{0.5f, 0.5f, 0.5f, 0.5f};
    Node* _childNode = nullptr;
    std::string _textureFile;
};

}  // namespace cairn
