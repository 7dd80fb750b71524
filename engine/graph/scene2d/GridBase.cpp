/*
 * Captures what is drawn between beforeDraw and afterDraw in a texture, then draws that texture on
 * a mesh whose points can be moved to distort the picture. Initialisation sets up the texture, the
 * framebuffer wrapper and the cell size, and then has the mesh built from them. Grid3D shares
 * points between neighbouring cells, so its surface stays connected, while TiledGrid3D gives each
 * tile its own four corners, so tiles can part. Both keep a working vertex array, which the
 * setters change and blit draws, and a second copy of the starting positions, which reuse
 * overwrites with the current ones.
 */
#include "scene2d/GridBase.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/ccUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"

namespace cairn {

// ---- Grabber

Grabber::Grabber() { glGenFramebuffers(1, &_FBO); }

// Deletion goes through glstate, like the binds in this class, rather than straight to GL.
Grabber::~Grabber() { glstate::deleteFramebuffer(_FBO); }

// Makes the texture the colour target of this framebuffer. The caller's framebuffer binding is put
// back afterwards, so this can run while something else is being rendered. A null texture attaches
// name 0, which detaches the previous one.
void Grabber::attachTexture(Texture2D* texture) {
    const glstate::Saved saved = glstate::save(glstate::kFramebuffer);
    glstate::bindFramebuffer(_FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
    glstate::restore(saved);
}

// Redirects drawing into the attached texture until endCapture. The parameter is not used, because
// attachTexture has already chosen the target. There is one _saved slot, so captures on the same
// grabber must be paired and cannot nest.
void Grabber::beginCapture(Texture2D*) {
    _saved = glstate::save(glstate::kFramebuffer | glstate::kClearColor);
    glstate::bindFramebuffer(_FBO);
    // Clearing to zero alpha leaves the parts of the picture that nothing draws on transparent.
    // The clear colour was saved above, so the caller's own comes back in endCapture.
    glstate::setClearColor(0, 0, 0, 0);
    glstate::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::endCapture(Texture2D*) { glstate::restore(_saved); }

// ---- GridBase

namespace gridbase {
// The new grid through initWithSize(args...), autoreleased; null when init refuses.
template <typename T, typename... Args>
T* initGrid(T* grid, const Args&... args) {
    if (grid && grid->initWithSize(args...)) {
        grid->autorelease();
        return grid;
    }
    // A refused init may already have taken a texture or a grabber. Releasing the only reference
    // runs the destructor, which gives them back.
    if (grid) grid->release();
    return nullptr;
}
// The capture texture: a power-of-two texture of which only the window's
// pixels hold the picture. A plain upload makes the content size the pixel
// size, so the mesh would cover (and sample) the empty rest of the texture;
// the grid alone knows its content and records it.
class CaptureTexture : public Texture2D {
public:
    bool initForWindow(const void* data, ssize_t dataLen, int pixelsWide, int pixelsHigh, const Size& window) {
        // The content size is written only after a successful upload, since the upload sets it to
        // the pixel size. For a window of 1000 x 600 in a 1024 x 1024 texture it goes from 1024 x
        // 1024 to 1000 x 600.
        if (!initWithData(data, dataLen, PixelFormat::RGBA8888, pixelsWide, pixelsHigh, window)) return false;
        _contentSize = window;
        return true;
    }
};
}  // namespace gridbase

GridBase* GridBase::create(const Size& gridSize) { return gridbase::initGrid(new (std::nothrow) GridBase(), gridSize); }

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return gridbase::initGrid(new (std::nothrow) GridBase(), gridSize, texture, flipped);
}

// The texture and grabber are null when init failed early, which the macros accept. The mesh
// arrays belong to the derived classes and are freed there.
GridBase::~GridBase() {
    CC_SAFE_RELEASE(_texture);
    CC_SAFE_RELEASE(_grabber);
}

bool GridBase::initWithSize(const Size& gridSize) { return initWithSize(gridSize, Rect::ZERO); }

// Creates a capture texture big enough for the window and passes it on to the full overload. Each
// failure path frees what was made so far and returns false, so the create functions answer null.
bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) {
    const Size s = SceneHost::get()->getWinSizeInPixels();
    // Scripts can set any window size; one beyond every texture's reach has
    // no capture texture, and its pixel counts would not fit the arithmetic.
    constexpr float kLargestCapture = 16384.0f;
    // The comparisons are written as a negated "in range" so that a NaN size is refused too. At
    // the upper limit the buffer is 16384 * 16384 * 4 bytes, or 2^30, which still fits a 32-bit
    // size_t.
    if (!(s.width >= 0.0f && s.width <= kLargestCapture && s.height >= 0.0f && s.height <= kLargestCapture)) {
        cairn::log("Grid: no capture texture for a window of %g x %g pixels", static_cast<double>(s.width),
                   static_cast<double>(s.height));
        return false;
    }
    const int w = ccNextPOT(static_cast<int>(saturatingCast<unsigned>(s.width)));
    const int h = ccNextPOT(static_cast<int>(saturatingCast<unsigned>(s.height)));
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // Zeroed memory makes the texture start out fully transparent.
    void* data = std::calloc(bytes, 1);
    if (!data) {
        cairn::log("Grid: not enough memory for a %dx%d capture texture", w, h);
        return false;
    }
    auto* texture = new (std::nothrow) gridbase::CaptureTexture();
    if (!texture) {
        std::free(data);
        return false;
    }
    const bool uploaded = texture->initForWindow(data, static_cast<ssize_t>(bytes), w, h, s);
    // The pixels are needed only for the upload, so they are freed here once for both outcomes.
    std::free(data);
    if (!uploaded) {
        cairn::log("Grid: cannot create the %dx%d capture texture", w, h);
        texture->release();
        return false;
    }
    const bool ok = initWithSize(gridSize, texture, false, rect);
    // The grid took its own reference in the call above. This drops the one from creation, leaving
    // the grid as the owner whether or not that call succeeded.
    texture->release();
    return ok;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

// The overload that the others end in. It can run again on a grid already set up: the old texture
// and grabber are replaced and the mesh is rebuilt. The result depends on the grabber alone, so a
// grid whose mesh could not be built still counts as initialised and its blit draws nothing.
bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    // Retain comes before release so that passing the texture the grid already holds cannot
    // destroy it in between.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    _isTextureFlipped = flipped;
    // A zero rectangle stands for the whole picture. It takes the content size, not the pixel
    // size, so the mesh leaves out the padding of a power-of-two texture.
    if (rect.equals(Rect::ZERO)) {
        const Size size = _texture ? _texture->getContentSize() : Size::ZERO;
        _gridRect = Rect(0, 0, size.width, size.height);
    } else {
        _gridRect = rect;
    }
    // Size of one cell: a 1000 x 600 rectangle with a 10 x 6 grid gives steps of 100 x 100.
    // calculateVertexPoints reads the step, the rectangle, the texture and the flip flag, so all
    // of them must be set before it is called below.
    _step.x = _gridRect.size.width / _gridSize.width;
    _step.y = _gridRect.size.height / _gridSize.height;
    CC_SAFE_RELEASE(_grabber);
    _grabber = new (std::nothrow) Grabber();
    if (_grabber) _grabber->attachTexture(_texture);
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    calculateVertexPoints();
    return _grabber != nullptr;
}

void GridBase::setGridSize(const Size& gridSize) {
    // An unchanged size keeps the mesh together with any points moved so far. A new size rebuilds
    // it, and those moves are lost.
    if (_gridSize.equals(gridSize)) return;
    _gridSize = gridSize;
    calculateVertexPoints();
}

void GridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        SceneHost* host = SceneHost::get();
        // set2DProjection writes to the matrix stacks directly and leaves the host's projection
        // setting as it was. Setting the same value again makes the host apply it when the grid is
        // switched off.
        host->setProjection(host->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped) {
    if (_isTextureFlipped == flipped) return;
    _isTextureFlipped = flipped;
    // The flip is baked into the texture coordinates, so the mesh has to be rebuilt. This also
    // resets moved vertices to their regular places.
    calculateVertexPoints();
}

// Sets up a projection in which one unit is one window pixel, with the origin at the lower left
// and z from -1 to 1. The matrices are changed behind the state cache, so the cached projection
// has to be marked dirty at the end.
void GridBase::set2DProjection() {
    SceneHost* host = SceneHost::get();
    const Size size = host->getWinSizeInPixels();
    SceneHost::matrices().projection().load(Mat4::IDENTITY);
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthoMatrix);
    SceneHost::matrices().projection().multiply(orthoMatrix);
    SceneHost::modelViewStack().load(Mat4::IDENTITY);
    glstate::setProjectionMatrixDirty();
}

