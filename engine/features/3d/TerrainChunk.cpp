// Chunks of a terrain: their grid copies and skirts, the level-of-detail
// index lists with stitching towards coarser neighbours, the smoothing of
// steep chunks drawn coarse, and the quad tree that culls them.
#include <algorithm>
#include <cmath>

#include "3d/Terrain.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "base/MathBase.h"

namespace cairn {

// Keeps a chunk's full-detail vertices in memory and turns them into at most one indexed draw per
// visible chunk. generate() copies and uploads the grid, a quad-tree leaf then takes over the
// chunk's box, and culling decides which leaves reach bindAndDraw(). That call selects the index
// list for the current level of detail from buffers shared through the terrain. It reads the
// neighbour pointers and levels, so these must be set before drawing starts. _recordedLod holds
// the level last prepared, and -1 forces a new preparation.
Terrain::Chunk::Chunk(Terrain* terrain, const Size& size) : _terrain(terrain), _size(size) {}

// Only the vertex buffer belongs to the chunk. _currentIndices copies an entry of the terrain's
// shared caches, which other chunks may still draw with, so it is not deleted here.
Terrain::Chunk::~Chunk() {
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
}

// A row holds one vertex more than the chunk's width: with a width of 32, (2, 5) is 2 * 33 + 5 =
// 71. The result must fit the 16-bit indices of the draw call, which limits a chunk to 65536
// vertices, skirts included.
uint16_t Terrain::Chunk::vertexAt(int row, int column) const {
    return static_cast<uint16_t>(row * (saturatingCast<int>(_size.width) + 1) + column);
}

// Neighbouring chunks both copy their shared edge: with a width of 32, chunk column 0 takes image
// columns 0 to 32 and chunk column 1 starts at 32 again. The terrain's _vertices must be filled
// before this call.
void Terrain::Chunk::generate(int imageWidth, int imageHeight, int row, int column) {
    _column = column;
    _row = row;
    const int gridX = saturatingCast<int>(_size.width);
    const int gridY = saturatingCast<int>(_size.height);
    const int firstRow = gridY * row;
    const int firstColumn = gridX * column;
    // The last chunks of a 2^n map have no closing row or column of their
    // own: they repeat the image's last one.
    const auto vertex = [&](int i, int j) {
        // With a 128-pixel-wide map and 32-wide chunks, chunk column 3 starts at 96, and its last
        // vertex asks for 128 and gets 127. The last strip of full-detail quads then has no width,
        // but the chunk keeps the same vertex layout as the others and can share their index
        // lists.
        i = std::min(i, imageHeight - 1);
        j = std::min(j, imageWidth - 1);
        return _terrain->_vertices[static_cast<size_t>(i) * static_cast<size_t>(imageWidth) + static_cast<size_t>(j)];
    };
    _gridVertices.clear();
    const CrackFixMode mode = _terrain->_crackFixMode;
    if (mode == SKIRT || mode == STITCH) {
        _gridVertices.reserve(static_cast<size_t>((gridX + 1) * (gridY + 1) + 2 * (gridX + gridY + 2)));
        for (int r = 0; r <= gridY; ++r)
            for (int c = 0; c <= gridX; ++c) _gridVertices.push_back(vertex(firstRow + r, firstColumn + c));
    }
    if (mode == SKIRT) {
        // With the default ratio of 1 and map scale of 0.1, the skirt hangs 0.8 below the edge.
        const float depth = _terrain->_skirtRatio * _terrain->_terrainData._mapScale * 8.0f;
        const auto lowered = [&](int i, int j) {
            TerrainVertex v = vertex(i, j);
            v._position.y -= depth;
            _gridVertices.push_back(v);
        };
        // The offsets are stored once for the whole terrain, and each chunk overwrites them, so
        // all chunks must have the same size. For 32 x 32 they are 1089, 1122, 1155 and 1188. The
        // order +X, +Z, -X, -Z is the one updateSkirtIndices() builds its walls in.
        int* offsets = _terrain->_skirtVerticesOffset;
        offsets[0] = static_cast<int>(_gridVertices.size());
        for (int r = 0; r <= gridY; ++r) lowered(firstRow + r, firstColumn + gridX);
        offsets[1] = static_cast<int>(_gridVertices.size());
        for (int c = 0; c <= gridX; ++c) lowered(firstRow + gridY, firstColumn + c);
        offsets[2] = static_cast<int>(_gridVertices.size());
        for (int r = 0; r <= gridY; ++r) lowered(firstRow + r, firstColumn);
        offsets[3] = static_cast<int>(_gridVertices.size());
        for (int c = 0; c <= gridX; ++c) lowered(firstRow, firstColumn + c);
    }

    // The box includes the lowered skirt vertices, so culling takes the skirts into account as
    // well.
    _box.reset();
    for (const TerrainVertex& v : _gridVertices) _box.updateMinMax(&v._position, 1);

    createVertexBuffer();

    // This is the rise between the lowest and the highest vertex over their horizontal distance,
    // not the steepest local gradient. A rise of 3 over a run of 2 gives 1.5, enough for
    // updateVertices() to smooth the chunk.
    _slope = 0.0f;
    if (!_gridVertices.empty()) {
        const auto byY = [](const TerrainVertex& a, const TerrainVertex& b) { return a._position.y < b._position.y; };
        const auto lowest = std::min_element(_gridVertices.begin(), _gridVertices.end(), byY);
        const auto highest = std::max_element(_gridVertices.begin(), _gridVertices.end(), byY);
        const float dx = highest->_position.x - lowest->_position.x;
        const float dz = highest->_position.z - lowest->_position.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // Flat chunks, and a skirt vertex right below its grid vertex, have
        // no run to divide by.
        if (distance > 0.0f) _slope = (highest->_position.y - lowest->_position.y) / distance;
    }
    // Reserves capacity only, so that building a list rarely reallocates. For 32 x 32 and step 8
    // it is 4 * 4 * 6 + 24 * 64 / 8 = 288 indices.
    for (int k = 0; k < 4; ++k) {
        const int step = 1 << k;
        _lodIndices[k].reserve(static_cast<size_t>((gridX / step) * (gridY / step) * 6 + 24 * (gridX + gridY) / step));
    }
    _recordedLod = -1;
}

// Uploads the unsmoothed grid and leaves no array buffer bound, so a caller that goes on to use
// the buffer has to bind it again.
void Terrain::Chunk::createVertexBuffer() {
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    _vertexBuffer = 0;
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_gridVertices.size() * sizeof(TerrainVertex)),
                 _gridVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Terrain::Chunk::reload() {
    // The context that owned the old name is gone: deleting it now could
    // delete another object's buffer of the new context.
    _vertexBuffer = 0;
    createVertexBuffer();
    // The index buffer name belonged to the lost context too. A count of 0 prevents drawing until
    // new indices are prepared, and the terrain's index caches must be emptied before then, or a
    // lookup would return an old name.
    _currentIndices = ChunkIndexBuffer();
    for (int& lod : _recordedNeighbourLod) lod = -1;
    _recordedLod = -1;
}

void Terrain::Chunk::bindAndDraw() {
    // Bound before anything else because both the upload in updateVertices() and the attribute
    // pointers below act on the array buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_terrain->_isCameraViewChanged || _recordedLod < 0) {
        if (_terrain->_crackFixMode == STITCH) {
            updateVertices();
            updateStitchedIndices();
            // Set only after both calls, since each compares _currentLod with the previously
            // recorded level. Setting it earlier would make updateVertices() skip its upload.
            _recordedLod = _currentLod;
        } else if (_terrain->_crackFixMode == SKIRT) {
            updateSkirtIndices();
        }
    }
    // Also covers a crack-fix mode that builds no geometry, where neither branch above ran and the
    // count is still 0.
    if (_currentIndices._indexCount == 0) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _currentIndices._indexBuffer);
    constexpr GLsizei stride = sizeof(TerrainVertex);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(0));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(12));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(20));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_currentIndices._indexCount), GL_UNSIGNED_SHORT, nullptr);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts indices, so a vertex shared by several triangles is counted several times.
        renderer->addDrawnVertices(_currentIndices._indexCount);
    }
}

