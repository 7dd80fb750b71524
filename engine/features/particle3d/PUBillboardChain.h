/*
 * Holds the data and interface for strips of camera-facing quads. The elements of all chains share
 * one vector, with one ring record per chain, and refreshed geometry goes into vertex and index
 * vectors kept beside the GPU buffer pointers. Three flags track separately whether buffers,
 * vertex contents and index contents are out of date, so a change to one need not force work on
 * the others.
 */
#pragma once
// Independent chains of connected, camera-facing quads: each chain is a ring
// of elements, drawn together with one mesh command. Owned by a render with
// new/delete; not a node.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Quaternion.h"
#include "base/RefPtr.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "platform/GL.h"
#include "renderer/RenderState.h"

namespace cairn {

class GLProgramState;
class IndexBuffer;
class Mat4;
class MeshCommand;
class ParticleSystem3D;
class Renderer;
class Texture2D;
class VertexBuffer;

class PUBillboardChain {
public:
    // Each element owns two vertices with 16-bit indices.
    static constexpr size_t MAX_ELEMENTS_IN_ALL = 32768;
    // The largest size_t, which no real element position can reach because a layout stops at 32768
    // elements.
    static constexpr size_t SEGMENT_EMPTY = std::numeric_limits<size_t>::max();

    struct ChainElement {
        // Leaves the member initialisers in force: zero width and transparent black, so width and
        // colour must be set before the element can show.
        ChainElement() {}
        ChainElement(const Vec3& pos, float w, float tex, const Vec4& col, const Quaternion& ori)
            : position(pos), width(w), texCoord(tex), colour(col), orientation(ori) {}
        Vec3 position;
        float width = 0.0f;
        float texCoord = 0.0f;
        Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        Quaternion orientation;
    };
    // A new ring has both ends at SEGMENT_EMPTY, which keeps a chain without elements distinct
    // from one whose head is element 0.
    struct ChainRing {
        size_t first = 0;
        size_t head = SEGMENT_EMPTY;
        size_t tail = SEGMENT_EMPTY;
    };
    struct ChainVertex {
        Vec3 position;
        Vec2 uv;
        Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    PUBillboardChain(const std::string& name, const std::string& textureFile = "", size_t maxElements = 20,
                     size_t chainCount = 1, bool texCoordsEnabled = true, bool vertexColoursEnabled = true,
                     bool dynamic = true);
    // Has to be defined where MeshCommand is a complete type, because the unique_ptr member
    // deletes it and this header only forward-declares it.
    virtual ~PUBillboardChain();
    // A memberwise copy would leave two chains holding the same raw state block, program state and
    // buffer pointers.
    PUBillboardChain(const PUBillboardChain&) = delete;
    PUBillboardChain& operator=(const PUBillboardChain&) = delete;

    // A layout of more than MAX_ELEMENTS_IN_ALL elements is refused (logged)
    // and the chains stay as they were.
    virtual void setMaxElements(size_t maxElements);
    virtual size_t getMaxElements() const { return _maxElements; }
    virtual void setChainCount(size_t chainCount);
    virtual size_t getChainCount() const { return _chainCount; }
    virtual void setTexCoordsEnabled(bool enabled);
    virtual bool isTexCoordsEnabled() const { return _texCoordsEnabled; }
    virtual void setTexCoordDirection(int direction);
    virtual int getTexCoordDirection() const { return _texCoordDirection; }
    virtual void setCrossTexCoordRange(float start, float end);
    virtual Vec2 getCrossTexCoordRange() const { return _crossTexCoordRange; }
    virtual void setVertexColours(bool enabled);
    virtual bool isVertexColours() const { return _vertexColoursEnabled; }
    virtual void setDynamic(bool dynamic);
    virtual bool isDynamic() const { return _dynamic; }

    virtual void pushElement(size_t chain, const ChainElement& element);
    virtual void popTailElement(size_t chain);
    // `index` counts from the head.
    virtual void setElement(size_t chain, size_t index, const ChainElement& element);
    virtual const ChainElement& getElement(size_t chain, size_t index) const;
    virtual size_t getElementCount(size_t chain) const;
    virtual void resetChain(size_t chain);
    virtual void resetAllChains();
    virtual void resizeChainStorage();
    // An empty hook: a subclass may override it, and calling it on this class does nothing.
    virtual void prepareVertexLayout() {}
    virtual void ensureBuffers();
    virtual void refreshVertices(const Mat4& cameraWorld);
    virtual void refreshIndices();

    void setupRenderState(const std::string& textureFile);
    GLuint refreshTexture();
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem);
    void setDepthTest(bool isDepthTest);
    void setDepthWrite(bool isDepthWrite);

    // The geometry of the latest refresh; only the first `getIndexCount`
    // indices are drawn.
    const std::vector<ChainVertex>& getVertices() const { return _vertices; }
    const std::vector<unsigned short>& getIndices() const { return _indices; }
    size_t getIndexCount() const { return _indexCount; }

protected:
    bool chainValid(size_t chain) const;

    size_t _maxElements = 0;
    size_t _chainCount = 0;
    bool _texCoordsEnabled = true;
    bool _vertexColoursEnabled = true;
    bool _dynamic = true;
    // Starts true like the two content flags after it, since a new chain has neither buffers nor
    // geometry.
    bool _buffersNeedRebuild = true;
    bool _vertexContentDirty = true;
    bool _indexContentDirty = true;
    int _texCoordDirection = 0;
    Vec2 _crossTexCoordRange{0.0f, 1.0f};
    std::vector<ChainElement> _elements;
    std::vector<ChainRing> _rings;

    std::unique_ptr<MeshCommand> _meshCommand;
    // This and the other raw pointers say nothing about ownership in their type, unlike the mesh
    // command and the texture, so check how each is released before reassigning one.
    RenderState::StateBlock* _stateBlock = nullptr;
    // The texture cache hands it out, and a script can empty the cache.
    RefPtr<Texture2D> _texture;
    GLProgramState* _glProgramState = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    VertexBuffer* _vertexBuffer = nullptr;
    std::vector<ChainVertex> _vertices;
    // Sixteen-bit indices reach vertices 0 to 65535, exactly two for each of 32768 elements.
    // Raising MAX_ELEMENTS_IN_ALL needs a wider type here.
    std::vector<unsigned short> _indices;
    // Kept apart from the vector's size, because the vector may hold more indices than are drawn.
    size_t _indexCount = 0;
    std::string _textureFile;
};

}  // namespace cairn