// Starts the capture; each call needs a matching afterDraw, which restores the projection
// remembered here and ends the capture.
void GridBase::beforeDraw() {
    SceneHost* host = SceneHost::get();
    _directorProjection = host->getProjection();
    set2DProjection();
    // A script may have set any content scale factor since the grid was made.
    const Size size = host->getWinSizeInPixels();
    // The viewport is the window's size, not the texture's, so the picture fills only the lower
    // left part of a larger texture. The texture coordinates of the mesh count on this.
    glstate::setViewport(0, 0, saturatingInt(size.width), saturatingInt(size.height));
    if (_grabber) _grabber->beginCapture(_texture);
}

void GridBase::afterDraw(Node*) {
    // The capture ends first, so that the mesh goes to the framebuffer that was bound before.
    // Otherwise the texture would be drawn to and sampled at the same time.
    if (_grabber) _grabber->endCapture(_texture);
    SceneHost* host = SceneHost::get();
    host->setProjection(_directorProjection);
    host->setViewport();
    const auto& vp = Camera::getDefaultViewport();
    // The camera's default viewport is applied after the host's own and so has the last word for
    // the blit.
    glstate::setViewport(saturatingCast<GLint>(vp._left), saturatingCast<GLint>(vp._bottom),
                         saturatingCast<GLsizei>(vp._width), saturatingCast<GLsizei>(vp._height));
    // Bound just before the blit, because the blit functions choose a shader and vertex data but
    // no texture.
    if (_texture) glstate::bindTexture2D(_texture->getName());
    beforeBlit();
    blit();
    afterBlit();
}

