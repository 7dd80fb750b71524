/*
 * Provides the grid that an effect deforms and decides whether the effect may write to it. At
 * start GridAction finds the NodeGrid, then either takes over its present grid or installs one
 * built by the subclass's getGrid, and records the outcome in _gridWritable. The vertex and tile
 * subclasses go through writableGrid for each access, so an effect without a matching grid does
 * nothing. ReuseGrid and StopGrid are instant actions that change the state of the node's grid for
 * the actions around them.
 */
#include "actions/ActionGrid.h"

#include <climits>
#include <cmath>

#include "base/Log.h"
#include "scene2d/NodeGrid.h"

namespace cairn {

namespace actiongrid {
bool sameSize(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }

// The effects index the grid's arrays by whole cells; a fractional or
// negative size does not describe them.
bool wholeSize(const Size& s) {
    // Zero is accepted, and a NaN is refused because its comparisons are false.
    return s.width >= 0 && s.height >= 0 && s.width == std::floor(s.width) && s.height == std::floor(s.height);
}

// Null for a null target, without a log line; a target of another class is logged under the
// action's name.
NodeGrid* gridNodeOf(Node* target, const char* action) {
    if (!target) return nullptr;
    auto* node = dynamic_cast<NodeGrid*>(target);
    if (!node) log("%s::startWithTarget error: the target is not a NodeGrid", action);
    return node;
}
}  // namespace actiongrid

// ------------------------------------------------------------ GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
    // The size is not checked here; writableGrid refuses a fractional or negative one later.
    ActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return true;
}

ActionInterval* GridAction::reverse() const { return ReverseTime::create(const_cast<GridAction*>(this)); }

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared first, so that each early return below leaves the action unable to write, even if an
    // earlier run had a grid.
    _gridWritable = false;
    _gridNodeTarget = actiongrid::gridNodeOf(target, "GridAction");
    if (!_gridNodeTarget) return;
    GridBase* grid = _gridNodeTarget->getGrid();
    // A grid asking for reuse is either taken over or left as it is; it is not replaced, even when
    // it does not fit.
    if (grid && grid->getReuseGrid() > 0) {
        if (grid->isActive() && actiongrid::sameSize(grid->getGridSize(), _gridSize)) {
            grid->reuse();
            _gridWritable = true;
        } else {
            log("GridAction::startWithTarget: the grid asked for reuse is inactive or of another size; "
                "this action leaves it alone");
        }
        return;
    }
    if (grid && grid->isActive()) grid->setActive(false);
    // getGrid is virtual and reads the node's rectangle through _gridNodeTarget, so that has to be
    // set by now. It may return null, in which case the node is left without a grid and the action
    // without write access.
    GridBase* fresh = getGrid();
    _gridNodeTarget->setGrid(fresh);
    if (fresh) {
        fresh->setActive(true);
        _gridWritable = true;
    }
}

void GridAction::stop() {
    _gridNodeTarget = nullptr;
    _gridWritable = false;
    ActionInterval::stop();
}

// ------------------------------------------------------------ Grid3DAction

GridBase* Grid3DAction::getGrid() {
    return _gridNodeTarget ? Grid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

Grid3D* Grid3DAction::writableGrid() const {
    // Everything is checked again on each call because the node's grid can be exchanged while the
    // action runs. The cast checks the kind, and the size test keeps loops over _gridSize inside
    // the grid's arrays.
    if (!_gridWritable || !_gridNodeTarget) return nullptr;
    auto* grid = dynamic_cast<Grid3D*>(_gridNodeTarget->getGrid());
    if (!grid || !grid->getVertices() || !actiongrid::wholeSize(_gridSize) ||
        !actiongrid::sameSize(grid->getGridSize(), _gridSize))
        return nullptr;
    return grid;
}

// The upper bounds are included, as vertices lie on both ends of a row of cells: a 4 by 3 grid has
// a vertex (4, 3), but none at (5, 3) or (1.5, 0).
bool Grid3DAction::inGrid(const Vec2& p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= _gridSize.width && p.y <= _gridSize.height && p.x == std::floor(p.x) &&
           p.y == std::floor(p.y);
}

Vec3 Grid3DAction::getInitialVertex(const Vec2& position) const {
    Grid3D* grid = writableGrid();
    return grid && inGrid(position) ? grid->getOriginalVertex(position) : Vec3(0, 0, 0);
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    Grid3D* grid = writableGrid();
    if (grid && inGrid(position)) grid->setVertex(position, vertex);
}

Rect Grid3DAction::getGridRect() const {
    // Reading the rectangle does not need write access, so this also answers for a grid the action
    // must leave alone.
    const GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    return grid ? grid->getGridRect() : Rect::ZERO;
}

// ------------------------------------------------------------ TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid() {
    return _gridNodeTarget ? TiledGrid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

TiledGrid3D* TiledGrid3DAction::writableGrid() const {
    if (!_gridWritable || !_gridNodeTarget) return nullptr;
    auto* grid = dynamic_cast<TiledGrid3D*>(_gridNodeTarget->getGrid());
    if (!grid || !grid->getVertices() || !actiongrid::wholeSize(_gridSize) ||
        !actiongrid::sameSize(grid->getGridSize(), _gridSize))
        return nullptr;
    return grid;
}

// Tiles are the cells themselves, so the upper bounds are excluded: the last tile of a 4 by 3 grid
// is (3, 2).
bool TiledGrid3DAction::inGrid(const Vec2& p) const {
    return p.x >= 0 && p.y >= 0 && p.x < _gridSize.width && p.y < _gridSize.height && p.x == std::floor(p.x) &&
           p.y == std::floor(p.y);
}

Quad3 TiledGrid3DAction::getInitialTile(const Vec2& position) const {
    TiledGrid3D* grid = writableGrid();
    return grid && inGrid(position) ? grid->getOriginalTile(position) : Quad3{};
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
    TiledGrid3D* grid = writableGrid();
    if (grid && inGrid(position)) grid->setTile(position, coords);
}

// ------------------------------------------------------------ StopGrid, ReuseGrid

StopGrid* StopGrid::create() {
    return createAction<StopGrid>([](StopGrid*) { return true; });
}

void StopGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    NodeGrid* node = actiongrid::gridNodeOf(target, "StopGrid");
    GridBase* grid = node ? node->getGrid() : nullptr;
    if (grid && grid->isActive()) grid->setActive(false);
}

ReuseGrid* ReuseGrid::create(int times) {
    return createAction<ReuseGrid>([times](ReuseGrid* a) { return a->initWithTimes(times); });
}

bool ReuseGrid::initWithTimes(int times) {
    _times = times;
    return true;
}

void ReuseGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    NodeGrid* node = actiongrid::gridNodeOf(target, "ReuseGrid");
    GridBase* grid = node ? node->getGrid() : nullptr;
    // An inactive grid keeps its count.
    if (!grid || !grid->isActive()) return;
    // Saturates rather than overflow the signed count.
    const long long sum = static_cast<long long>(grid->getReuseGrid()) + _times;
    // The times are added to what is still pending: a count of 1 and 2 more times make 3.
    grid->setReuseGrid(static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum)));
}

}  // namespace cairn
