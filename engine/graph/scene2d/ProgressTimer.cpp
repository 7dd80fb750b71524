/*
 * Draws part of a sprite, as a radial sweep or a bar, according to a percentage. Shapes are worked
 * out in a unit square with (0, 0) at the sprite's bottom left, then mapped to positions and
 * texture coordinates through the sprite's quad. The vertex array is a cache: changing type or
 * direction drops it, and a changed percentage builds it again. Drawing queues a command that
 * reads that array and the sprite when it runs, and is skipped while either is absent.
 */
#include "scene2d/ProgressTimer.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/SceneHost.h"
#include "scene2d/Sprite.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ProgressTimer,
                         "its vertices follow its sprite's rectangle, which changes where no stamp reaches it");

namespace progresstimer {
const int kProgressTextureCoordsCount = 4;
// Corners clockwise from the top right, two bits per corner (x, y).
const char kProgressTextureCoords = 0x4b;

float clampUnit(float v) { return std::min(1.0f, std::max(0.0f, v)); }
}  // namespace progresstimer

ProgressTimer* ProgressTimer::create(Sprite* sp) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sp)) {
        timer->autorelease();
        return timer;
    }
    if (timer) timer->release();
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sp) {
    // Everything a timer draws comes from its sprite.
    if (!sp) {
        cairn::log("ProgressTimer: a timer needs a sprite");
        return false;
    }
    if (!Node::init()) return false;
    // On a repeated init this can build vertices from the old sprite, so it comes before the free
    // below. Init ends without vertices, and nothing is drawn until an update builds some.
    setPercentage(0.0f);
    // A timer initialised again must not lose the vertices it had.
    freeVertexData();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    setBarChangeRate(Vec2(1, 1));
    setSprite(sp);
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, sp->getTexture()));
    return true;
}

ProgressTimer::~ProgressTimer() {
    freeVertexData();
    CC_SAFE_RELEASE(_sprite);
}

void ProgressTimer::freeVertexData() {
    // Pairs with the malloc in the update methods. Pointer and count are reset together, because
    // the updates take a null pointer as the sign to allocate.
    std::free(_vertexData);
    _vertexData = nullptr;
    _vertexDataCount = 0;
}

// Clamps to 0..100. An unchanged value builds nothing, even if the vertices were dropped in the
// meantime, so type and direction are set before the percentage.
void ProgressTimer::setPercentage(float percentage) {
    if (_percentage == percentage) return;
    _percentage = std::min(100.0f, std::max(0.0f, percentage));
    updateProgress();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (_sprite == sprite) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_sprite);
    _sprite = sprite;
    if (_sprite) setContentSize(_sprite->getContentSize());
    if (_vertexData) {
        // Freed rather than updated in place: the updates write some vertices only when the array
        // is new, and those would keep the old sprite's coordinates.
        freeVertexData();
        updateProgress();
    }
}

void ProgressTimer::setType(Type type) {
    if (type == _type) return;
    // A fan has 3 to 7 vertices and a bar 4 or 8, and the bar code checks only for null. An array
    // kept from the other type could be too small for its writes.
    freeVertexData();
    _type = type;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (_reverseDirection == reverse) return;
    _reverseDirection = reverse;
    // A bar needs 4 vertices one way and 8 the other, and a fan's corners run in the opposite
    // order, so the old array cannot be reused.
    freeVertexData();
}

void ProgressTimer::setMidpoint(const Vec2& point) {
    // Keeps the centre inside the sprite, so that the radial sweep can split the top edge at a
    // fraction of 0..1.
    _midpoint = Vec2(progresstimer::clampUnit(point.x), progresstimer::clampUnit(point.y));
}