void Terrain::Chunk::updateVertices() {
    if (_currentLod == _recordedLod) return;
    // Starts again from the untouched grid, so smoothing done for one level never carries over
    // into another. Going back to a fine level restores the original heights through the upload
    // below.
    _drawVertices = _gridVertices;
    const int gridX = saturatingCast<int>(_size.width);
    const int gridY = saturatingCast<int>(_size.height);
    const int s = 1 << _currentLod;
    const int half = s / 2;
    // Coarse steep chunks would show spikes where a skipped vertex stood:
    // each kept vertex takes a tent-weighted average of its neighbourhood.
    if (_currentLod >= 2 && std::fabs(_slope) > 1.2f) {
        // The loops leave out the chunk's outer edges, whose heights must stay equal to the
        // neighbour's copy. This also keeps the averaging window inside the grid.
        for (int r = s; r < gridY - s; r += s) {
            for (int c = s; c < gridX - s; c += s) {
                float sum = 0.0f;
                float weights = 0.0f;
                for (int n = r - half; n < r + half; ++n) {
                    for (int m = c - half; m < c + half; ++m) {
                        // At level 2, s is 4 and half is 2, so the offsets -2 to 1 weigh 0, 1, 2,
                        // 1 along each axis. The weights add up to 16, of which the centre has 4.
                        // Offset +half would weigh 0, so the exclusive upper bounds lose nothing.
                        // Heights are read from _gridVertices, so vertices already smoothed do not
                        // affect later ones.
                        const float w = static_cast<float>((half - std::abs(n - r)) * (half - std::abs(m - c)));
                        sum += w * _gridVertices[vertexAt(n, m)]._position.y;
                        weights += w;
                    }
                }
                if (weights > 0.0f) _drawVertices[vertexAt(r, c)]._position.y = sum / weights;
            }
        }
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_drawVertices.size() * sizeof(TerrainVertex)),
                 _drawVertices.data(), GL_STREAM_DRAW);
}

