/*
 * Animates a node's grid tile by tile: shaking, shuffling, fading, hiding, waving, or sliding rows
 * and columns apart. Updates take a tile's original quad, change a copy and write it back, so the
 * effect depends on the current time and not on earlier frames; the shattering effect instead
 * writes once and then rests. The two shuffled effects build their order when started, so their
 * updates need a start first. Without a writable grid, updates change nothing. Linear tile indices
 * run down a column before moving to the next, and the code that builds or reads an order must
 * agree on this.
 */
#include "actions/ActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "actions/ActionGrid3D.h"
#include "base/MathBase.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace actiontiledgrid {
constexpr float kPi = 3.1415927f;

Vec2 cell(int i, int j) { return Vec2(static_cast<float>(i), static_cast<float>(j)); }

// Swaps each entry, from the last to the first, with a random one at or before it, so the array
// stays a permutation of what it held. The test comes before the decrement, which keeps the
// unsigned counter from wrapping and makes a length of 0 do nothing.
void shuffleOrder(unsigned int* array, unsigned int len) {
    for (unsigned int k = len; k-- > 0;) {
        const unsigned int m = static_cast<unsigned int>(std::rand()) % (k + 1);
        std::swap(array[k], array[m]);
    }
}

// The shuffled order 0 .. count - 1 of a start, reseeding first unless the
// seed is -1.
std::vector<unsigned int> startOrder(int seed, unsigned int count) {
    // Reseeds the generator shared by the whole process, so the same seed repeats the same order,
    // and other users of std::rand are affected as well. With -1 the current sequence simply goes
    // on.
    if (seed != -1) std::srand(static_cast<unsigned int>(seed));
    std::vector<unsigned int> order(count);
    for (unsigned int k = 0; k < count; ++k) order[k] = k;
    if (count) shuffleOrder(order.data(), count);
    return order;
}

// Draws a separate offset for every corner and axis, so tiles lose their square shape and
// neighbours no longer meet at their edges.
void shakeTile(Quad3& q, int range, bool z) {
    q.bl.x += gridRandomOffset(range);
    q.br.x += gridRandomOffset(range);
    q.tl.x += gridRandomOffset(range);
    q.tr.x += gridRandomOffset(range);
    q.bl.y += gridRandomOffset(range);
    q.br.y += gridRandomOffset(range);
    q.tl.y += gridRandomOffset(range);
    q.tr.y += gridRandomOffset(range);
    if (z) {
        q.bl.z += gridRandomOffset(range);
        q.br.z += gridRandomOffset(range);
        q.tl.z += gridRandomOffset(range);
        q.tr.z += gridRandomOffset(range);
    }
}

// Hands f a copy of the original tile and stores whatever f leaves in it. Effects built on this
// see no change made by an earlier update, and a corner that f ignores returns to its original
// place.
template <typename F>
void forEachTile(TiledGrid3D* grid, const Size& size, F&& f) {
    const int w = saturatingCast<int>(size.width);
    const int h = saturatingCast<int>(size.height);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const Vec2 pos = cell(i, j);
            Quad3 q = grid->getOriginalTile(pos);
            f(i, j, q);
            grid->setTile(pos, q);
        }
    }
}
}  // namespace actiontiledgrid

// ------------------------------------------------------------ ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return createAction<ShakyTiles3D>(
        [&](ShakyTiles3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const { return create(_duration, _gridSize, _randrange, _shakeZ); }

// New offsets are drawn on every update, whatever the time, but from the original tiles, so the
// grid trembles in place and doesn't drift away.
void ShakyTiles3D::update(float) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    actiontiledgrid::forEachTile(grid, _gridSize,
                                 [&](int, int, Quad3& q) { actiontiledgrid::shakeTile(q, _randrange, _shakeZ); });
}

// ------------------------------------------------------------ ShatteredTiles3D

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
    return createAction<ShatteredTiles3D>(
        [&](ShatteredTiles3D* a) { return a->initWithDuration(duration, gridSize, range, shatterZ); });
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _once = false;
    _randrange = range;
    _shatterZ = shatterZ;
    return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const { return create(_duration, _gridSize, _randrange, _shatterZ); }