void ProgressTimer::setColor(const Color3B& color) {
    // The sprite holds the colour; it must be set before updateColor copies it from the sprite's
    // quad.
    if (_sprite) _sprite->setColor(color);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const { return _sprite ? _sprite->getColor() : Node::getColor(); }

void ProgressTimer::setOpacity(uint8_t opacity) {
    if (_sprite) _sprite->setOpacity(opacity);
    updateColor();
}

uint8_t ProgressTimer::getOpacity() const { return _sprite ? _sprite->getOpacity() : Node::getOpacity(); }

void ProgressTimer::updateColor() {
    if (!_sprite || !_vertexData) return;
    // One corner's colour serves for all vertices, so a gradient across the sprite's quad is not
    // carried over.
    const Color4B sc = _sprite->getQuad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i) _vertexData[i].colors = sc;
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const {
    if (!_sprite) return Tex2F(0, 0);
    const V3F_C4B_T2F_Quad quad = _sprite->getQuad();
    const Vec2 min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const Vec2 max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // In a rotated texture rectangle the sprite's width runs along the texture's v axis, so the
    // fractions trade places. Vertex positions need no such swap.
    if (_sprite->isTextureRectRotated()) std::swap(alpha.x, alpha.y);
    // Blends between the bottom left and top right corners: u from 0.25 to 0.75 with alpha.x = 0.5
    // gives 0.5.
    return Tex2F(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

Vec2 ProgressTimer::vertexFromAlphaPoint(Vec2 alpha) const {
    if (!_sprite) return Vec2::ZERO;
    const V3F_C4B_T2F_Quad quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

void ProgressTimer::updateProgress() {
    switch (_type) {
        case Type::RADIAL:
            updateRadial();
            break;
        case Type::BAR:
            updateBar();
            break;
    }
}

// Unpacks one corner. Forward, indices 0 to 3 give (1,1), (1,0), (0,0), (0,1), clockwise from the
// top right. Reversed, the bits are read from the other end and give (0,1), (0,0), (1,0), (1,1),
// counter-clockwise from the top left.
Vec2 ProgressTimer::boundaryTexCoord(char index) const {
    if (index < progresstimer::kProgressTextureCoordsCount) {
        const int bits = progresstimer::kProgressTextureCoords;
        if (_reverseDirection) return Vec2((bits >> (7 - (index << 1))) & 1, (bits >> (7 - ((index << 1) + 1))) & 1);
        return Vec2((bits >> ((index << 1) + 1)) & 1, (bits >> (index << 1)) & 1);
    }
    return Vec2::ZERO;
}

// Builds a fan from the midpoint: the centre, the top point, the corners already passed, and the
// point where the sweep's ray meets the border. With a centred midpoint, 25 percent sends the ray
// to (1, 0.5) on edge 1, so the fan is centre, top, corner (1,1) and that hit: 4 vertices.
void ProgressTimer::updateRadial() {
    if (!_sprite) return;
    const float alpha = _percentage / 100.f;
    // Positive angles turn counter-clockwise, so the forward sweep uses the remainder: 25 percent
    // turns by 0.75 of a circle, which is a quarter clockwise.
    const float angle = 6.2831855f * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 topMid(_midpoint.x, 1.f);
    const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // Empty and full have the same ray, straight up, so they are told apart here: index 0 leaves a
    // fan without area, index 4 takes in all four corners.
    if (alpha == 0.f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.f) {
        hit = topMid;
        index = 4;
    } else {
        float min_t = FLT_MAX;
        // Five edges for four sides, because the sweep starts and ends within the top one. With
        // the midpoint's x at 0.5, i = 0 is the half after the start and i = 4 the half before the
        // end.
        for (int i = 0; i <= progresstimer::kProgressTextureCoordsCount; ++i) {
            const int pIndex =
                (i + (progresstimer::kProgressTextureCoordsCount - 1)) % progresstimer::kProgressTextureCoordsCount;
            Vec2 edgePtA = boundaryTexCoord(static_cast<char>(i % progresstimer::kProgressTextureCoordsCount));
            Vec2 edgePtB = boundaryTexCoord(static_cast<char>(pIndex));
            if (i == 0)
                edgePtB = edgePtA.lerp(edgePtB, 1 - _midpoint.x);
            else if (i == 4)
                edgePtA = edgePtA.lerp(edgePtB, 1 - _midpoint.x);
            float s = 0, t = 0;
            if (Vec2::isLineIntersect(edgePtA, edgePtB, _midpoint, percentagePt, &s, &t)) {
                // Both halves lie on one line, so only s tells which of them the ray crosses.
                if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f)) continue;
                // A negative t lies behind the ray, and the smallest remaining one is the border
                // itself; the other lines are met farther out.
                if (t >= 0.f && t < min_t) {
                    min_t = t;
                    index = i;
                }
            }
        }
        hit = _midpoint + ((percentagePt - _midpoint) * min_t);
    }

    bool sameIndexCount = true;
    // The count is the corners passed plus centre, top and hit. While it stays the same the ray is
    // on the same edge, and only the last vertex has to move.
    if (_vertexDataCount != index + 3) {
        sameIndexCount = false;
        freeVertexData();
    }
    if (!_vertexData) {
        _vertexDataCount = index + 3;
        _vertexData =
            static_cast<V2F_C4B_T2F*>(std::malloc(static_cast<size_t>(_vertexDataCount) * sizeof(V2F_C4B_T2F)));
        if (!_vertexData) {
            // Keeps the count in step with the null pointer, so the next update tries again.
            _vertexDataCount = 0;
            cairn::log("ProgressTimer: not enough memory for %d vertices", index + 3);
            return;
        }
    }
    // Fresh memory holds no colours, so they are filled in on each update.
    updateColor();
    if (!sameIndexCount) {
        _vertexData[0].texCoords = textureCoordFromAlphaPoint(_midpoint);
        _vertexData[0].vertices = vertexFromAlphaPoint(_midpoint);
        _vertexData[1].texCoords = textureCoordFromAlphaPoint(topMid);
        _vertexData[1].vertices = vertexFromAlphaPoint(topMid);
        for (int i = 0; i < index; ++i) {
            const Vec2 alphaPoint = boundaryTexCoord(static_cast<char>(i));
            _vertexData[i + 2].texCoords = textureCoordFromAlphaPoint(alphaPoint);
            _vertexData[i + 2].vertices = vertexFromAlphaPoint(alphaPoint);
        }
    }
    _vertexData[_vertexDataCount - 1].texCoords = textureCoordFromAlphaPoint(hit);
    _vertexData[_vertexDataCount - 1].vertices = vertexFromAlphaPoint(hit);
}

void ProgressTimer::updateBar() {
    if (!_sprite) return;
    const float alpha = _percentage / 100.0f;
    // Half the bar's size on each axis. A change rate of 1 follows the percentage and 0 keeps the
    // full size: 50 percent with rate (1, 0) gives (0.25, 0.5).
    const Vec2 alphaOffset = Vec2(1.0f * (1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
                                  1.0f * (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y) *
                             0.5f;
    Vec2 min = _midpoint - alphaOffset;
    Vec2 max = _midpoint + alphaOffset;
    // A span that sticks out is shifted back inside without losing size. With midpoint x = 0 and
    // half size 0.25, -0.25..0.25 becomes 0..0.5, so the bar grows from the left edge.
    if (min.x < 0.f) {
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    auto set = [this](int i, const Vec2& p) {
        _vertexData[i].texCoords = textureCoordFromAlphaPoint(p);
        _vertexData[i].vertices = vertexFromAlphaPoint(p);
    };
    // Four vertices form one strip over the span, in the order top left, bottom left, top right,
    // bottom right.
    if (!_reverseDirection) {
        if (!_vertexData) {
            _vertexData = static_cast<V2F_C4B_T2F*>(std::malloc(4 * sizeof(V2F_C4B_T2F)));
            if (!_vertexData) return;
            _vertexDataCount = 4;
        }
        set(0, Vec2(min.x, max.y));
        set(1, Vec2(min.x, min.y));
        set(2, Vec2(max.x, max.y));
        set(3, Vec2(max.x, min.y));
    } else {
        // Reversed, two strips cover what lies to the left and right of the span. The outer
        // vertices 0, 1, 6 and 7 sit on the sprite's sides and are written once; the inner four
        // follow the percentage.
        if (!_vertexData) {
            _vertexData = static_cast<V2F_C4B_T2F*>(std::malloc(8 * sizeof(V2F_C4B_T2F)));
            if (!_vertexData) return;
            _vertexDataCount = 8;
            set(0, Vec2(0, 1));
            set(1, Vec2(0, 0));
            set(6, Vec2(1, 1));
            set(7, Vec2(1, 0));
        }
        set(2, Vec2(min.x, max.y));
        set(3, Vec2(min.x, min.y));
        set(4, Vec2(max.x, max.y));
        set(5, Vec2(max.x, min.y));
    }
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (!_vertexData || !_sprite) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value, but the vertices are read through this when the command
    // runs, so the timer must still exist then.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    // Checked again, since the sprite or the vertices may have gone after the command was queued.
    if (!program || !_sprite || !_vertexData) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    const BlendFunc& blend = _sprite->getBlendFunc();
    glstate::blendFunc(blend.src, blend.dst);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glstate::bindTexture2D(_sprite->getTexture() ? _sprite->getTexture()->getName() : 0);
    // With no buffer bound, GL takes the pointers below as addresses in client memory, which is
    // where the vertices are.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const char* base = reinterpret_cast<const char*>(_vertexData);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                          base + offsetof(V2F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                          base + offsetof(V2F_C4B_T2F, texCoords));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                          base + offsetof(V2F_C4B_T2F, colors));
    Renderer* stats = SceneHost::get()->getRenderer();
    if (_type == Type::RADIAL) {
        // Vertex 0, the midpoint, is the fan's shared centre.
        glDrawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
        stats->addDrawnBatches(1);
        stats->addDrawnVertices(static_cast<size_t>(_vertexDataCount));
    } else if (!_reverseDirection) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
        stats->addDrawnBatches(1);
        stats->addDrawnVertices(static_cast<size_t>(_vertexDataCount));
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
        // A separate call starting at vertex 4; a single strip over all eight would also fill the
        // gap between the two parts.
        glDrawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
        stats->addDrawnBatches(2);
        stats->addDrawnVertices(static_cast<size_t>(_vertexDataCount));
    }
}

}  // namespace cairn