// Writes two triangles per quad, all with the same winding. The step must divide both sides of the
// chunk, or r + s and c + s would run past the grid. A 32 x 32 chunk at step 8 gives 4 * 4 * 6 =
// 96 indices.
void Terrain::Chunk::addPlainGrid(std::vector<uint16_t>& out, int s) const {
    const int gridX = saturatingCast<int>(_size.width);
    const int gridY = saturatingCast<int>(_size.height);
    for (int r = 0; r < gridY; r += s) {
        for (int c = 0; c < gridX; c += s) {
            out.insert(out.end(), {vertexAt(r, c), vertexAt(r + s, c), vertexAt(r, c + s), vertexAt(r, c + s),
                                   vertexAt(r + s, c), vertexAt(r + s, c + s)});
        }
    }
}

// The list depends on the chunk's own level and those of its four neighbours, so every chunk's
// level must be chosen before the first one draws. Only the finer side of a seam adapts: towards
// an equal or finer neighbour the border stays plain.
void Terrain::Chunk::updateStitchedIndices() {
    // This order, -X, +X, -Z, +Z, differs from the declaration order of the members. It is part of
    // the cache key and of the meaning of n[0] to n[3] below, so all uses must change together.
    const Chunk* neighbours[4] = {_neighbourMinusX, _neighbourPlusX, _neighbourMinusZ, _neighbourPlusZ};
    int n[4];
    // A missing neighbour at the map's rim counts as -1, which is never coarser, so that border is
    // built plain.
    for (int k = 0; k < 4; ++k) n[k] = neighbours[k] ? neighbours[k]->_currentLod : -1;
    if (_currentLod == _recordedLod && std::equal(n, n + 4, _recordedNeighbourLod)) return;
    bool found = false;
    const ChunkIndexBuffer cached = _terrain->lookForStitchedIndices(n, _currentLod, found);
    if (found) {
        _currentIndices = cached;
        return;
    }
    std::copy(n, n + 4, _recordedNeighbourLod);
    std::vector<uint16_t>& out = _lodIndices[_currentLod];
    out.clear();
    const int s = 1 << _currentLod;
    const int X = saturatingCast<int>(_size.width);
    const int Y = saturatingCast<int>(_size.height);
    const bool coarserMinusX = n[0] > _currentLod;
    const bool coarserPlusX = n[1] > _currentLod;
    const bool coarserMinusZ = n[2] > _currentLod;
    const bool coarserPlusZ = n[3] > _currentLod;
    const auto tri = [&](int r0, int c0, int r1, int c1, int r2, int c2) {
        out.insert(out.end(), {vertexAt(r0, c0), vertexAt(r1, c1), vertexAt(r2, c2)});
    };
    if (!coarserMinusX && !coarserPlusX && !coarserMinusZ && !coarserPlusZ) {
        addPlainGrid(out, s);
    } else {
        // Fills the interior only. The outermost ring of quads is left to the four border strips
        // below.
        for (int r = s; r < Y - s; r += s) {
            for (int c = s; c < X - s; c += s) {
                tri(r, c, r + s, c, r, c + s);
                tri(r, c + s, r + s, c, r + s, c + s);
            }
        }
        // Beside a coarser neighbour the border uses every second vertex of
        // the shared edge only, so no vertex of ours lies off its edge.
        const int sideFirst = coarserMinusZ ? s : 0;
        // The plain X strips own the corner quads unless a coarser Z side covers them with its
        // full-width strip. With Y = 32, s = 2 and a coarser +Z neighbour, they stop at row 30.
        const int sideEnd = coarserPlusZ ? Y - s : Y;
        if (coarserMinusX) {
            // Three triangles replace the four of two quads. With s = 1 and r = 0 they use (0, 0)
            // and (2, 0) but skip (1, 0), which gives the edge of a neighbour one level coarser. Y
            // must be a multiple of 2 * s.
            for (int r = 0; r < Y; r += 2 * s) {
                tri(r, s, r, 0, r + 2 * s, 0);
                tri(r, s, r + 2 * s, 0, r + s, s);
                tri(r + s, s, r + 2 * s, 0, r + 2 * s, s);
            }
        } else {
            for (int r = sideFirst; r < sideEnd; r += s) {
                tri(r, s, r, 0, r + s, 0);
                tri(r, s, r + s, 0, r + s, s);
            }
        }
        if (coarserPlusX) {
            for (int r = 0; r < Y; r += 2 * s) {
                tri(r, X, r, X - s, r + s, X - s);
                tri(r, X, r + s, X - s, r + 2 * s, X - s);
                tri(r, X, r + 2 * s, X - s, r + 2 * s, X);
            }
        } else {
            for (int r = sideFirst; r < sideEnd; r += s) {
                tri(r, X, r, X - s, r + s, X - s);
                tri(r, X, r + s, X - s, r + s, X);
            }
        }
        if (coarserPlusZ) {
            for (int c = 0; c < X; c += 2 * s) {
                tri(Y - s, c, Y, c, Y - s, c + s);
                tri(Y - s, c + s, Y, c, Y, c + 2 * s);
                tri(Y - s, c + s, Y, c + 2 * s, Y - s, c + 2 * s);
            }
        } else {
            // Runs from s to X - s because the X strips, or a coarser X side's full-height strip,
            // already cover the corners.
            for (int c = s; c < X - s; c += s) {
                tri(Y - s, c, Y, c, Y - s, c + s);
                tri(Y - s, c + s, Y, c, Y, c + s);
            }
        }
        if (coarserMinusZ) {
            for (int c = 0; c < X; c += 2 * s) {
                tri(0, c, s, c, s, c + s);
                tri(0, c, s, c + s, 0, c + 2 * s);
                tri(0, c + 2 * s, s, c + s, s, c + 2 * s);
            }
        } else {
            for (int c = s; c < X - s; c += s) {
                tri(0, c, s, c, s, c + s);
                tri(0, c, s, c + s, 0, c + s);
            }
        }
    }
    _currentIndices = _terrain->insertStitchedIndices(n, _currentLod, out.data(), static_cast<uint32_t>(out.size()));
}

