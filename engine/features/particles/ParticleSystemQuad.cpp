#include "particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/PointSpan.h"
#include "base/ReadLate.h"
#include "base/StringUtils.h"
#include "director/Director.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {

namespace particle_quad {

// Colours drift a little past 0..1 by rounding, and scripts may set any
// float: out of range (NaN too) ends at the nearest byte. Two selects,
// which the compiler keeps free of branches, where four colours a quad are
// converted.
inline GLubyte toByte(float v) {
    const float clamped = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
    return static_cast<GLubyte>(static_cast<int>(clamped));
}

// The quads a system may write in a batch atlas from its atlas index: none
// when the range starts outside the atlas.
inline int64_t batchRoom(const TextureAtlas* atlas, int atlasIndex) {
    if (!atlas || atlasIndex < 0 || atlasIndex >= atlas->getCapacity()) return 0;
    return atlas->getCapacity() - atlasIndex;
}

}  // namespace particle_quad

ParticleSystemQuad* ParticleSystemQuad::create() {
    auto* system = new ParticleSystemQuad();
    if (system->init()) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithFile(filename)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithDictionary(dictionary)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::ParticleSystemQuad() {
    declareDrawnRect<ParticleSystemQuad>(DrawnRect::OWN,
                                         "its rectangle moves with every update, where no stamp is left");
}

ParticleSystemQuad::~ParticleSystemQuad() { freeMemory(); }

std::string ParticleSystemQuad::getDescription() const {
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    initIndices();
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void ParticleSystemQuad::freeMemory() {
    _quadExtent = QuadExtent();
    _quads.reset(nullptr);
    _indices.reset(nullptr);
    _shownQuads.reset(nullptr);
    _shownCapacity = 0;
}

bool ParticleSystemQuad::allocMemory() {
    freeMemory();
    const size_t n = static_cast<size_t>(std::max(_totalParticles, 0));
    _quads.reset(static_cast<V3F_C4B_T2F_Quad*>(std::calloc(n ? n : 1, sizeof(V3F_C4B_T2F_Quad))));
    _indices.reset(static_cast<unsigned short*>(std::calloc(n ? n * 6 : 1, sizeof(unsigned short))));
    if (!_quads || !_indices) {
        log("ParticleSystemQuad: not enough memory for %d quads", _totalParticles);
        freeMemory();
        return false;
    }
    return true;
}

void ParticleSystemQuad::initIndices() {
    if (!_indices) return;
    for (int i = 0; i < _totalParticles; ++i) {
        const auto base = static_cast<unsigned short>((i % kQuadsPerCommand) * 4);
        unsigned short* idx = _indices + static_cast<size_t>(i) * 6;
        idx[0] = base;
        idx[1] = static_cast<unsigned short>(base + 1);
        idx[2] = static_cast<unsigned short>(base + 2);
        idx[3] = static_cast<unsigned short>(base + 3);
        idx[4] = static_cast<unsigned short>(base + 2);
        idx[5] = static_cast<unsigned short>(base + 1);
    }
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float bottom = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    const float top = bottom + rect.size.height / high;

    V3F_C4B_T2F_Quad* quads = _quads;
    int64_t count = _totalParticles;
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        count = std::min<int64_t>(count, particle_quad::batchRoom(atlas, _atlasIndex));
        quads = count > 0 ? atlas->getQuads() + _atlasIndex : nullptr;
    }
    if (!quads) return;
    for (int64_t i = 0; i < count; ++i) {
        quads[i].bl.texCoords = Tex2F(left, top);
        quads[i].br.texCoords = Tex2F(right, top);
        quads[i].tl.texCoords = Tex2F(left, bottom);
        quads[i].tr.texCoords = Tex2F(right, bottom);
    }
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) {
        log("ParticleSystemQuad::setTexture: no texture given");
        return;
    }
    setTextureWithRect(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        log("ParticleSystemQuad::setTextureWithRect: no texture given");
        return;
    }
    if (!_texture || texture->getName() != _texture->getName()) ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame || !spriteFrame->getTexture()) {
        log("ParticleSystemQuad::setDisplayFrame: no frame, or a frame without a texture");
        return;
    }
    setTextureWithRect(spriteFrame->getTexture(), spriteFrame->getRect());
}

