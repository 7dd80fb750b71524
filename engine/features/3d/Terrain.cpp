/*
 * Turns a height map image into a grid of vertices, cuts it into square-counted chunks and draws
 * them through a quad tree with four levels of detail. Initialisation checks the image and chunk
 * size before it builds vertices, normals, chunks and tree, in that order. onEnter looks up the
 * shader locations; draw queues a command whose callback, onDraw, sets the uniforms and textures,
 * picks levels and culls when the view changed, and then draws the tree. Height queries read the
 * same vertex grid. Index buffers are cached here by level of detail, to be shared between chunks.
 */
#include "3d/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "base/Vec4.h"
#include "director/Director.h"
#include "image/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "base/MathBase.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(Terrain, "draws 3D terrain, off the plane");

namespace {

// n & (n - 1) clears the lowest set bit, so it is 0 just when one bit is set: 8 & 7 is 0, 12 & 11
// is 8.
bool terrainIsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Bytes from one pixel's sample to the next: the pixel size of the format,
// so that every format reads its first channel.
int terrainPixelStride(const Image* image) {
    // 32 bits per pixel give a stride of 4 and 8 bits give 1. Formats below 8 bits also give 1, so
    // the stride is at least one byte.
    const int bits = image->getBitPerPixel();
    return bits >= 8 ? bits / 8 : 1;
}

// A chunk side the index generators and the quad tree can use: a positive
// whole multiple of 8 that divides the grid's span.
bool terrainChunkSideFits(float side, int span, int* count) {
    // The finite and range tests come before the cast, so NaN, infinity and huge sides never reach
    // integer arithmetic. Fractional sides are refused, not rounded.
    if (!std::isfinite(side) || side < 8.0f || side > 65536.0f || side != std::floor(side)) return false;
    const int n = saturatingCast<int>(side);
    // On a span of 256 a side of 32 passes and gives 8 chunks, while 24 is a multiple of 8 but
    // leaves a remainder of 16 and fails. count is written on success alone.
    if (n % 8 != 0 || span % n != 0) return false;
    *count = span / n;
    return true;
}

}  // namespace

Terrain* Terrain::create(TerrainData& parameter, CrackFixMode fixType) {
    auto* terrain = new Terrain();
    if (terrain->initWithTerrainData(parameter, fixType)) {
        terrain->autorelease();
        return terrain;
    }
    delete terrain;
    return nullptr;
}

Terrain::Terrain() {
    _customCommand.set3D(true);
    _customCommand.setTransparent(false);
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) _stateBlock->retain();
}

Terrain::~Terrain() {
    if (_stateBlock) _stateBlock->release();
    if (_alphaMap) _alphaMap->release();
    if (_lightMap) _lightMap->release();
    if (_heightMapImage) _heightMapImage->release();
    for (Texture2D*& t : _detailMapTextures) {
        if (t) t->release();
        t = nullptr;
    }
    deleteChunksAndTree();
    // The cache entries own the index buffers. Deleting them needs the GL context, so the terrain
    // has to be destroyed where GL calls are allowed.
    for (const StitchedIndexEntry& e : _stitchedIndexCache) glDeleteBuffers(1, &e._chunkIndex._indexBuffer);
    for (const SkirtIndexEntry& e : _skirtIndexCache) glDeleteBuffers(1, &e._chunkIndex._indexBuffer);
}

bool Terrain::initWithTerrainData(TerrainData& parameter, CrackFixMode fixType) {
    // These fields are set before initHeightMap, which reads the map scale and height, the chunk
    // size and the crack mode to validate and build the grid.
    _skirtRatio = parameter._skirtHeightRatio;
    _terrainData = parameter;
    _crackFixMode = fixType;
    _isCameraViewChanged = true;
    _chunkSize = parameter._chunkSize;
    const bool heightMapOk = initHeightMap(parameter._heightMapSrc);
    // Runs even after a refused height map, so one attempt logs the problems of both; either
    // failure makes the result false.
    const bool texturesOk = initTextures();
    initProperties();
    return heightMapOk && texturesOk;
}