// ---- Grid3D

Grid3D* Grid3D::create(const Size& gridSize) { return gridbase::initGrid(new (std::nothrow) Grid3D(), gridSize); }
Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) {
    return gridbase::initGrid(new (std::nothrow) Grid3D(), gridSize, rect);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return gridbase::initGrid(new (std::nothrow) Grid3D(), gridSize, texture, flipped);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return gridbase::initGrid(new (std::nothrow) Grid3D(), gridSize, texture, flipped, rect);
}

// The arrays come from malloc and go back through free, which accepts the null pointers of a grid
// without a mesh.
Grid3D::~Grid3D() {
    std::free(_texCoordinates);
    std::free(_vertices);
    std::free(_indices);
    std::free(_originalVertices);
}

// Turns on depth testing and writing when asked, so that parts of the mesh folded over each other
// hide one another by depth and not by drawing order. The old state waits in _savedDepth for
// afterBlit, so the flag must not change between the two calls.
void Grid3D::beforeBlit() {
    if (!_needDepthTestForBlit) return;
    _savedDepth = glstate::save(glstate::kDepthTest | glstate::kDepthWrite);
    glstate::setDepthTest(true);
    glstate::setDepthWrite(true);
}

void Grid3D::afterBlit() {
    if (!_needDepthTestForBlit) return;
    glstate::restore(_savedDepth);
}

void Grid3D::blit() {
    // The arrays are null when there is no texture, the grid size was refused or memory ran out.
    // Nothing is drawn then.
    if (!_vertices || !_shaderProgram) return;
    const int n = saturatingCast<int>(_gridSize.width * _gridSize.height);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // With no buffer bound, GL reads the pointers below as addresses in client memory. With one
    // bound, it would take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    // Two triangles per cell: a 10 x 6 grid has 60 cells and draws 360 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
}