void ShatteredTiles3D::update(float) {
    // Once broken, the tiles keep their offsets for later updates; drawing again would turn the
    // shattering into a shake.
    if (_once) return;
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    actiontiledgrid::forEachTile(grid, _gridSize,
                                 [&](int, int, Quad3& q) { actiontiledgrid::shakeTile(q, _randrange, _shatterZ); });
    // Set only after the tiles are written, so an update that finds no grid leaves the work for
    // the next one.
    _once = true;
}

// ------------------------------------------------------------ ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, int seed) {
    return createAction<ShuffleTiles>([&](ShuffleTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, int seed) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _seed = seed;
    return true;
}

ShuffleTiles* ShuffleTiles::clone() const { return create(_duration, _gridSize, _seed); }

void ShuffleTiles::shuffle(unsigned int* array, unsigned int len) {
    if (array) actiontiledgrid::shuffleOrder(array, len);
}

// Gives the distance in cells from a tile to the place the order assigns it. With 3 rows, tile (1,
// 2) has index 1 * 3 + 2 = 5; if the order holds 7 there, the place is column 7 / 3 = 2, row 7 % 3
// = 1, and the delta is (1, -1).
Size ShuffleTiles::getDelta(const Size& pos) const {
    const auto h = saturatingCast<unsigned int>(_gridSize.height);
    const float index = pos.width * _gridSize.height + pos.height;
    // Written as a negated comparison so that a NaN index is caught as well. The size test also
    // covers an order that is still empty, and the height test protects the divisions below.
    if (h == 0 || !(index >= 0) || index >= static_cast<float>(_tilesOrder.size())) return Size::ZERO;
    const unsigned int o = _tilesOrder[saturatingCast<size_t>(index)];
    const float x = static_cast<float>(o / h);
    const float y = static_cast<float>(o % h);
    return Size(std::trunc(x - pos.width), std::trunc(y - pos.height));
}

// The tile's position is an offset in cells, not a place in the grid. It is scaled by the cell
// size and cut to whole units: 0.5 of a 25 wide cell moves all four corners by 12, so the tile
// keeps its shape.
void ShuffleTiles::placeTile(const Vec2& pos, Tile* t) {
    TiledGrid3D* grid = writableGrid();
    if (!grid || !t || !inGrid(pos)) return;
    Quad3 q = grid->getOriginalTile(pos);
    const Vec2 step = grid->getStep();
    const float dx = std::trunc(t->position.x * step.x);
    const float dy = std::trunc(t->position.y * step.y);
    for (Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
        corner->x += dx;
        corner->y += dy;
    }
    grid->setTile(pos, q);
}

void ShuffleTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // Emptied before the grid check, so a start that finds no grid leaves no tiles from an earlier
    // run for update to move.
    _tilesOrder.clear();
    _tiles.clear();
    _tilesCount = 0;
    // The order is only made for a grid it can be shown on; the grid bounds
    // the count.
    if (!writableGrid()) return;
    _tilesCount = saturatingCast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder = actiontiledgrid::startOrder(_seed, _tilesCount);
    _tiles.reserve(_tilesCount);
    const int w = saturatingCast<int>(_gridSize.width);
    const int h = saturatingCast<int>(_gridSize.height);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            Tile tile;
            tile.position = tile.startPosition = actiontiledgrid::cell(i, j);
            // Looks the tile up in _tilesOrder, so the order has to be filled before this loop
            // runs.
            tile.delta = getDelta(Size(static_cast<float>(i), static_cast<float>(j)));
            _tiles.push_back(tile);
        }
    }
}

void ShuffleTiles::update(float time) {
    if (!writableGrid()) return;
    const int w = saturatingCast<int>(_gridSize.width);
    const int h = saturatingCast<int>(_gridSize.height);
    size_t k = 0;
    for (int i = 0; i < w; ++i) {
        // Steps k along with the cells in the same order in which the start pushed the tiles, so
        // tile k belongs to cell (i, j). The bound on k stops the loop when there are fewer tiles
        // than cells, as before a start.
        for (int j = 0; j < h && k < _tiles.size(); ++j, ++k) {
            Tile& tile = _tiles[k];
            // A fraction of the whole way: at time 0 the tile is at home, at time 1 it has moved
            // by its full delta onto the cell the order gave it.
            tile.position = Vec2(tile.delta.width * time, tile.delta.height * time);
            placeTile(actiontiledgrid::cell(i, j), &tile);
        }
    }
}