void ParticleSystemQuad::setTotalParticles(int tp) {
    if (tp < 0) {
        log("ParticleSystemQuad::setTotalParticles: %d is not a particle count", tp);
        return;
    }
    if (tp > _allocatedParticles) {
        // Everything new is had before anything old is let go.
        ParticleData fresh;
        if (!fresh.init(tp)) {
            log("ParticleSystemQuad: not enough memory for %d particles", tp);
            return;
        }
        V3F_C4B_T2F_Quad* quads = nullptr;
        unsigned short* indices = nullptr;
        if (!_batchNode) {
            quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(tp), sizeof(V3F_C4B_T2F_Quad)));
            indices = static_cast<unsigned short*>(std::calloc(static_cast<size_t>(tp) * 6, sizeof(unsigned short)));
            if (!quads || !indices) {
                std::free(quads);
                std::free(indices);
                log("ParticleSystemQuad: not enough memory for %d quads", tp);
                return;
            }
        }
        _particleData.swap(fresh);
        if (!_batchNode) {
            freeMemory();
            _quads.reset(quads);
            _indices.reset(indices);
        }
        _allocatedParticles = tp;
        _totalParticles = tp;
        // The old particles went with their arrays.
        _particleCount = 0;
        if (_batchNode)
            for (int i = 0; i < tp; ++i) _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        initIndices();
        if (_texture) initTexCoordsWithRect(Rect(Vec2::ZERO, _texture->getContentSize()));
    } else {
        _totalParticles = tp;
    }
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    ParticleBatchNode* oldBatch = _batchNode;
    ParticleSystem::setBatchNode(batchNode);

    if (!batchNode) {
        if (allocMemory()) {
            initIndices();
            Texture2D* texture = oldBatch ? oldBatch->getTexture() : nullptr;
            if (texture) setTexture(texture);
            if (_texture) initTexCoordsWithRect(Rect(Vec2::ZERO, _texture->getContentSize()));
        }
    } else if (!oldBatch) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const int64_t room = particle_quad::batchRoom(atlas, _atlasIndex);
        if (_quads && room >= _totalParticles && _totalParticles > 0)
            std::memcpy(static_cast<void*>(atlas->getQuads() + _atlasIndex), _quads,
                        sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_totalParticles));
        freeMemory();
    }
}

// Writes the quads of live particles one at a time, in the own array or the
// batch's atlas, and for the own quads the span of what they cover. Set up
// once per rebuild: nothing it reads changes while the particles step.
struct ParticleSystemQuad::QuadFill {
    explicit QuadFill(ParticleSystemQuad& system) : system(system) {}

    // False when no quad is to be written: no live particle, no quads, or
    // a batch range outside its atlas.
    bool begin() {
        if (system._particleCount <= 0) return false;
        type = system._positionType;
        if (type == PositionType::FREE)
            currentPosition = system.convertToWorldSpace(Vec2::ZERO);
        else if (type == PositionType::RELATIVE)
            currentPosition = system._position;
        const ParticleData& d = system._particleData;
        posx = d.posx, posy = d.posy, startPosX = d.startPosX, startPosY = d.startPosY;
        size = d.size, rotation = d.rotation;
        colorR = d.colorR, colorG = d.colorG, colorB = d.colorB, colorA = d.colorA;
        quads = system._quads;
        room = system._particleCount;
        if (system._batchNode) {
            TextureAtlas* atlas = system._batchNode->getTextureAtlas();
            room = particle_quad::batchRoom(atlas, system._atlasIndex);
            if (room <= 0) return false;
            quads = atlas->getQuads() + system._atlasIndex;
            offset = system._position;
            slots = system._particleData.atlasIndex;
        }
        if (!quads) return false;
        if (type == PositionType::FREE) {
            const Mat4 worldToNode = system.getWorldToNodeTransform();
            worldToNode.transformVector(currentPosition.x, currentPosition.y, 0.0f, 1.0f, &p1);
            // The matrix's part in placing a start position (x, y, 0, 1),
            // term by term as the matrix itself would sum them.
            const float* m = worldToNode.m;
            m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m12 = m[12], m13 = m[13];
            z8 = 0.0f * m[8], z9 = 0.0f * m[9];
        }
        // Gathered for the own quads only: a batch draws its atlas itself.
        gather = !system._batchNode;
        premultiply = system._opacityModifyRGB;
        return true;
    }

    // The visit of the step, kept in its loop.
    [[gnu::always_inline]] void operator()(int i) { write(i); }

