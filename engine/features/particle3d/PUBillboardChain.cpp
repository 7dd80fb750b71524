/*
 * Keeps a ring of elements for each chain in one shared array and turns the rings into strips of
 * quads that face the camera, drawn with a single mesh command. Edits change the rings and set
 * dirty flags; render then brings buffers, vertices and indices up to date, in that order. Array
 * slot s has vertices 2s and 2s + 1 for itself, so moving an element touches vertices only, while
 * pushing or popping changes the indices too. Changing the number of chains or elements empties
 * the rings, so content has to be pushed again afterwards.
 */
#include "particle3d/PUBillboardChain.h"

#include <algorithm>
#include <cstddef>

#include "base/Log.h"
#include "base/Mat4.h"
#include "particle3d/ParticleSystem3D.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"
#include "scene2d/Camera.h"

namespace cairn {

namespace {

constexpr int kPUBillboardChainBack = 0x0405;  // GL_BACK
constexpr uint32_t kPUBillboardChainDepthFromCamera = 8;

// Divides the limit instead of multiplying the counts, so huge values cannot overflow and slip
// through. Zero elements fit with any chain count, and the first test also keeps the division from
// dividing by zero.
bool puBillboardChainLayoutFits(size_t chains, size_t elements) {
    if (elements != 0 && chains > PUBillboardChain::MAX_ELEMENTS_IN_ALL / elements) {
        log("billboard chain: %zu chains of %zu elements pass the %zu elements 16-bit indices reach; refused", chains,
            elements, PUBillboardChain::MAX_ELEMENTS_IN_ALL);
        return false;
    }
    return true;
}

}  // namespace

PUBillboardChain::PUBillboardChain(const std::string& /*name*/, const std::string& textureFile, size_t maxElements,
                                   size_t chainCount, bool texCoordsEnabled, bool vertexColoursEnabled, bool dynamic)
    : _maxElements(maxElements),
      _chainCount(chainCount),
      _texCoordsEnabled(texCoordsEnabled),
      _vertexColoursEnabled(vertexColoursEnabled),
      _dynamic(dynamic),
      _textureFile(textureFile) {
    // A constructor cannot refuse, so a layout that is too large shrinks to one chain with as many
    // elements as the limit allows. The setters keep the old layout instead.
    if (!puBillboardChainLayoutFits(_chainCount, _maxElements)) {
        _chainCount = 1;
        _maxElements = std::min(_maxElements, MAX_ELEMENTS_IN_ALL);
    }
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        // Keeps the block alive past the autorelease pool; the destructor gives this reference
        // back.
        _stateBlock->retain();
        _stateBlock->setCullFace(false);
        _stateBlock->setCullFaceSide(kPUBillboardChainBack);
        _stateBlock->setDepthTest(false);
        _stateBlock->setDepthWrite(false);
        _stateBlock->setBlend(true);
    }
    resizeChainStorage();
    // Sets depth test and culling after the lines above, so its values are the ones that hold when
    // construction ends.
    setupRenderState(textureFile);
}

PUBillboardChain::~PUBillboardChain() {
    if (_stateBlock) _stateBlock->release();
    if (_glProgramState) _glProgramState->release();
    if (_indexBuffer) _indexBuffer->release();
    if (_vertexBuffer) _vertexBuffer->release();
}

// Chooses the textured program only if the image really loads; otherwise the plain colour program
// stays. refreshTexture calls this again when the texture leaves or returns to the cache, so the
// old program state is released and the mesh command is replaced. An empty name does not clear
// _texture, which is left to the caller.
void PUBillboardChain::setupRenderState(const std::string& textureFile) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_COLOR);
    if (!textureFile.empty()) {
        Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
        if (tex) {
            _texture = tex;
            program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_TEXTURE);
        }
    }
    if (_glProgramState) _glProgramState->release();
    _glProgramState = program ? GLProgramState::create(program) : nullptr;
    if (_glProgramState) {
        _glProgramState->retain();
        // The three attributes are interleaved in ChainVertex as 3, 2 and 4 floats. A change to
        // that struct has to be matched in the counts and types here.
        const GLsizei stride = static_cast<GLsizei>(sizeof(ChainVertex));
        _glProgramState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                                reinterpret_cast<GLvoid*>(offsetof(ChainVertex, position)));
        _glProgramState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                                reinterpret_cast<GLvoid*>(offsetof(ChainVertex, uv)));
        _glProgramState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                                reinterpret_cast<GLvoid*>(offsetof(ChainVertex, color)));
    }
    _meshCommand = std::make_unique<MeshCommand>();
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    if (_stateBlock) {
        _stateBlock->setDepthTest(true);
        _stateBlock->setDepthWrite(false);
        _stateBlock->setCullFaceSide(kPUBillboardChainBack);
        _stateBlock->setCullFace(true);
    }
}