// ------------------------------------------------------------ fading tiles

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
    return createAction<FadeOutTRTiles>([&](FadeOutTRTiles* a) { return a->initWithDuration(duration, gridSize); });
}

FadeOutTRTiles* FadeOutTRTiles::clone() const { return create(_duration, _gridSize); }

// Compares a tile's diagonal with a front that moves from the bottom left to the top right. On a
// 10 x 10 grid at time 0.5 the front is at 10: tile (2, 3) gives 0.5 to the sixth power, about
// 0.016, and is nearly gone, while tile (5, 5) gives 1 and is whole. The high power keeps the band
// of shrinking tiles narrow.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const float n = _gridSize.width * time + _gridSize.height * time;
    // At time 0 the front has no extent; 1 shows every tile whole and avoids dividing by zero.
    if (n == 0.0f) return 1.0f;
    return std::pow((pos.width + pos.height) / n, 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) { setTile(pos, getInitialTile(pos)); }

// An empty quad has all its corners on one point, so the tile covers no area.
void FadeOutTRTiles::turnOffTile(const Vec2& pos) { setTile(pos, Quad3{}); }

// Pulls the four corners towards the tile's centre. A distance of 1 leaves the tile as it was and
// 0 shrinks it to a point; with 20 wide cells, 0.25 moves each side in by 10 * 0.75 = 7.5 and
// leaves a width of 5.
void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    Quad3 q = getInitialTile(pos);
    const Vec2 half = grid->getStep() / 2.0f;
    const float k = 1 - distance;
    q.bl.x += half.x * k;
    q.bl.y += half.y * k;
    q.br.x -= half.x * k;
    q.br.y += half.y * k;
    q.tl.x += half.x * k;
    q.tl.y -= half.y * k;
    q.tr.x -= half.x * k;
    q.tr.y -= half.y * k;
    setTile(pos, q);
}

void FadeOutTRTiles::update(float time) {
    if (!writableGrid()) return;
    const int w = saturatingCast<int>(_gridSize.width);
    const int h = saturatingCast<int>(_gridSize.height);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const Vec2 pos = actiontiledgrid::cell(i, j);
            const float distance = testFunc(Size(pos.x, pos.y), time);
            // Values of 1 and above mean the front hasn't reached the tile. They must go to
            // turnOnTile, since transformTile would enlarge the tile with a negative factor.
            if (distance == 0)
                turnOffTile(pos);
            else if (distance < 1)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
    }
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
    return createAction<FadeOutBLTiles>([&](FadeOutBLTiles* a) { return a->initWithDuration(duration, gridSize); });
}

FadeOutBLTiles* FadeOutBLTiles::clone() const { return create(_duration, _gridSize); }

// Here the front is the numerator and moves back as time passes, so the tiles at the top right
// fade first. On a 10 x 10 grid at time 0.5, tile (9, 9) gives (10 / 18) to the sixth power, about
// 0.03, while tile (5, 5) is still whole.
float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    const float s = pos.width + pos.height;
    // The tile at (0, 0) has a zero sum, and gets the value for a whole tile in place of a
    // division by zero.
    if (s == 0.0f) return 1.0f;
    return std::pow((_gridSize.width * (1 - time) + _gridSize.height * (1 - time)) / s, 6.0f);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
    return createAction<FadeOutUpTiles>([&](FadeOutUpTiles* a) { return a->initWithDuration(duration, gridSize); });
}

FadeOutUpTiles* FadeOutUpTiles::clone() const { return create(_duration, _gridSize); }

// Only the row counts, so a row fades as one, the lowest first. With 10 rows at time 0.5, row 2
// gives 0.4 to the sixth power, about 0.004, and rows from 5 up are whole.
float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    const float n = _gridSize.height * time;
    if (n == 0.0f) return 1.0f;
    return std::pow(pos.height / n, 6.0f);
}