bool Terrain::initHeightMap(const std::string& heightMap) {
    auto* image = new Image();
    // The load result is not tested here: initHeightMapImage checks size, format and byte count
    // before it reads a pixel.
    image->initWithImageFile(heightMap);
    if (_heightMapImage) _heightMapImage->release();
    // The reference from new passes to the member. As image now equals _heightMapImage, the call
    // below does not retain it a second time.
    _heightMapImage = image;
    if (!initHeightMapImage(image)) {
        log("Terrain: height map \"%s\" refused", heightMap.c_str());
        return false;
    }
    return true;
}

bool Terrain::initHeightMapImage(Image* image) {
    if (image != _heightMapImage) {
        // Retained before the old image is released, since the terrain will read this image's
        // pixels for as long as it holds it.
        image->retain();
        if (_heightMapImage) _heightMapImage->release();
        _heightMapImage = image;
    }
    // The old grid goes before the checks. A refused image therefore leaves an empty terrain, with
    // no chunks, no vertices and heights of 0, and not a mix of old and new.
    deleteChunksAndTree();
    _vertices.clear();
    _data = nullptr;
    _imageWidth = 0;
    _imageHeight = 0;

    const int w = image->getWidth();
    const int h = image->getHeight();
    // Odd sizes (2^n + 1) end on a closing row and column; 2^n sizes have
    // none, and their last chunks repeat the last pixel row and column.
    int spanX = 0;
    int spanY = 0;
    // Both sides must be of the same kind. 257 x 257 and 256 x 256 each give a span of 256 x 256,
    // but 257 x 256 matches neither branch and is refused.
    if (w >= 2 && h >= 2 && terrainIsPowerOfTwo(w - 1) && terrainIsPowerOfTwo(h - 1)) {
        spanX = w - 1;
        spanY = h - 1;
    } else if (terrainIsPowerOfTwo(w) && terrainIsPowerOfTwo(h)) {
        spanX = w;
        spanY = h;
    } else {
        log("Terrain: a height map must be 2^n or 2^n + 1 pixels on a side, not %d x %d", w, h);
        return false;
    }
    // Compressed formats, known to this device or not, have no per-pixel
    // first byte.
    const bool compressed =
        image->isCompressed() || static_cast<int>(image->getRenderFormat()) >= static_cast<int>(PixelFormat::PVRTC4);
    if (compressed || !image->getData()) {
        log("Terrain: the height map has no readable pixels");
        return false;
    }
    const int stride = terrainPixelStride(image);
    // Multiplied in 64 bits, so a large image cannot overflow the product and slip past the length
    // check.
    if (image->getDataLen() < static_cast<int64_t>(w) * h * stride) {
        log("Terrain: the height map holds fewer bytes than its %d x %d pixels", w, h);
        return false;
    }
    int columns = 0;
    int rows = 0;
    if (!terrainChunkSideFits(_chunkSize.width, spanX, &columns) ||
        !terrainChunkSideFits(_chunkSize.height, spanY, &rows)) {
        log("Terrain: chunk size %g x %g must be positive multiples of 8 that divide %d x %d", _chunkSize.width,
            _chunkSize.height, spanX, spanY);
        return false;
    }
    // The quad tree halves both sides together down to one chunk a leaf.
    if (rows != columns || rows > 256) {
        log("Terrain: %d x %d chunks; the chunk rows and columns must be equal and at most 256", columns, rows);
        return false;
    }
    // A chunk of side n has n + 1 vertices along it. At 32 x 32 that is 33 * 33 = 1089, and skirts
    // add 2 * (33 + 33) = 132, for 1221.
    const int64_t gx = saturatingCast<int64_t>(_chunkSize.width) + 1;
    const int64_t gy = saturatingCast<int64_t>(_chunkSize.height) + 1;
    const int64_t chunkVertices = gx * gy + (_crackFixMode == SKIRT ? 2 * (gx + gy) : 0);
    // The highest 16-bit index is 65535, so 65536 vertices still fit. A 256 x 256 chunk needs 257
    // * 257 = 66049 and is refused.
    if (chunkVertices > 65536) {
        log("Terrain: chunks of %lld vertices exceed 16-bit indices", static_cast<long long>(chunkVertices));
        return false;
    }

    // Borrowed from the image, not copied: it stays valid just while _heightMapImage keeps that
    // image. The fields sampleHeight depends on are set together here, before the loop that calls
    // it.
    _data = image->getData();
    _pixelStride = stride;
    _imageWidth = w;
    _imageHeight = h;
    _chunkRows = rows;
    _chunkColumns = columns;

    _maxHeight = -99999.0f;
    _minHeight = 99999.0f;
    const float s = _terrainData._mapScale;
    _vertices.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            TerrainVertex& v = _vertices[static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j)];
            const float height = sampleHeight(j, i);
            // w / 2 is integer division. A 257-wide map has column 128 at x = 0 and runs from -128
            // to 128 times the scale; a 256-wide map runs from -128 to 127.
            v._position = Vec3(static_cast<float>(j) * s - s * static_cast<float>(w / 2), height,
                               static_cast<float>(i) * s - s * static_cast<float>(h / 2));
            // Divided by the full size, not size - 1, so the last column of a 256-wide map gets
            // 255 / 256 and not 1.
            v._texCoord =
                Vec2(static_cast<float>(static_cast<double>(j) / w), static_cast<float>(static_cast<double>(i) / h));
            // calculateNormal adds to this value, so it has to start at zero.
            v._normal = Vec3(0.0f, 0.0f, 0.0f);
            _maxHeight = std::max(_maxHeight, height);
            _minHeight = std::min(_minHeight, height);
        }
    }
    // Waits for the whole grid, as a face takes positions from the next row and column.
    calculateNormal();

    _chunkGrid.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* chunk = new Chunk(this, _chunkSize);
            _chunkGrid[static_cast<size_t>(r * columns + c)] = chunk;
            chunk->generate(w, h, r, c);
        }
    }
    // A second pass, because the neighbours at + 1 do not exist yet while the first one runs. On
    // the border getChunk returns null, which marks a side without neighbour.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Chunk* chunk = getChunk(r, c);
            chunk->_neighbourMinusX = getChunk(r, c - 1);
            chunk->_neighbourPlusX = getChunk(r, c + 1);
            chunk->_neighbourMinusZ = getChunk(r - 1, c);
            chunk->_neighbourPlusZ = getChunk(r + 1, c);
        }
    }
    // Over the span the chunks tile: over a 2^n + 1 map's full width a
    // single chunk would be split into four leaves that all draw it.
    _quadRoot = new QuadTree(0, 0, spanX, spanY, this);
    // New chunks have neither levels nor culling yet: the next draw chooses
    // them whether or not the view moved.
    _isCameraViewChanged = true;
    // Resets the distances for the new chunk size: a width of 32 gives 32, 64 and 96. Distances
    // set earlier are lost, so callers have to set their own again after a height map change.
    setLODDistance(_chunkSize.width, 2 * _chunkSize.width, 3 * _chunkSize.width);
    return true;
}