// A refusal leaves layout and content as they were. Success empties all chains, even if the value
// is the same as before.
void PUBillboardChain::setMaxElements(size_t maxElements) {
    if (!puBillboardChainLayoutFits(_chainCount, maxElements)) return;
    _maxElements = maxElements;
    resizeChainStorage();
    // The three flags go together: a buffer rebuild blanks the vertices and sets the index count
    // to 0, so without the content flags nothing would be filled in again and nothing drawn.
    _indexContentDirty = _vertexContentDirty = _buffersNeedRebuild = true;
}

void PUBillboardChain::setChainCount(size_t chainCount) {
    if (!puBillboardChainLayoutFits(chainCount, _maxElements)) return;
    _chainCount = chainCount;
    resizeChainStorage();
    _indexContentDirty = _vertexContentDirty = _buffersNeedRebuild = true;
}

void PUBillboardChain::setTexCoordsEnabled(bool enabled) {
    _texCoordsEnabled = enabled;
    _buffersNeedRebuild = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setVertexColours(bool enabled) {
    _vertexColoursEnabled = enabled;
    _buffersNeedRebuild = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setTexCoordDirection(int direction) {
    _texCoordDirection = direction;
    // Only texture coordinates change, so buffers and indices can stay.
    _vertexContentDirty = true;
}

void PUBillboardChain::setCrossTexCoordRange(float start, float end) {
    _crossTexCoordRange = Vec2(start, end);
    _vertexContentDirty = true;
}

void PUBillboardChain::setDynamic(bool dynamic) {
    _dynamic = dynamic;
    _buffersNeedRebuild = _indexContentDirty = _vertexContentDirty = true;
}

// Logs a bad index for the calls that modify a chain. getElement and getElementCount test the
// range themselves and stay silent.
bool PUBillboardChain::chainValid(size_t chain) const {
    if (chain < _chainCount) return true;
    log("billboard chain: no chain %zu of %zu", chain, _chainCount);
    return false;
}

void PUBillboardChain::resizeChainStorage() {
    // assign also overwrites elements that were already there, so no old content survives under
    // the new layout.
    _elements.assign(_chainCount * _maxElements, ChainElement());
    _rings.resize(_chainCount);
    for (size_t i = 0; i < _chainCount; ++i) {
        // Each ring owns a fixed stretch of the array: with 10 elements per chain the rings start
        // at 0, 10, 20 and so on. head and tail count from that start.
        _rings[i].first = i * _maxElements;
        _rings[i].head = _rings[i].tail = SEGMENT_EMPTY;
    }
}

// The head moves backwards, so the newest element is at the head and the oldest at the tail. With
// 4 slots the first push lands in slot 3 and the next three in 2, 1 and 0. A fifth wraps to slot
// 3, meets the tail there, moves the tail to 2 and overwrites the oldest element.
void PUBillboardChain::pushElement(size_t chain, const ChainElement& element) {
    if (!chainValid(chain) || _maxElements == 0) return;
    ChainRing& r = _rings[chain];
    if (r.head == SEGMENT_EMPTY) {
        r.head = r.tail = _maxElements - 1;
    } else {
        r.head = r.head == 0 ? _maxElements - 1 : r.head - 1;
        if (r.head == r.tail) r.tail = r.tail == 0 ? _maxElements - 1 : r.tail - 1;
    }
    _elements[r.first + r.head] = element;
    _vertexContentDirty = _indexContentDirty = true;
}

void PUBillboardChain::popTailElement(size_t chain) {
    if (!chainValid(chain)) return;
    ChainRing& r = _rings[chain];
    if (r.head == SEGMENT_EMPTY) return;
    // Equal head and tail mean one element, not none, so taking the last one needs the explicit
    // empty mark.
    if (r.head == r.tail)
        r.head = r.tail = SEGMENT_EMPTY;
    else
        r.tail = r.tail == 0 ? _maxElements - 1 : r.tail - 1;
    _vertexContentDirty = _indexContentDirty = true;
}

// index counts from the head, so 0 is the newest element. It wraps at _maxElements and is not
// checked against the number of elements in use. An empty chain ignores the call.
void PUBillboardChain::setElement(size_t chain, size_t index, const ChainElement& element) {
    if (!chainValid(chain) || _rings[chain].head == SEGMENT_EMPTY) return;
    const ChainRing& r = _rings[chain];
    // The modulo never sees zero: with _maxElements at 0 pushElement refuses, so the ring is still
    // empty and the call has returned.
    _elements[r.first + (r.head + index) % _maxElements] = element;
    _vertexContentDirty = true;
}

// The reference points into _elements, and a layout change can invalidate it. A bad chain index or
// an empty chain yields a shared default element.
const PUBillboardChain::ChainElement& PUBillboardChain::getElement(size_t chain, size_t index) const {
    static const ChainElement kNone;
    if (chain >= _chainCount || _rings[chain].head == SEGMENT_EMPTY) return kNone;
    const ChainRing& r = _rings[chain];
    return _elements[r.first + (r.head + index) % _maxElements];
}

size_t PUBillboardChain::getElementCount(size_t chain) const {
    if (chain >= _chainCount) return 0;
    const ChainRing& r = _rings[chain];
    if (r.head == SEGMENT_EMPTY) return 0;
    // The second form is for a ring that wraps: with 5 slots, head 3 and tail 1 it gives 1 - 3 + 5
    // + 1 = 4, for slots 3, 4, 0 and 1. The unsigned subtraction dips below zero and the additions
    // bring it back.
    return r.tail >= r.head ? r.tail - r.head + 1 : r.tail - r.head + _maxElements + 1;
}

void PUBillboardChain::resetChain(size_t chain) {
    if (!chainValid(chain)) return;
    _rings[chain].head = _rings[chain].tail = SEGMENT_EMPTY;
    _vertexContentDirty = _indexContentDirty = true;
}

void PUBillboardChain::resetAllChains() {
    for (size_t i = 0; i < _chainCount; ++i) resetChain(i);
}

// Sizes everything for the fullest case, 2 vertices and 6 indices per element: 30 elements take 60
// and 180. A chain of n elements needs only n - 1 quads, so refreshIndices cannot run past the
// end.
void PUBillboardChain::ensureBuffers() {
    if (!_buffersNeedRebuild) return;
    if (_vertexBuffer) _vertexBuffer->release();
    if (_indexBuffer) _indexBuffer->release();
    _vertexBuffer = nullptr;
    _indexBuffer = nullptr;
    const size_t elements = _elements.size();
    if (elements > 0) {
        _vertexBuffer =
            VertexBuffer::create(static_cast<int>(sizeof(ChainVertex)), static_cast<int>(2 * elements), GL_STATIC_DRAW);
        _indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, static_cast<int>(6 * elements),
                                           GL_STATIC_DRAW);
        if (_vertexBuffer) _vertexBuffer->retain();
        if (_indexBuffer) _indexBuffer->retain();
    }
    // The CPU copies are sized even if a GPU buffer could not be created; render checks the
    // buffers before it draws.
    _vertices.assign(2 * elements, ChainVertex());
    _indices.assign(6 * elements, 0);
    _indexCount = 0;
    _buffersNeedRebuild = false;
}

void PUBillboardChain::refreshVertices(const Mat4& cameraWorld) {
    ensureBuffers();
    if (!_vertexContentDirty) return;
    // Returns unused slots to defaults, and leaves default colours or texture coordinates in
    // vertices where those are switched off.
    std::fill(_vertices.begin(), _vertices.end(), ChainVertex());
    // Entries 12 to 14 of the column-major matrix hold its translation, here the camera's
    // position.
    const Vec3 eye(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
    for (const ChainRing& r : _rings) {
        // A lone element has no neighbour to give it a direction, so it makes no strip.
        if (r.head == SEGMENT_EMPTY || r.head == r.tail) continue;
        // Counted, not run up to the slot after the tail: in a full ring that
        // slot is the head, and nothing would be built.
        const size_t count = (r.tail + _maxElements - r.head) % _maxElements + 1;
        size_t prev = SEGMENT_EMPTY;
        // k counts elements while e walks the slots and wraps: with 5 slots, head 3 and tail 1 it
        // visits 3, 4, 0 and 1.
        for (size_t k = 0, e = r.head; k < count; ++k, e = (e + 1) % _maxElements) {
            const size_t s = r.first + e;
            const size_t next = r.first + (e + 1) % _maxElements;
            const ChainElement& el = _elements[s];
            Vec3 tangent;
            // The ends have one neighbour and use the step to it. Elements between them use the
            // line from neighbour to neighbour, which averages the bend.
            if (e == r.head)
                tangent = _elements[next].position - el.position;
            else if (e == r.tail)
                tangent = el.position - _elements[prev].position;
            else
                tangent = _elements[next].position - _elements[prev].position;
            const Vec3 toEye = eye - el.position;
            Vec3 side;
            // At right angles to both the strip and the line of sight, so the strip turns its flat
            // side to the eye. A tangent along x with the eye along z gives side (0, -1, 0); at
            // width 4 vertex a then sits 2 above the element and b 2 below.
            Vec3::cross(tangent, toEye, &side);
            side.normalize();
            // Half the width goes to each side. At width 0 both vertices coincide and the quads
            // have no area, which is how a beam is hidden.
            side = side * (el.width * 0.5f);
            ChainVertex& a = _vertices[2 * s];
            ChainVertex& b = _vertices[2 * s + 1];
            a.position = el.position - side;
            b.position = el.position + side;
            if (_vertexColoursEnabled) a.color = b.color = el.colour;
            if (_texCoordsEnabled) {
                // Direction 0 runs the element's own coordinate along u and the cross range along
                // v; any other value swaps the two.
                if (_texCoordDirection == 0) {
                    a.uv = Vec2(el.texCoord, _crossTexCoordRange.x);
                    b.uv = Vec2(el.texCoord, _crossTexCoordRange.y);
                } else {
                    a.uv = Vec2(_crossTexCoordRange.x, el.texCoord);
                    b.uv = Vec2(_crossTexCoordRange.y, el.texCoord);
                }
            }
            prev = s;
        }
    }
    if (_vertexBuffer && !_vertices.empty())
        _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(_vertices.size()), 0);
    _vertexContentDirty = false;
}

// Joins each element to the next one towards the tail, two triangles per pair, so n elements give
// n - 1 quads. The tail starts no quad, which keeps a full ring from closing into a loop.
void PUBillboardChain::refreshIndices() {
    ensureBuffers();
    if (!_indexContentDirty) return;
    size_t at = 0;
    for (const ChainRing& r : _rings) {
        if (r.head == SEGMENT_EMPTY || r.head == r.tail) continue;
        for (size_t e = r.head; e != r.tail; e = (e + 1) % _maxElements) {
            // The narrowing casts rely on the layout check having capped the total number of
            // elements. The wrap stays inside the ring: with first 10 and 10 slots, slot 9 joins
            // slot 0, so b is 38, n is 20 and the quad is 38, 39, 20, 39, 21, 20.
            const auto b = static_cast<unsigned short>(2 * (r.first + e));
            const auto n = static_cast<unsigned short>(2 * (r.first + (e + 1) % _maxElements));
            const unsigned short quad[6] = {b,
                                            static_cast<unsigned short>(b + 1),
                                            n,
                                            static_cast<unsigned short>(b + 1),
                                            static_cast<unsigned short>(n + 1),
                                            n};
            for (unsigned short i : quad) _indices[at++] = i;
        }
    }
    // Only what this refresh wrote is drawn; older entries past it are stale.
    _indexCount = at;
    if (_indexBuffer && at > 0) _indexBuffer->updateIndices(_indices.data(), static_cast<int>(at), 0);
    _indexContentDirty = false;
}

// Follows the texture cache on each draw. If the image has gone, the pointer is dropped and the
// colour program takes over with texture name 0; if it is there again, the textured setup is
// restored.
GLuint PUBillboardChain::refreshTexture() {
    if (!TextureCache::getInstance()->getTextureForKey(_textureFile)) {
        if (_texture) {
            _texture = nullptr;
            setupRenderState("");
        }
    } else if (!_texture) {
        setupRenderState(_textureFile);
    }
    return _texture ? _texture->getName() : 0;
}

void PUBillboardChain::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the identity matrix puts the eye at the origin.
    const Mat4 cameraWorld = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
    if (_chainCount > 0) {
        // Vertices and indices are refreshed before the test below, since that test reads the
        // count and buffers they produce.
        refreshVertices(cameraWorld);
        refreshIndices();
    }
    if (!renderer || _vertices.empty() || _indexCount == 0 || !_vertexBuffer || !_indexBuffer) return;
    // Comes before the null checks and the init call because it can replace both the program state
    // and the mesh command.
    const GLuint texName = refreshTexture();
    if (!_glProgramState || !_meshCommand) return;
    if (_stateBlock && particleSystem) _stateBlock->setBlendFunc(particleSystem->getBlendFunc());
    _meshCommand->init(0.0f, texName, _glProgramState, _stateBlock, _vertexBuffer->getVBO(), _indexBuffer->getVBO(),
                       GL_TRIANGLES, GL_UNSIGNED_SHORT, static_cast<ssize_t>(_indexCount), transform,
                       kPUBillboardChainDepthFromCamera);
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    // Passes a plain pointer; the chain keeps ownership of the command and reuses it for later
    // draws.
    if (renderer) renderer->addCommand(_meshCommand.get());
}

// Replaces the value given by setupRenderState, which turns the test on. Without a state block the
// call does nothing.
void PUBillboardChain::setDepthTest(bool isDepthTest) {
    if (_stateBlock) _stateBlock->setDepthTest(isDepthTest);
}

// Depth writing is off after construction until a caller turns it on here.
void PUBillboardChain::setDepthWrite(bool isDepthWrite) {
    if (_stateBlock) _stateBlock->setDepthWrite(isDepthWrite);
}

}  // namespace cairn