// Closes the tile in height only. Its width stays, so the tiles of a row shrink to a line together
// and show no gaps between columns.
void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    Quad3 q = getInitialTile(pos);
    const float dy = grid->getStep().y / 2.0f * (1 - distance);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
    return createAction<FadeOutDownTiles>([&](FadeOutDownTiles* a) { return a->initWithDuration(duration, gridSize); });
}

FadeOutDownTiles* FadeOutDownTiles::clone() const { return create(_duration, _gridSize); }

float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    // Row 0 would divide by zero, so a small positive row stands in for it. It still fades last,
    // as it is below every other row, and at time 1 the numerator makes the result 0 for all rows.
    const float row = pos.height > 0 ? pos.height : 0.1f;
    return std::pow(_gridSize.height * (1 - time) / row, 6.0f);
}

// ------------------------------------------------------------ TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) { return create(duration, gridSize, 0); }

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, int seed) {
    return createAction<TurnOffTiles>([&](TurnOffTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, int seed) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _seed = seed;
    return true;
}

TurnOffTiles* TurnOffTiles::clone() const { return create(_duration, _gridSize, _seed); }

void TurnOffTiles::shuffle(unsigned int* array, unsigned int len) {
    if (array) actiontiledgrid::shuffleOrder(array, len);
}

void TurnOffTiles::turnOnTile(const Vec2& pos) { setTile(pos, getInitialTile(pos)); }

void TurnOffTiles::turnOffTile(const Vec2& pos) { setTile(pos, Quad3{}); }

// The order is made once per start and then kept. Shuffling during updates would make hidden tiles
// flicker back.
void TurnOffTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    _tilesOrder.clear();
    _tilesCount = 0;
    if (!writableGrid()) return;
    _tilesCount = saturatingCast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder = actiontiledgrid::startOrder(_seed, _tilesCount);
}

void TurnOffTiles::update(float time) {
    // The grid is fetched once: the order only names cells inside it.
    TiledGrid3D* grid = writableGrid();
    if (!grid || _tilesOrder.empty()) return;
    const float hidden = time * static_cast<float>(_tilesCount);
    // The number of tiles to hide: 100 tiles at time 0.25 give 25. A negative or NaN product hides
    // none, and a time past 1 is held to the tile count.
    const unsigned int l =
        hidden > 0 ? saturatingCast<unsigned int>(std::fmin(hidden, static_cast<float>(_tilesCount))) : 0;
    const auto h = saturatingCast<unsigned int>(_gridSize.height);
    // Writes every tile each time, hidden or original. The first l entries of the order are the
    // hidden ones, so rising time only adds to them and falling time brings tiles back.
    for (unsigned int n = 0; n < _tilesCount; ++n) {
        const unsigned int o = _tilesOrder[n];
        // Turns the index back into column and row: with 3 rows, index 7 is column 2, row 1.
        const Vec2 pos(static_cast<float>(saturatingCast<unsigned int>(static_cast<float>(o) / _gridSize.height)),
                       static_cast<float>(o % h));
        grid->setTile(pos, n < l ? Quad3{} : grid->getOriginalTile(pos));
    }
}

// ------------------------------------------------------------ WavesTiles3D, JumpTiles3D

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createAction<WavesTiles3D>(
        [&](WavesTiles3D* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    return true;
}

WavesTiles3D* WavesTiles3D::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void WavesTiles3D::update(float time) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    // One wave is a full turn of 2 pi, so a whole number of waves ends at the height where it
    // began.
    const float phase = time * actiontiledgrid::kPi * static_cast<float>(_waves) * 2;
    const float amp = _amplitude * _amplitudeRate;
    actiontiledgrid::forEachTile(grid, _gridSize, [&](int, int, Quad3& q) {
        // The tile's place shifts the phase by 0.01 radians per unit, so the wave travels along
        // the diagonal. All four corners take the height found for the bottom left one, which
        // keeps the tile flat, and it replaces their original z.
        const float z = std::sin(phase + (q.bl.y + q.bl.x) * 0.01f) * amp;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    });
}

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    return createAction<JumpTiles3D>(
        [&](JumpTiles3D* a) { return a->initWithDuration(duration, gridSize, numberOfJumps, amplitude); });
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _jumps = numberOfJumps;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    return true;
}