float Terrain::sampleHeight(int pixelX, int pixelY) const {
    if (!_data || _imageWidth <= 0 || _imageHeight <= 0) return 0.0f;
    // Coordinates outside the image take the nearest edge pixel. This gives 2^n maps a closing row
    // and column and lets getNormal ask for + 1 at the border.
    const int x = std::clamp(pixelX, 0, _imageWidth - 1);
    const int y = std::clamp(pixelY, 0, _imageHeight - 1);
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(_imageWidth) + static_cast<size_t>(x)) *
                      static_cast<size_t>(_pixelStride);
    const double mapHeight = _terrainData._mapHeight;
    // Centres the heights on 0: with a map height of 100, byte 0 gives -50, 255 gives 50 and 128
    // gives about 0.2.
    return static_cast<float>(_data[at] / 255.0 * mapHeight - 0.5 * mapHeight);
}

void Terrain::calculateNormal() {
    const int w = _imageWidth;
    const auto addFace = [this](size_t a, size_t b, size_t c) {
        Vec3 n;
        // The corner order makes normals point up. For a flat first triangle the edges are (0, 0,
        // s) and (s, 0, 0), whose cross product is (0, s * s, 0).
        Vec3::cross(_vertices[b]._position - _vertices[a]._position, _vertices[c]._position - _vertices[a]._position,
                    &n);
        // Normalised before it is added, so a steep, larger face counts no more than a flat one in
        // the vertex average.
        n.normalize();
        _vertices[a]._normal += n;
        _vertices[b]._normal += n;
        _vertices[c]._normal += n;
    };
    // Stops one short of the last row and column: each cell starts at its upper left vertex and
    // reaches one further both ways, and is split into two triangles.
    for (int i = 0; i + 1 < _imageHeight; ++i) {
        for (int j = 0; j + 1 < w; ++j) {
            const size_t a = static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j);
            const size_t below = a + static_cast<size_t>(w);
            addFace(a, below, a + 1);
            addFace(a + 1, below, below + 1);
        }
    }
    for (TerrainVertex& v : _vertices) v._normal.normalize();
}