// Builds a flat, regular mesh of (columns + 1) * (rows + 1) shared points, stored column by
// column: point (x, y) is number x * (rows + 1) + y, the formula the vertex accessors use too. The
// old arrays are freed and nulled first, so an early return leaves a grid without a mesh and not
// one with dangling pointers.
void Grid3D::calculateVertexPoints() {
    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_texCoordinates);
    std::free(_indices);
    _vertices = _originalVertices = _texCoordinates = nullptr;
    _indices = nullptr;
    if (!_texture) return;

    // Texture coordinates are fractions of the full texture, padding included, while imageH is the
    // height of the picture alone.
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const float columns = _gridSize.width, rows = _gridSize.height;
    const float pointsF = (columns + 1) * (rows + 1);
    // The mesh is drawn with 16-bit indices.
    if (!(columns >= 1 && rows >= 1) || pointsF > 65536.0f) {
        cairn::log("Grid3D: a %gx%g grid does not fit 16-bit indices", static_cast<double>(columns),
                   static_cast<double>(rows));
        return;
    }
    const unsigned numOfPoints = saturatingCast<unsigned>(pointsF);
    const size_t cells = saturatingCast<size_t>(columns * rows);
    _vertices = static_cast<GLfloat*>(std::malloc(numOfPoints * sizeof(Vec3)));
    _originalVertices = static_cast<GLfloat*>(std::malloc(numOfPoints * sizeof(Vec3)));
    _texCoordinates = static_cast<GLfloat*>(std::malloc(numOfPoints * sizeof(Vec2)));
    _indices = static_cast<GLushort*>(std::malloc(cells * 6 * sizeof(GLushort)));
    if (!_vertices || !_originalVertices || !_texCoordinates || !_indices) {
        cairn::log("Grid3D: not enough memory for %u grid points", numOfPoints);
        std::free(_vertices);
        std::free(_originalVertices);
        std::free(_texCoordinates);
        std::free(_indices);
        _vertices = _originalVertices = _texCoordinates = nullptr;
        _indices = nullptr;
        return;
    }
    const int R = saturatingCast<int>(rows), C = saturatingCast<int>(columns);
    for (int x = 0; x < C; ++x) {
        for (int y = 0; y < R; ++y) {
            // Cells lie row by row in the index array, unlike the points, which lie column by
            // column.
            const int idx = y * C + x;
            const GLfloat x1 = x * _step.x + _gridRect.origin.x;
            const GLfloat x2 = x1 + _step.x;
            const GLfloat y1 = y * _step.y + _gridRect.origin.y;
            const GLfloat y2 = y1 + _step.y;
            // Corners anticlockwise from the lower left. With 3 columns and 2 rows, cell (1, 0)
            // has a = 3, b = 6, c = 7 and d = 4, which gives the triangles 3, 6, 4 and 6, 7, 4.
            const GLushort a = static_cast<GLushort>(x * (R + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (R + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (R + 1) + (y + 1));
            const GLushort d = static_cast<GLushort>(x * (R + 1) + (y + 1));
            const GLushort tempidx[6] = {a, b, d, b, c, d};
            std::memcpy(&_indices[6 * idx], tempidx, sizeof(tempidx));
            const int l1[4] = {a * 3, b * 3, c * 3, d * 3};
            const Vec3 e(x1, y1, 0), f(x2, y1, 0), g(x2, y2, 0), h(x1, y2, 0);
            const Vec3 l2[4] = {e, f, g, h};
            const int tex1[4] = {a * 2, b * 2, c * 2, d * 2};
            const Vec2 tex2[4] = {Vec2(x1, y1), Vec2(x2, y1), Vec2(x2, y2), Vec2(x1, y2)};
            // Inner points are written again by each cell that shares them, with the same grid
            // position each time.
            for (int i = 0; i < 4; ++i) {
                _vertices[l1[i]] = l2[i].x;
                _vertices[l1[i] + 1] = l2[i].y;
                _vertices[l1[i] + 2] = l2[i].z;
                _texCoordinates[tex1[i]] = tex2[i].x / width;
                // Flipping mirrors within the picture, not within the texture. With a picture 600
                // high in a texture 1024 high, y = 0 maps to 600 / 1024 = 0.586 and y = 600 to 0;
                // unflipped, it is the other way round.
                _texCoordinates[tex1[i] + 1] = _isTextureFlipped ? (imageH - tex2[i].y) / height : tex2[i].y / height;
            }
        }
    }
    std::memcpy(_originalVertices, _vertices, numOfPoints * sizeof(Vec3));
}

// The position counts grid points, not pixels, and runs from 0 to the number of columns and rows
// inclusive. With 2 rows, (1, 2) is point 1 * 3 + 2 = 5, whose floats start at 15. The mesh must
// have been built.
Vec3 Grid3D::getVertex(const Vec2& pos) const {
    const int index = saturatingCast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    return Vec3(_vertices[index], _vertices[index + 1], _vertices[index + 2]);
}

Vec3 Grid3D::getOriginalVertex(const Vec2& pos) const {
    const int index = saturatingCast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    return Vec3(_originalVertices[index], _originalVertices[index + 1], _originalVertices[index + 2]);
}

// Changes the working array only. getOriginalVertex keeps answering the old position until reuse
// or a rebuild.
void Grid3D::setVertex(const Vec2& pos, const Vec3& vertex) {
    const int index = saturatingCast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    _vertices[index] = vertex.x;
    _vertices[index + 1] = vertex.y;
    _vertices[index + 2] = vertex.z;
}

// Makes the current, distorted shape the new starting shape, so that later changes build on it.
// Each call uses up one count of _reuseGrid, even without a mesh; at zero the call does nothing.
void Grid3D::reuse() {
    if (_reuseGrid > 0) {
        if (_vertices)
            std::memcpy(_originalVertices, _vertices,
                        saturatingCast<size_t>((_gridSize.width + 1) * (_gridSize.height + 1)) * sizeof(Vec3));
        --_reuseGrid;
    }
}

// ---- TiledGrid3D

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) {
    return gridbase::initGrid(new (std::nothrow) TiledGrid3D(), gridSize);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect) {
    return gridbase::initGrid(new (std::nothrow) TiledGrid3D(), gridSize, rect);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return gridbase::initGrid(new (std::nothrow) TiledGrid3D(), gridSize, texture, flipped);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    return gridbase::initGrid(new (std::nothrow) TiledGrid3D(), gridSize, texture, flipped, rect);
}