// Neighbours play no part here, since the skirts hide the gaps whatever level lies beside the
// chunk. The cache is therefore keyed by level alone.
void Terrain::Chunk::updateSkirtIndices() {
    if (_currentLod == _recordedLod) return;
    _recordedLod = _currentLod;
    bool found = false;
    const ChunkIndexBuffer cached = _terrain->lookForSkirtIndices(_currentLod, found);
    if (found) {
        _currentIndices = cached;
        return;
    }
    std::vector<uint16_t>& out = _lodIndices[_currentLod];
    out.clear();
    const int s = 1 << _currentLod;
    const int X = saturatingCast<int>(_size.width);
    const int Y = saturatingCast<int>(_size.height);
    const int* offsets = _terrain->_skirtVerticesOffset;
    const auto skirt = [&](int edge, int k) { return static_cast<uint16_t>(offsets[edge] + k); };
    addPlainGrid(out, s);
    // Each wall joins the edge vertices in use at this level to the lowered copies at the same
    // positions. The vertex order differs from wall to wall so that each one faces away from the
    // chunk.
    for (int k = 0; k < Y; k += s) {
        out.insert(out.end(),
                   {vertexAt(k, X), vertexAt(k + s, X), skirt(0, k), skirt(0, k), vertexAt(k + s, X), skirt(0, k + s)});
    }
    for (int j = 0; j < X; j += s) {
        out.insert(out.end(),
                   {vertexAt(Y, j), skirt(1, j), vertexAt(Y, j + s), vertexAt(Y, j + s), skirt(1, j), skirt(1, j + s)});
    }
    for (int k = 0; k < Y; k += s) {
        out.insert(out.end(),
                   {vertexAt(k, 0), skirt(2, k), vertexAt(k + s, 0), vertexAt(k + s, 0), skirt(2, k), skirt(2, k + s)});
    }
    for (int j = 0; j < X; j += s) {
        out.insert(out.end(),
                   {vertexAt(0, j + s), skirt(3, j), vertexAt(0, j), skirt(3, j + s), skirt(3, j), vertexAt(0, j + s)});
    }
    _currentIndices = _terrain->insertSkirtIndices(_currentLod, out.data(), static_cast<uint32_t>(out.size()));
}