void Terrain::deleteChunksAndTree() {
    delete _quadRoot;
    _quadRoot = nullptr;
    for (Chunk*& chunk : _chunkGrid) {
        delete chunk;
        chunk = nullptr;
    }
    _chunkGrid.clear();
    // With both counts at 0, getChunk returns null for any index and the loops over the grid do
    // nothing.
    _chunkRows = 0;
    _chunkColumns = 0;
}

Terrain::Chunk* Terrain::getChunk(int row, int column) const {
    // Off-grid indices are a normal request, made when border chunks look for neighbours, so they
    // give null without a log.
    if (row < 0 || column < 0 || row >= _chunkRows || column >= _chunkColumns) return nullptr;
    return _chunkGrid[static_cast<size_t>(row * _chunkColumns + column)];
}

Texture2D* Terrain::loadTexture(const std::string& file, bool mipmap, GLuint wrap) const {
    Image image;
    image.initWithImageFile(file);
    // The texture is returned with its creation reference and without autorelease; the caller
    // stores it and releases it later.
    auto* texture = new Texture2D();
    // An image that did not decode leaves an empty texture (name 0) in the
    // slot; drawing binds it all the same.
    if (texture->initWithImage(&image) && texture->getName() != 0) {
        // The levels are generated before the mipmap filter is set, as GL treats a texture with
        // such a filter but without its levels as incomplete.
        if (mipmap) texture->generateMipmap();
        const Texture2D::TexParams params{static_cast<GLuint>(mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR), GL_LINEAR,
                                          wrap, wrap};
        texture->setTexParameters(params);
    }
    return texture;
}

bool Terrain::initTextures() {
    // Released first because reload calls this again on a terrain that already holds textures. The
    // counts drop to 0 too, so a refusal below leaves no count pointing at empty slots.
    for (Texture2D*& t : _detailMapTextures) {
        if (t) t->release();
        t = nullptr;
    }
    _loadedDetailMaps = 0;
    _maxDetailMapAmount = 0;
    const int amount = _terrainData._detailMapAmount;
    if (amount < 0 || amount > 4) {
        log("Terrain: %d detail maps asked for; a terrain blends 0 to 4", amount);
        return false;
    }
    // Blending several detail maps needs the alpha map. Without a source for one, the first detail
    // map is loaded whatever the amount says, and an alpha map given through setAlphaMap is left
    // in place.
    if (!_terrainData._alphaMapSrc.empty()) {
        if (_alphaMap) _alphaMap->release();
        _alphaMap = loadTexture(_terrainData._alphaMapSrc, false, GL_CLAMP_TO_EDGE);
        for (int i = 0; i < amount; ++i)
            _detailMapTextures[i] = loadTexture(_terrainData._detailMaps[i]._detailMapSrc, true, GL_REPEAT);
        _loadedDetailMaps = amount;
    } else {
        _detailMapTextures[0] = loadTexture(_terrainData._detailMaps[0]._detailMapSrc, true, GL_REPEAT);
        _loadedDetailMaps = 1;
    }
    // An amount of 3 with an alpha map source gives 3. Without one just one map was loaded, so the
    // result is 1, or 0 when the amount was 0.
    _maxDetailMapAmount = std::min(amount, _loadedDetailMaps);
    return true;
}