JumpTiles3D* JumpTiles3D::clone() const { return create(_duration, _gridSize, _jumps, _amplitude); }

void JumpTiles3D::update(float time) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    const float jumps = time * static_cast<float>(_jumps) * 2;
    const float a = std::sin(actiontiledgrid::kPi * jumps) * _amplitude * _amplitudeRate;
    // Half a turn ahead of a, hence its opposite. With 2 jumps at time 0.125, jumps is 0.5: a is
    // the full amplitude up and b the full amplitude down.
    const float b = std::sin(actiontiledgrid::kPi * (jumps + 1)) * _amplitude * _amplitudeRate;
    actiontiledgrid::forEachTile(grid, _gridSize, [&](int i, int j, Quad3& q) {
        // Splits the tiles like a chessboard, so tiles that share an edge move in opposite
        // directions.
        const float dz = (i + j) % 2 == 0 ? a : b;
        q.bl.z += dz;
        q.br.z += dz;
        q.tl.z += dz;
        q.tr.z += dz;
    });
}

// ------------------------------------------------------------ SplitRows, SplitCols

SplitRows* SplitRows::create(float duration, unsigned int rows) {
    return createAction<SplitRows>([&](SplitRows* a) { return a->initWithDuration(duration, rows); });
}

// The grid is one column wide with a tile for each row, which is why update visits column 0 alone.
bool SplitRows::initWithDuration(float duration, unsigned int rows) {
    _rows = rows;
    return GridAction::initWithDuration(duration, Size(1, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const { return create(_duration, _rows); }

void SplitRows::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    SceneHost* host = SceneHost::get();
    // Read at each start, so a run uses the window size of that moment. Without a host the size is
    // zero and the rows stay where they are.
    _winSize = host ? host->getWinSizeInPixels() : Size::ZERO;
}

void SplitRows::update(float time) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    const int h = saturatingCast<int>(_gridSize.height);
    for (int j = 0; j < h; ++j) {
        const Vec2 pos = actiontiledgrid::cell(0, j);
        Quad3 q = grid->getOriginalTile(pos);
        // Even rows go left and odd rows right, by the full window width at time 1. In an 800 wide
        // window at time 0.25, row 0 moves by -200 and row 1 by 200.
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        const float dx = direction * _winSize.width * time;
        q.bl.x += dx;
        q.br.x += dx;
        q.tl.x += dx;
        q.tr.x += dx;
        grid->setTile(pos, q);
    }
}

SplitCols* SplitCols::create(float duration, unsigned int cols) {
    return createAction<SplitCols>([&](SplitCols* a) { return a->initWithDuration(duration, cols); });
}

// The counterpart of the row split: one row with a tile for each column, so update visits row 0
// alone.
bool SplitCols::initWithDuration(float duration, unsigned int cols) {
    _cols = cols;
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1));
}

SplitCols* SplitCols::clone() const { return create(_duration, _cols); }

void SplitCols::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    SceneHost* host = SceneHost::get();
    // Fixes the sliding distance for the whole run; a zero size leaves the columns in place.
    _winSize = host ? host->getWinSizeInPixels() : Size::ZERO;
}

void SplitCols::update(float time) {
    TiledGrid3D* grid = writableGrid();
    if (!grid) return;
    const int w = saturatingCast<int>(_gridSize.width);
    for (int i = 0; i < w; ++i) {
        const Vec2 pos = actiontiledgrid::cell(i, 0);
        Quad3 q = grid->getOriginalTile(pos);
        // Even columns move down and odd ones up, by the full window height at time 1.
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        const float dy = direction * _winSize.height * time;
        q.bl.y += dy;
        q.br.y += dy;
        q.tl.y += dy;
        q.tr.y += dy;
        grid->setTile(pos, q);
    }
}

}  // namespace cairn