    [[gnu::always_inline]] void write(int i) {
        V3F_C4B_T2F_Quad* quad = &quads[i];
        if (slots) {
            if (slots[i] >= room) return;
            quad = &quads[slots[i]];
        }
        float x, y;
        if (type == PositionType::FREE) {
            const float sx = startPosX[i], sy = startPosY[i];
            const float p2x = sx * m0 + sy * m4 + z8 + m12;
            const float p2y = sx * m1 + sy * m5 + z9 + m13;
            x = posx[i] - ((p1.x - p2x) - offset.x);
            y = posy[i] - ((p1.y - p2y) - offset.y);
        } else if (type == PositionType::RELATIVE) {
            x = posx[i] - (currentPosition.x - startPosX[i]) + offset.x;
            y = posy[i] - (currentPosition.y - startPosY[i]) + offset.y;
        } else {
            x = posx[i] + offset.x, y = posy[i] + offset.y;
        }

        const float size = this->size[i];
        const float rotation = this->rotation[i];
        // Neighbours mostly share their rotation (a system without spin has
        // one for all): the turn is recomputed only when its bits change.
        uint32_t bits;
        std::memcpy(&bits, &rotation, sizeof(bits));
        if (bits != turnedBits || !turned) {
            const float r = -rotation * 0.017453292f;
            c = std::cos(r);
            s = std::sin(r);
            turnedBits = bits;
            turned = true;
        }
        const float h = size * 0.5f;
        const float x1 = -h, y1 = -h, x2 = h, y2 = h;
        quad->bl.vertices.x = x1 * c - y1 * s + x;
        quad->bl.vertices.y = x1 * s + y1 * c + y;
        quad->br.vertices.x = x2 * c - y1 * s + x;
        quad->br.vertices.y = x2 * s + y1 * c + y;
        quad->tr.vertices.x = x2 * c - y2 * s + x;
        quad->tr.vertices.y = x2 * s + y2 * c + y;
        quad->tl.vertices.x = x1 * c - y2 * s + x;
        quad->tl.vertices.y = x1 * s + y2 * c + y;

        using particle_quad::toByte;
        const float a = colorA[i];
        const float k = premultiply ? a * 255.0f : 255.0f;
        const Color4B colour(toByte(colorR[i] * k), toByte(colorG[i] * k), toByte(colorB[i] * k), toByte(a * 255.0f));
        quad->bl.colors = colour;
        quad->br.colors = colour;
        quad->tl.colors = colour;
        quad->tr.colors = colour;

        if (gather) {
            // The centres the quads are placed at, and the largest size; a
            // size that is not a number stays, and spoils the span.
            centres.add(x, y);
            const float extent = std::fabs(size);
            if (extent > largest || extent != extent) largest = extent;
        }
    }

    void end() {
        if (gather) {
            // A quad turned any way stays within half its diagonal of its
            // centre.
            centres.grow(largest * 0.70711f);
            // Every one of the first particle-count quads was written.
            system._quadExtent.span = centres;
            system._quadExtent.covered = system._particleCount;
        } else {
            system._quadExtent = QuadExtent();
        }
        if (system._batchNode) system._batchNode->getTextureAtlas()->setDirty(true);
    }

    ParticleSystemQuad& system;
    const float *posx = nullptr, *posy = nullptr, *startPosX = nullptr, *startPosY = nullptr;
    const float *size = nullptr, *rotation = nullptr;
    const float *colorR = nullptr, *colorG = nullptr, *colorB = nullptr, *colorA = nullptr;
    PositionType type = PositionType::FREE;
    Vec2 currentPosition;
    V3F_C4B_T2F_Quad* quads = nullptr;
    const unsigned int* slots = nullptr;
    int64_t room = 0;
    Vec2 offset;
    Vec3 p1;
    float m0 = 0, m1 = 0, m4 = 0, m5 = 0, m12 = 0, m13 = 0, z8 = 0, z9 = 0;
    bool gather = false;
    bool premultiply = false;
    // The cosine and sine of the last rotation turned.
    bool turned = false;
    uint32_t turnedBits = 0;
    float c = 1.0f, s = 0.0f;
    PointSpan centres;
    float largest = 0.0f;
};

void ParticleSystemQuad::updateParticleQuads() {
    QuadFill fill(*this);
    if (!fill.begin()) return;
    for (int i = 0; i < _particleCount; ++i) fill.write(i);
    fill.end();
}