bool Terrain::initProperties() {
    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_TERRAIN))
        setGLProgramState(GLProgramState::create(program));
    if (_stateBlock) {
        // The terrain is drawn opaque: blending is off, and depth test and write are on so that it
        // hides, and is hidden by, other 3D nodes.
        _stateBlock->setBlend(false);
        _stateBlock->setDepthWrite(true);
        _stateBlock->setDepthTest(true);
        _stateBlock->setCullFace(true);
    }
    _drawWire = false;
    _isEnableFrustumCull = true;
    setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

void Terrain::onEnter() {
    Node::onEnter();
    // Takes the placement at entry, so the tree has world boxes before the first draw. onDraw
    // later compares against this matrix.
    _modelMatrix = getNodeToWorldTransform();
    if (_quadRoot) _quadRoot->updateWorldBoxes(_modelMatrix);
    GLProgram* program = getGLProgram();
    if (!program) return;
    _positionLocation = program->getAttribLocation("a_position");
    _texCoordLocation = program->getAttribLocation("a_texCoord");
    _normalLocation = program->getAttribLocation("a_normal");
    for (int i = 0; i < 4; ++i) {
        // -1 marks a uniform without location, and GL ignores writes to it. Slots that the
        // branches below do not fill keep that value.
        _detailMapLocation[i] = -1;
        _detailMapSizeLocation[i] = -1;
    }
    _alphaMapLocation = -1;
    _alphaIsHasAlphaMapLocation = program->getUniformLocation("u_has_alpha");
    _lightMapCheckLocation = program->getUniformLocation("u_has_light_map");
    if (_alphaMap) {
        for (int i = 0; i < _maxDetailMapAmount; ++i) {
            _detailMapLocation[i] = program->getUniformLocation("u_texture" + std::to_string(i));
            _detailMapSizeLocation[i] = program->getUniformLocation("u_detailSize[" + std::to_string(i) + "]");
        }
        _alphaMapLocation = program->getUniformLocation("u_alphaMap");
    } else {
        _detailMapLocation[0] = program->getUniformLocation("u_texture0");
    }
    _lightMapLocation = program->getUniformLocation("u_lightMap");
    _lightDirLocation = program->getUniformLocation("u_lightDir");
}

void Terrain::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _customCommand.init(0.0f, transform, flags);
    _customCommand.set3D(true);
    _customCommand.setTransparent(false);
    // The callback runs later, when the renderer processes its queue. It copies transform and
    // flags but holds a bare this, so the terrain has to live until then.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void Terrain::onDraw(const Mat4& transform, uint32_t) {
    const Mat4 model = getNodeToWorldTransform();
    // A byte-wise compare avoids updating every box each frame. It comes before level choice and
    // culling, since chooseChunkLODs measures to the centres of these boxes.
    if (std::memcmp(model.m, _modelMatrix.m, sizeof(model.m)) != 0) {
        _modelMatrix = model;
        if (_quadRoot) _quadRoot->updateWorldBoxes(_modelMatrix);
    }
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    if (_stateBlock) _stateBlock->bind();
    // Collects the attribute locations as bits: locations 0, 1 and 2 give 7. An attribute the
    // shader lacks has location -1, which must be kept out of the shift.
    uint32_t attribs = 0;
    for (const GLint location : {_positionLocation, _texCoordLocation, _normalLocation})
        if (location >= 0 && location < 32) attribs |= 1u << location;
    glstate::enableVertexAttribs(attribs);
    program->setUniformsForBuiltins(transform);
    if (GLProgramState* state = getGLProgramState()) state->applyUniforms();
    program->setUniformLocationWith3f(_lightDirLocation, _lightDir.x, _lightDir.y, _lightDir.z);

    // A null texture counts as name 0, so binding an empty slot clears the unit instead of leaving
    // another node's texture there.
    const auto nameOf = [](const Texture2D* t) { return t ? t->getName() : 0u; };
    if (_alphaMap) {
        // Texture units are fixed: 0 to 3 for detail maps, 4 for the alpha map and 5 for the light
        // map. The limit of four detail maps keeps them apart.
        for (int i = 0; i < _maxDetailMapAmount; ++i) {
            glstate::bindTexture2DN(static_cast<GLuint>(i), nameOf(_detailMapTextures[i]));
            program->setUniformLocationWith1i(_detailMapLocation[i], i);
            program->setUniformLocationWith1f(_detailMapSizeLocation[i], _terrainData._detailMaps[i]._detailMapSize);
        }
        program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 1);
        glstate::bindTexture2DN(4, _alphaMap->getName());
        program->setUniformLocationWith1i(_alphaMapLocation, 4);
    } else {
        glstate::bindTexture2DN(0, nameOf(_detailMapTextures[0]));
        program->setUniformLocationWith1i(_detailMapLocation[0], 0);
        // The shader flag is written on both paths, because a uniform keeps its last value in the
        // program until it is set again.
        program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 0);
    }
    if (_lightMap) {
        program->setUniformLocationWith1i(_lightMapCheckLocation, 1);
        glstate::bindTexture2DN(5, _lightMap->getName());
        program->setUniformLocationWith1i(_lightMapLocation, 5);
    } else {
        program->setUniformLocationWith1i(_lightMapCheckLocation, 0);
    }

    if (const Camera* camera = Camera::getVisitingCamera()) {
        const Mat4& view = camera->getViewMatrix();
        // Levels and culling are kept while the view matrix is unchanged. When cameras with
        // different views draw in turn, the matrix differs at each switch and the work is done
        // anew for each.
        if (std::memcmp(view.m, _lastCameraView.m, sizeof(view.m)) != 0) {
            _isCameraViewChanged = true;
            _lastCameraView = view;
        }
        if (_isCameraViewChanged && _quadRoot) {
            const Mat4 cameraWorld = camera->getNodeToWorldTransform();
            // Elements 12 to 14 of the matrix hold its translation, which is the camera's position
            // in the world.
            chooseChunkLODs(Vec3(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]));
            // Comes before the cull and also runs with frustum culling off, so marks from an
            // earlier cull do not carry over.
            _quadRoot->resetDrawable(true);
            if (_isEnableFrustumCull) _quadRoot->cullByCamera(camera);
        }
    }
    // The chunks set their own pointers into their buffers: no vertex-array
    // object of another node may capture them.
    glstate::bindVAO(0);
    if (_quadRoot) _quadRoot->draw();
    _isCameraViewChanged = false;
    glstate::bindTexture2DN(0, nameOf(_detailMapTextures[0]));
}