TiledGrid3D::~TiledGrid3D() {
    std::free(_texCoordinates);
    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_indices);
}

void TiledGrid3D::blit() {
    if (!_vertices || !_shaderProgram) return;
    const int n = saturatingCast<int>(_gridSize.width * _gridSize.height);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_TEX_COORD);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
    Renderer* renderer = SceneHost::get()->getRenderer();
    // The draw call above goes straight to GL, so its batch and vertices are added to the
    // renderer's counts by hand.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<size_t>(n * 6));
}

// Builds four vertices of its own for each tile, even where neighbours touch, so that setTile can
// move one tile without pulling on the next. As in Grid3D, the old arrays go first and a failure
// leaves no mesh.
void TiledGrid3D::calculateVertexPoints() {
    std::free(_vertices);
    std::free(_originalVertices);
    std::free(_texCoordinates);
    std::free(_indices);
    _vertices = _originalVertices = _texCoordinates = nullptr;
    _indices = nullptr;
    if (!_texture) return;

    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const float tilesF = _gridSize.width * _gridSize.height;
    // Four vertices per tile make 16384 * 4 = 65536, the most that 16-bit indices can address.
    if (!(_gridSize.width >= 1 && _gridSize.height >= 1) || tilesF > 16384.0f) {
        cairn::log("TiledGrid3D: a %gx%g grid does not fit 16-bit indices", static_cast<double>(_gridSize.width),
                   static_cast<double>(_gridSize.height));
        return;
    }
    const int numQuads = saturatingCast<int>(tilesF);
    _vertices = static_cast<GLfloat*>(std::malloc(static_cast<size_t>(numQuads) * 4 * sizeof(Vec3)));
    _originalVertices = static_cast<GLfloat*>(std::malloc(static_cast<size_t>(numQuads) * 4 * sizeof(Vec3)));
    _texCoordinates = static_cast<GLfloat*>(std::malloc(static_cast<size_t>(numQuads) * 4 * sizeof(Vec2)));
    _indices = static_cast<GLushort*>(std::malloc(static_cast<size_t>(numQuads) * 6 * sizeof(GLushort)));
    if (!_vertices || !_originalVertices || !_texCoordinates || !_indices) {
        cairn::log("TiledGrid3D: not enough memory for %d tiles", numQuads);
        std::free(_vertices);
        std::free(_originalVertices);
        std::free(_texCoordinates);
        std::free(_indices);
        _vertices = _originalVertices = _texCoordinates = nullptr;
        _indices = nullptr;
        return;
    }
    GLfloat* vertArray = _vertices;
    GLfloat* texArray = _texCoordinates;
    const int C = saturatingCast<int>(_gridSize.width), R = saturatingCast<int>(_gridSize.height);
    for (int x = 0; x < C; ++x) {
        for (int y = 0; y < R; ++y) {
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            // Corner order is lower left, lower right, upper left, upper right. readTile, setTile
            // and the indices below all depend on it.
            const GLfloat corners[12] = {x1, y1, 0, x2, y1, 0, x1, y2, 0, x2, y2, 0};
            std::memcpy(vertArray, corners, sizeof(corners));
            vertArray += 12;
            const float lowerV = _isTextureFlipped ? (imageH - y1) / height : y1 / height;
            const float upperV = _isTextureFlipped ? (imageH - y2) / height : y2 / height;
            const GLfloat tex[8] = {x1 / width, lowerV, x2 / width, lowerV, x1 / width, upperV, x2 / width, upperV};
            std::memcpy(texArray, tex, sizeof(tex));
            texArray += 8;
        }
    }
    for (int t = 0; t < numQuads; ++t) {
        // Vertices were written in tile order, so tile t starts at vertex t * 4. Tile 2 gives 8,
        // 9, 10 and 9, 10, 11, two triangles sharing the diagonal from lower right to upper left.
        const GLushort base = static_cast<GLushort>(t * 4);
        const GLushort quad[6] = {base,
                                  static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 3)};
        std::memcpy(&_indices[t * 6], quad, sizeof(quad));
    }
    std::memcpy(_originalVertices, _vertices, static_cast<size_t>(numQuads) * 12 * sizeof(GLfloat));
}

