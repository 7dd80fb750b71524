#pragma once
// The particle system that is drawn: one textured quad per particle slot,
// rebuilt for the live particles after every step. Alone it draws its own
// quads with quad commands of at most QuadCommand::MAX_QUADS quads each (so
// any total is drawn whole with 16-bit indices); inside a ParticleBatchNode
// its quads live in the batch's atlas instead, from its atlas index on.
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/PointSpan.h"
#include "base/ReadLate.h"
#include "particles/ParticleSystem.h"
#include "renderer/QuadCommand.h"

namespace cairn {

class EventCustom;
class SpriteFrame;

class ParticleSystemQuad : public ParticleSystem {
public:
    // Quads per draw command; the own index array restarts at each.
    static constexpr int kQuadsPerCommand = QuadCommand::MAX_QUADS;

    // 150 particles, no texture.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& filename);
    static ParticleSystemQuad* create(ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    std::string getDescription() const override;

    bool initWithTotalParticles(int numberOfParticles) override;

    // Null is refused (logged): a quad system always draws a texture's
    // rectangle.
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // The frame's texture and rectangle; its offset is ignored.
    void setDisplayFrame(SpriteFrame* spriteFrame);
    // Reallocates when the count exceeds the particles allocated; a failed
    // allocation leaves the system as it was.
    void setTotalParticles(int totalParticles) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;

    void updateParticleQuads() override;
    void postStep() override {}
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Our buffers live on the CPU side: nothing to rebuild.
    void listenRendererRecreated(EventCustom* event);

    // Null while batched.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const unsigned short* getIndices() const { return _indices; }
    // How many quad commands the last draw queued.
    int getCommandCount() const { return _commandsUsed; }

protected:
    void initTexCoordsWithRect(const Rect& rect);
    // Own quads and indices for the total; false (with neither) when they
    // cannot be had.
    bool allocMemory();
    void freeMemory();
    void initIndices();
    bool ownDrawnRect(CullView::Local* rect) const override;
    void advanceParticles(float dt) override;

    // The quad commands queued this frame may still read the arrays these
    // replace.
    ReadLateArray<V3F_C4B_T2F_Quad> _quads;
    ReadLateArray<unsigned short> _indices;
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
    int _commandsUsed = 0;
    // What the own quads span in the node's space, as the last update
    // wrote them, and how many quads from the first that covers; a draw of
    // more quads than that is not judged.
    struct QuadExtent {
        PointSpan span;
        int covered = 0;
    };
    QuadExtent _quadExtent;
    // The quads of the last draw that left some out, for as many quads as
    // its capacity (had at the first such draw, grown with the count).
    ReadLateArray<V3F_C4B_T2F_Quad> _shownQuads;
    int _shownCapacity = 0;

private:
    // How many quads the draw under `transform` queues, and where they
    // are: the own quads, or those of them that the view shows.
    int shownQuads(const Mat4& transform, V3F_C4B_T2F_Quad** shown);

    struct QuadFill;
};

}  // namespace cairn