void Terrain::chooseChunkLODs(const Vec3& cameraPos) {
    for (int r = 0; r < _chunkRows; ++r) {
        for (int c = 0; c < _chunkColumns; ++c) {
            Chunk* chunk = getChunk(r, c);
            if (!chunk || !chunk->_parent) continue;
            const Vec3 centre = chunk->_parent->_worldBox.getCenter();
            // Only x and z count: a camera high above a chunk gets the same level as one at ground
            // height.
            const float dx = centre.x - cameraPos.x;
            const float dz = centre.z - cameraPos.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            int lod = 3;
            // The first distance that reaches d wins, so the distances must ascend. With 32, 64
            // and 96, d = 50 gives level 1, d = 96 gives 2, and anything beyond stays at 3.
            for (int k = 0; k < 3; ++k) {
                if (d <= _lodDistance[k]) {
                    lod = k;
                    break;
                }
            }
            chunk->_currentLod = lod;
        }
    }
}

Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const {
    const Mat4 m = getNodeToWorldTransform();
    const float s = _terrainData._mapScale;
    const float w = static_cast<float>(_imageWidth);
    const float h = static_cast<float>(_imageHeight);
    // Halved as floats, unlike the grid's integer centring: scripts' height
    // queries are answered on this placement, so on an odd-sized map a
    // vertex's world position reads half a pixel further on.
    Vec4 corner(-s * w / 2, 0.0f, -s * h / 2, 1.0f);
    Vec4 extent(s * w, 0.0f, s * h, 0.0f);
    // corner has w = 1 and moves with the node; extent has w = 0, a direction, and takes the scale
    // but not the position.
    m.transformVector(&corner);
    m.transformVector(&extent);
    // The result is in pixels, not 0 to 1. On an untransformed 256-wide map at scale 1, world x =
    // 0 gives (0 + 128) / 256 * 256 = 128.
    return Vec2((worldSpace.x - corner.x) / extent.x * w, (worldSpace.y - corner.z) / extent.z * h);
}

