#include "particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/PointSpan.h"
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
// float: out of range (NaN too) ends at the nearest byte.
inline GLubyte toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<GLubyte>(saturatingCast<int>(v));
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

// Its rectangle moves with every update.
ParticleSystemQuad::ParticleSystemQuad() { declareDrawnRect<ParticleSystemQuad>(DrawnRect::OWN, false); }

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
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

bool ParticleSystemQuad::allocMemory() {
    freeMemory();
    const size_t n = static_cast<size_t>(std::max(_totalParticles, 0));
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(n ? n : 1, sizeof(V3F_C4B_T2F_Quad)));
    _indices = static_cast<unsigned short*>(std::calloc(n ? n * 6 : 1, sizeof(unsigned short)));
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
            _quads = quads;
            _indices = indices;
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

void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    const ParticleData& d = _particleData;

    Vec2 currentPosition;
    if (_positionType == PositionType::FREE)
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        currentPosition = _position;

    V3F_C4B_T2F_Quad* quads = _quads;
    Vec2 offset;
    int64_t room = _particleCount;
    const unsigned int* slots = nullptr;
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        room = particle_quad::batchRoom(atlas, _atlasIndex);
        if (room <= 0) return;
        quads = atlas->getQuads() + _atlasIndex;
        offset = _position;
        slots = d.atlasIndex;
    }
    if (!quads) return;
    // Gathered for the own quads only (a batch draws its atlas itself):
    // the span of the centres the loops below place the quads at, and the
    // largest size among them.
    const bool gather = !_batchNode;
    PointSpan centres;
    float largest = 0.0f;
    // A size that is not a number stays, and spoils the span.
    auto gatherAt = [&](float x, float y, float size) {
        centres.add(x, y);
        const float s = std::fabs(size);
        if (s > largest || s != s) largest = s;
    };

    auto quadOf = [&](int i) -> V3F_C4B_T2F_Quad* {
        if (!slots) return &quads[i];
        return slots[i] < room ? &quads[slots[i]] : nullptr;
    };

    auto corners = [&](V3F_C4B_T2F_Quad* quad, float x, float y, float size, float rotation) {
        const float s = size * 0.5f;
        const float r = -rotation * 0.017453292f;
        const float c = std::cos(r);
        const float n = std::sin(r);
        const float x1 = -s, y1 = -s, x2 = s, y2 = s;
        quad->bl.vertices.x = x1 * c - y1 * n + x;
        quad->bl.vertices.y = x1 * n + y1 * c + y;
        quad->br.vertices.x = x2 * c - y1 * n + x;
        quad->br.vertices.y = x2 * n + y1 * c + y;
        quad->tr.vertices.x = x2 * c - y2 * n + x;
        quad->tr.vertices.y = x2 * n + y2 * c + y;
        quad->tl.vertices.x = x1 * c - y2 * n + x;
        quad->tl.vertices.y = x1 * n + y2 * c + y;
    };

    if (_positionType == PositionType::FREE) {
        const Mat4 worldToNode = getWorldToNodeTransform();
        Vec3 p1;
        worldToNode.transformVector(currentPosition.x, currentPosition.y, 0.0f, 1.0f, &p1);
        for (int i = 0; i < _particleCount; ++i) {
            V3F_C4B_T2F_Quad* quad = quadOf(i);
            if (!quad) continue;
            Vec3 p2;
            worldToNode.transformVector(d.startPosX[i], d.startPosY[i], 0.0f, 1.0f, &p2);
            const float x = d.posx[i] - ((p1.x - p2.x) - offset.x);
            const float y = d.posy[i] - ((p1.y - p2.y) - offset.y);
            corners(quad, x, y, d.size[i], d.rotation[i]);
            if (gather) gatherAt(x, y, d.size[i]);
        }
    } else if (_positionType == PositionType::RELATIVE) {
        for (int i = 0; i < _particleCount; ++i) {
            V3F_C4B_T2F_Quad* quad = quadOf(i);
            if (!quad) continue;
            const float x = d.posx[i] - (currentPosition.x - d.startPosX[i]) + offset.x;
            const float y = d.posy[i] - (currentPosition.y - d.startPosY[i]) + offset.y;
            corners(quad, x, y, d.size[i], d.rotation[i]);
            if (gather) gatherAt(x, y, d.size[i]);
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            V3F_C4B_T2F_Quad* quad = quadOf(i);
            if (!quad) continue;
            const float x = d.posx[i] + offset.x, y = d.posy[i] + offset.y;
            corners(quad, x, y, d.size[i], d.rotation[i]);
            if (gather) gatherAt(x, y, d.size[i]);
        }
    }

    using particle_quad::toByte;
    for (int i = 0; i < _particleCount; ++i) {
        V3F_C4B_T2F_Quad* quad = quadOf(i);
        if (!quad) continue;
        const float a = d.colorA[i];
        const float k = _opacityModifyRGB ? a * 255.0f : 255.0f;
        const Color4B colour(toByte(d.colorR[i] * k), toByte(d.colorG[i] * k), toByte(d.colorB[i] * k),
                             toByte(a * 255.0f));
        quad->bl.colors = colour;
        quad->br.colors = colour;
        quad->tl.colors = colour;
        quad->tr.colors = colour;
    }
    if (gather) {
        // A quad turned any way stays within half its diagonal of its
        // centre.
        centres.grow(largest * 0.70711f);
        // Every one of the first particle-count quads was written above.
        _quadExtent.span = centres;
        _quadExtent.covered = _particleCount;
    } else {
        _quadExtent = QuadExtent();
    }
    if (_batchNode) _batchNode->getTextureAtlas()->setDirty(true);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _commandsUsed = 0;
    if (_particleCount <= 0 || !_quads) return;
    if (CullView::drawIsCulled(this)) return;
    const int needed = (_particleCount + kQuadsPerCommand - 1) / kQuadsPerCommand;
    while (static_cast<int>(_quadCommands.size()) < needed) _quadCommands.push_back(std::make_unique<QuadCommand>());
    for (int c = 0; c < needed; ++c) {
        const int first = c * kQuadsPerCommand;
        const int count = std::min(kQuadsPerCommand, _particleCount - first);
        _quadCommands[static_cast<size_t>(c)]->init(_globalZOrder, _texture, getGLProgramState(), _blendFunc,
                                                    _quads + first, count, transform, flags);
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
