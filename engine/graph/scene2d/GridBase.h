#pragma once
// Grid effects: a subtree is rendered into an off-screen texture (caught by
// the grabber's frame buffer) and that texture is drawn as a mesh whose
// vertices the grid actions move. Grid3D shares corners between cells;
// TiledGrid3D gives every cell its own four corners.

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vec3.h"
#include "platform/GL.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

class GLProgram;
class Node;
class Texture2D;

class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    void attachTexture(Texture2D* texture);
    void beforeRender(Texture2D* texture) { beginCapture(texture); }
    void afterRender(Texture2D* texture) { endCapture(texture); }
    void beginCapture(Texture2D* texture);
    void endCapture(Texture2D* texture);
    GLuint getFBO() const { return _FBO; }

protected:
    GLuint _FBO = 0;
    // The binding and clear colour a capture found, put back at its end.
    glstate::Saved _saved;
};

class GridBase : public Ref {
public:
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    ~GridBase() override;

    // The forms without a texture capture into a texture of the window's
    // pixel size rounded up to powers of two, whose content size is the
    // window's: with the zero rectangle the grid covers the window (a
    // 960x640 window: a 1024x1024 texture, the rectangle (0, 0, 960, 640)).
    // The forms given a texture cover its content size.
    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const { return _active; }
    void setActive(bool active);
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    // Rebuilds the mesh for the new size: blit and reuse walk it by size.
    void setGridSize(const Size& gridSize);
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    void setTextureFlipped(bool flipped);
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    Texture2D* getTexture() const { return _texture; }
    Grabber* getGrabber() const { return _grabber; }

    void beforeDraw();
    void afterDraw(Node* target);
    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}
    void set2DProjection();

protected:
    GridBase() = default;

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr;
    Vec2 _step;
    Grabber* _grabber = nullptr;
    bool _isTextureFlipped = false;
    // Retained: a script can replace or drop the cache's program.
    RefPtr<GLProgram> _shaderProgram;
    DirectorProjection _directorProjection = DirectorProjection::_3D;
    Rect _gridRect;
};

// The mesh is drawn with 16-bit indices, so (columns + 1) x (rows + 1) may
// not exceed 65,536 points; a larger grid logs and builds no mesh.
class Grid3D : public GridBase {
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    Grid3D() = default;
    ~Grid3D() override;

    // Positions must lie inside the grid (0..columns, 0..rows).
    Vec3 getOriginalVertex(const Vec2& pos) const;
    Vec3 originalVertex(const Vec2& pos) const { return getOriginalVertex(pos); }
    Vec3 baseVertexAt(const Vec2& pos) const { return getOriginalVertex(pos); }
    Vec3 getVertex(const Vec2& pos) const;
    void setVertex(const Vec2& pos, const Vec3& vertex);
    void setVertexAt(const Vec2& pos, const Vec3& vertex) { setVertex(pos, vertex); }

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    void setNeedDepthTestForBlit(bool neededDepthTest) { _needDepthTestForBlit = neededDepthTest; }
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }

    const GLfloat* getTexCoordinates() const { return _texCoordinates; }
    const GLfloat* getVertices() const { return _vertices; }
    const GLushort* getIndices() const { return _indices; }

protected:
    GLfloat* _texCoordinates = nullptr;
    GLfloat* _vertices = nullptr;
    GLfloat* _originalVertices = nullptr;
    GLushort* _indices = nullptr;
    bool _needDepthTestForBlit = false;
    // The depth test and writes the blit found, when it needs the test.
    glstate::Saved _savedDepth;
};

// The four corners of a tile: bottom-left, bottom-right, top-left, top-right.
struct Quad3 {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

// Four corners per tile with 16-bit indices: at most 16,384 tiles; a larger
// grid logs and builds no mesh.
class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    TiledGrid3D() = default;
    ~TiledGrid3D() override;

    // Positions must lie inside the grid (0..columns - 1, 0..rows - 1).
    Quad3 getOriginalTile(const Vec2& pos) const;
    Quad3 baseTileAt(const Vec2& pos) const { return getOriginalTile(pos); }
    Quad3 getTile(const Vec2& pos) const;
    void setTile(const Vec2& pos, const Quad3& coords);
    void setTileAt(const Vec2& pos, const Quad3& coords) { setTile(pos, coords); }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const GLfloat* getTexCoordinates() const { return _texCoordinates; }
    const GLfloat* getVertices() const { return _vertices; }
    const GLushort* getIndices() const { return _indices; }

protected:
    GLfloat* _texCoordinates = nullptr;
    GLfloat* _vertices = nullptr;
    GLfloat* _originalVertices = nullptr;
    GLushort* _indices = nullptr;
};

}  // namespace cairn