// Splits into quarters while the area exceeds a chunk in both directions: 128 x 128 with 32 x 32
// chunks gives 1 + 4 + 16 = 21 nodes. The chunks must have been generated first, because the
// leaves copy their boxes.
Terrain::QuadTree::QuadTree(int x, int y, int width, int height, Terrain* terrain) {
    const Size& chunk = terrain->_chunkSize;
    if (chunk.width < static_cast<float>(width) && chunk.height < static_cast<float>(height)) {
        _isLeaf = false;
        const int hw = width / 2;
        const int hh = height / 2;
        _children[0] = new QuadTree(x, y, hw, hh, terrain);
        _children[1] = new QuadTree(x + hw, y, hw, hh, terrain);
        _children[2] = new QuadTree(x, y + hh, hw, hh, terrain);
        _children[3] = new QuadTree(x + hw, y + hh, hw, hh, terrain);
        // Seeds the union with a real child box. Merging child 0 again in the loop changes
        // nothing.
        _localBox = _children[0]->_localBox;
        for (int k = 0; k < 4; ++k) {
            _children[k]->_parentNode = this;
            _localBox.merge(_children[k]->_localBox);
        }
    } else {
        _isLeaf = true;
        // Turns the pixel position into a chunk index: y = 96 with a chunk height of 32 is row 3.
        // A leaf without a chunk is allowed and draws nothing.
        _chunk = terrain->getChunk(saturatingCast<int>(std::floor(static_cast<float>(y) / chunk.height)),
                                   saturatingCast<int>(std::floor(static_cast<float>(x) / chunk.width)));
        if (_chunk) {
            _localBox = _chunk->_box;
            _chunk->_parent = this;
        }
    }
    _worldBox = _localBox;
    _worldBox.transform(terrain->getNodeToWorldTransform());
}

// Leaves hold null children, which delete ignores. The chunks are not owned by the tree and
// survive it.
Terrain::QuadTree::~QuadTree() {
    for (QuadTree* child : _children) delete child;
}

// Restarts from the local box each time, because transforming the previous world box again would
// accumulate transforms. Needed whenever the node's transform changes, since culling reads only
// the world boxes.
void Terrain::QuadTree::updateWorldBoxes(const Mat4& worldTransform) {
    _worldBox = _localBox;
    _worldBox.transform(worldTransform);
    if (!_isLeaf)
        for (QuadTree* child : _children) child->updateWorldBoxes(worldTransform);
}

void Terrain::QuadTree::resetDrawable(bool drawable) {
    _drawable = drawable;
    if (!_isLeaf)
        for (QuadTree* child : _children) child->resetDrawable(drawable);
}

// Only ever clears flags, so resetDrawable(true) must run on the root before each new cull, or
// nodes hidden earlier would stay hidden. A box outside the view hides its whole subtree without
// testing the children.
void Terrain::QuadTree::cullByCamera(const Camera* camera) {
    if (!camera->isVisibleInFrustum(&_worldBox)) {
        resetDrawable(false);
    } else if (!_isLeaf) {
        for (QuadTree* child : _children) child->cullByCamera(camera);
    }
}

void Terrain::QuadTree::draw() {
    if (!_drawable) return;
    if (_isLeaf) {
        if (_chunk) _chunk->bindAndDraw();
        return;
    }
    // Row by row, turning back: (x, y), (x + w/2, y), then the far row from
    // its right.
    for (const int k : {0, 1, 3, 2}) _children[k]->draw();
}

}  // namespace cairn