// Finds the grid cell under a world position and blends its four corner heights. The result
// carries the node's Y scale but not its Y position. Outside the grid both the height and the
// normal are zero, so a zero normal tells a miss from a real height of 0.
float Terrain::getHeight(float x, float z, Vec3* normal) const {
    const Vec2 uv = convertToTerrainSpace(Vec2(x, z));
    const float u = uv.x;
    const float v = uv.y;
    // NaN fails every comparison below it: a node scaled to 0 has no terrain
    // coordinates.
    if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(_imageWidth - 1) &&
          v < static_cast<float>(_imageHeight - 1))) {
        if (normal) *normal = Vec3(0.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    // The check above keeps i at most width - 2 and j at most height - 2, so the next column and
    // row exist.
    const int i = saturatingCast<int>(u);
    const int j = saturatingCast<int>(v);
    const float scaleY = getScaleY();
    // The grid holds the image's heights as they are: no pixel decoding per
    // query. Inside the range above all four are grid vertices.
    const size_t w = static_cast<size_t>(_imageWidth);
    const size_t at = static_cast<size_t>(j) * w + static_cast<size_t>(i);
    // The first digit is the step in x, the second the step in z: h01 is one row on, h10 one
    // column on.
    const float h00 = _vertices[at]._position.y * scaleY;
    const float h01 = _vertices[at + w]._position.y * scaleY;
    const float h10 = _vertices[at + 1]._position.y * scaleY;
    const float h11 = _vertices[at + w + 1]._position.y * scaleY;
    if (normal) {
        *normal = Vec3(h10 - h01, 2.0f, h11 - h00);
        // On a flat cell both differences are 0 and the vector (0, 2, 0) becomes (0, 1, 0). The
        // constant 2 also keeps the length above zero.
        normal->normalize();
    }
    const float fu = u - static_cast<float>(i);
    const float fv = v - static_cast<float>(j);
    // The four weights add up to 1. With fu = 0.25 and fv = 0.5 they are 0.375, 0.375, 0.125 and
    // 0.125 in the order written.
    return (1 - fu) * (1 - fv) * h00 + (1 - fu) * fv * h01 + fu * (1 - fv) * h10 + fu * fv * h11;
}

float Terrain::getHeight(Vec2 pos, Vec3* normal) const { return getHeight(pos.x, pos.y, normal); }

float Terrain::getImageHeight(int pixelX, int pixelY) const { return sampleHeight(pixelX, pixelY); }

Vec3 Terrain::getNormal(int pixelX, int pixelY) const {
    // Clamped first: the neighbours at + 1 must not overflow.
    pixelX = std::clamp(pixelX, 0, std::max(_imageWidth - 1, 0));
    // The inner max keeps the upper bound at 0 when no map is loaded; clamp with an upper bound of
    // -1 below its lower bound is undefined.
    pixelY = std::clamp(pixelY, 0, std::max(_imageHeight - 1, 0));
    const float scaleY = getScaleY();
    const float h = sampleHeight(pixelX, pixelY) * scaleY;
    Vec3 n(sampleHeight(pixelX + 1, pixelY) * scaleY - sampleHeight(pixelX, pixelY + 1) * scaleY, 2.0f,
           sampleHeight(pixelX + 1, pixelY + 1) * scaleY - h);
    n.normalize();
    return n;
}

std::vector<float> Terrain::getHeightData() const {
    std::vector<float> data;
    data.reserve(_vertices.size());
    // Row by row, one value per pixel, without the node's scale. Empty when no height map was
    // accepted.
    for (const TerrainVertex& v : _vertices) data.push_back(v._position.y);
    return data;
}

void Terrain::setLODDistance(float lod1, float lod2, float lod3) {
    _lodDistance[0] = lod1;
    _lodDistance[1] = lod2;
    _lodDistance[2] = lod3;
}

void Terrain::setLightMap(const std::string& fileName) {
    if (_lightMap) _lightMap->release();
    _lightMap = loadTexture(fileName, false, GL_REPEAT);
}

void Terrain::setAlphaMap(Texture2D* newAlphaMapTexture) {
    // Retained before the release, so passing the texture already held does not destroy it. Null
    // removes the alpha map, and onDraw then takes its single-texture path.
    if (newAlphaMapTexture) newAlphaMapTexture->retain();
    if (_alphaMap) _alphaMap->release();
    _alphaMap = newAlphaMapTexture;
}

void Terrain::setMaxDetailMapAmount(int maxValue) {
    // Bounded by what was loaded, so onDraw does not go through slots without a texture. Asking
    // for 4 with 2 loaded logs and gives 2.
    const int clamped = std::clamp(maxValue, 0, _loadedDetailMaps);
    if (clamped != maxValue) log("Terrain: %d detail maps asked for, %d loaded", maxValue, _loadedDetailMaps);
    _maxDetailMapAmount = clamped;
}

void Terrain::resetHeightMap(const std::string& heightMap) {
    if (_heightMapImage) _heightMapImage->release();
    _heightMapImage = nullptr;
    // _data points into the image released above, so it is cleared with it. If the new map is
    // refused the terrain stays empty, which shows just in the log.
    _data = nullptr;
    _vertices.clear();
    deleteChunksAndTree();
    initHeightMap(heightMap);
}

void Terrain::reload() {
    for (int r = 0; r < _chunkRows; ++r)
        for (int c = 0; c < _chunkColumns; ++c) getChunk(r, c)->reload();
    // Reads the textures from their files again, which also resets the detail map amount to the
    // one from the terrain data. The vertex grid and the chunk objects stay.
    initTextures();
    _stitchedIndexCache.clear();
    _skirtIndexCache.clear();
}

Terrain::ChunkIndexBuffer Terrain::lookForStitchedIndices(const int neighbourLods[4], int selfLod, bool& found) const {
    for (const StitchedIndexEntry& e : _stitchedIndexCache) {
        // A match needs the chunk's own level and all four neighbour levels in the same order, so
        // lookup and insert must list the sides alike. On a miss found is false and the returned
        // buffer is a default one.
        if (e._selfLod == selfLod && std::equal(neighbourLods, neighbourLods + 4, e._relativeLod)) {
            found = true;
            return e._chunkIndex;
        }
    }
    found = false;
    return ChunkIndexBuffer();
}

Terrain::ChunkIndexBuffer Terrain::lookForSkirtIndices(int selfLod, bool& found) const {
    for (const SkirtIndexEntry& e : _skirtIndexCache) {
        // Skirts do not depend on the neighbours, so the chunk's own level is the whole key.
        if (e._selfLod == selfLod) {
            found = true;
            return e._chunkIndex;
        }
    }
    found = false;
    return ChunkIndexBuffer();
}

namespace {

Terrain::ChunkIndexBuffer terrainUploadIndices(const uint16_t* indices, uint32_t count) {
    Terrain::ChunkIndexBuffer buffer;
    glGenBuffers(1, &buffer._indexBuffer);
    // The buffer stays bound after the upload. GL records this binding in the current vertex-array
    // object, so object 0 should be bound when this runs.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer._indexBuffer);
    // Two bytes per 16-bit index: 6 indices take 12 bytes, while _indexCount stays 6.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 2, indices, GL_STATIC_DRAW);
    buffer._indexCount = count;
    return buffer;
}

}  // namespace

Terrain::ChunkIndexBuffer Terrain::insertStitchedIndices(const int neighbourLods[4], int selfLod,
                                                         const uint16_t* indices, uint32_t count) {
    StitchedIndexEntry entry;
    std::copy(neighbourLods, neighbourLods + 4, entry._relativeLod);
    entry._selfLod = selfLod;
    entry._chunkIndex = terrainUploadIndices(indices, count);
    // Appended without a check for duplicates, so look the key up first. The returned copy shares
    // the GL buffer name with the entry, which still owns it; callers must not delete it.
    _stitchedIndexCache.push_back(entry);
    return entry._chunkIndex;
}

Terrain::ChunkIndexBuffer Terrain::insertSkirtIndices(int selfLod, const uint16_t* indices, uint32_t count) {
    SkirtIndexEntry entry;
    entry._selfLod = selfLod;
    entry._chunkIndex = terrainUploadIndices(indices, count);
    // The same ownership holds here: the entry keeps the buffer, and the destructor deletes it.
    _skirtIndexCache.push_back(entry);
    return entry._chunkIndex;
}

}  // namespace cairn