namespace gridbase {
// Reads the twelve floats of one tile, starting at float idx, in the order in which they were laid
// down.
Quad3 readTile(const GLfloat* array, int idx) {
    const GLfloat* f = array + idx;
    Quad3 q;
    q.bl = Vec3(f[0], f[1], f[2]);
    q.br = Vec3(f[3], f[4], f[5]);
    q.tl = Vec3(f[6], f[7], f[8]);
    q.tr = Vec3(f[9], f[10], f[11]);
    return q;
}
}  // namespace gridbase

Quad3 TiledGrid3D::getTile(const Vec2& pos) const {
    // Tiles are stored column by column with 4 corners of 3 floats each. With 6 rows, tile (2, 1)
    // is number 6 * 2 + 1 = 13 and starts at float 156.
    const int idx = saturatingCast<int>((_gridSize.height * pos.x + pos.y) * 4 * 3);
    return gridbase::readTile(_vertices, idx);
}

Quad3 TiledGrid3D::getOriginalTile(const Vec2& pos) const {
    const int idx = saturatingCast<int>((_gridSize.height * pos.x + pos.y) * 4 * 3);
    return gridbase::readTile(_originalVertices, idx);
}

// Moves the four corners of one tile in the working array. The original tile and the texture
// coordinates stay, so the tile carries its piece of the picture along.
void TiledGrid3D::setTile(const Vec2& pos, const Quad3& coords) {
    const int idx = saturatingCast<int>((_gridSize.height * pos.x + pos.y) * 4 * 3);
    const GLfloat f[12] = {coords.bl.x, coords.bl.y, coords.bl.z, coords.br.x, coords.br.y, coords.br.z,
                           coords.tl.x, coords.tl.y, coords.tl.z, coords.tr.x, coords.tr.y, coords.tr.z};
    std::memcpy(_vertices + idx, f, sizeof(f));
}

void TiledGrid3D::reuse() {
    if (_reuseGrid > 0) {
        if (_vertices)
            std::memcpy(_originalVertices, _vertices, saturatingCast<size_t>(_gridSize.width * _gridSize.height) * 48);
        --_reuseGrid;
    }
}

}  // namespace cairn