void ParticleSystemQuad::advanceParticles(float dt) {
    // Each particle's quad is written right after its step, from the
    // values just computed: one pass over the particles and their quads.
    QuadFill fill(*this);
    if (!fill.begin()) {
        stepParticles(dt, [](int) {});
        return;
    }
    stepParticles(dt, fill);
    fill.end();
}

int ParticleSystemQuad::shownQuads(const Mat4& transform, V3F_C4B_T2F_Quad** shown) {
    *shown = _quads;
    // Judged as the system's rectangle is, and by the view's rectangle in
    // the node's space that the maps pick their cells by.
    CullView::Local span;
    Rect view;
    if (!ownDrawnRect(&span) || !CullView::shownIn(transform, getWorldToNodeTransform(), _globalZOrder, &view))
        return _particleCount;
    const float minX = view.getMinX(), minY = view.getMinY(), maxX = view.getMaxX(), maxY = view.getMaxY();
    if (!(minX <= maxX && minY <= maxY)) return _particleCount;
    if (span.minX >= minX && span.maxX <= maxX && span.minY >= minY && span.maxY <= maxY) return _particleCount;
    if (_shownCapacity < _particleCount) {
        // An earlier visit this frame may have queued commands over them.
        _shownCapacity = 0;
        _shownQuads.reset(static_cast<V3F_C4B_T2F_Quad*>(
            std::malloc(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(std::max(_totalParticles, _particleCount)))));
        if (!_shownQuads) return _particleCount;
        _shownCapacity = std::max(_totalParticles, _particleCount);
    }
    // A quad wholly outside gives no pixel, but a software rasterizer
    // clips the triangles that reach far past the screen at a cost well
    // above their copy. Touching the view counts as showing; the order of
    // what stays is kept, and with it every blend.
    int count = 0;
    for (int i = 0; i < _particleCount; ++i) {
        const V3F_C4B_T2F_Quad& q = _quads[i];
        const float x0 =
            std::min(std::min(q.bl.vertices.x, q.br.vertices.x), std::min(q.tl.vertices.x, q.tr.vertices.x));
        const float x1 =
            std::max(std::max(q.bl.vertices.x, q.br.vertices.x), std::max(q.tl.vertices.x, q.tr.vertices.x));
        const float y0 =
            std::min(std::min(q.bl.vertices.y, q.br.vertices.y), std::min(q.tl.vertices.y, q.tr.vertices.y));
        const float y1 =
            std::max(std::max(q.bl.vertices.y, q.br.vertices.y), std::max(q.tl.vertices.y, q.tr.vertices.y));
        if (x1 < minX || x0 > maxX || y1 < minY || y0 > maxY) continue;
        std::memcpy(static_cast<void*>(&_shownQuads[count++]), &q, sizeof(q));
    }
    *shown = _shownQuads;
    return count;
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _commandsUsed = 0;
    if (_particleCount <= 0 || !_quads) return;
    if (flags & FLAGS_OUTSIDE_VIEW) return;
    V3F_C4B_T2F_Quad* quads = nullptr;
    const int total = shownQuads(transform, &quads);
    const int needed = (total + kQuadsPerCommand - 1) / kQuadsPerCommand;
    while (static_cast<int>(_quadCommands.size()) < needed) _quadCommands.push_back(std::make_unique<QuadCommand>());
    for (int c = 0; c < needed; ++c) {
        const int first = c * kQuadsPerCommand;
        const int count = std::min(kQuadsPerCommand, total - first);
        _quadCommands[static_cast<size_t>(c)]->init(_globalZOrder, _texture, getGLProgramState(), _blendFunc,
                                                    quads + first, count, transform, flags);
        renderer->addCommand(_quadCommands[static_cast<size_t>(c)].get());
    }
    _commandsUsed = needed;
}

// Told for the quads the last update wrote, without a depth of the node's
// own, through the program that only places them; anything else draws.
bool ParticleSystemQuad::ownDrawnRect(CullView::Local* rect) const {
    const QuadExtent& e = _quadExtent;
    if (e.covered < _particleCount || !e.span.judged() || positionZ() != 0.0f) return false;
    if (getGLProgram() !=
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP))
        return false;
    *rect = CullView::Local{e.span.minX, e.span.minY, e.span.maxX, e.span.maxY, 0};
    return true;
}

void ParticleSystemQuad::listenRendererRecreated(EventCustom*) {}

}  // namespace cairn
