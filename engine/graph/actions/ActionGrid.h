#pragma once
// Grid actions deform what a NodeGrid shows by moving the vertices (Grid3D)
// or tiles (TiledGrid3D) of its grid. Effects read the grid's original
// positions and write its current ones, so a frame does not depend on the
// frames before it.
//
// At start an action reuses the node's grid when that grid asks for reuse
// (reuse count >= 1), is active and has the action's size; otherwise, when
// no reuse is asked for, it gives the node a fresh grid of its own. An action
// that got neither (a grid asking for reuse that is inactive or of another
// size, a target that is not a NodeGrid, a grid that failed to build) skips
// its updates rather than write into a grid whose arrays it does not match.
// The grid stays on the node, active and deformed, after the action ends.
// Effects: actions/ActionGrid3D.h, actions/ActionTiledGrid.h,
// actions/ActionPageTurn3D.h.

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Geometry.h"
#include "base/Vec3.h"
#include "base/WeakPtr.h"
#include "scene2d/GridBase.h"

namespace cairn {

class NodeGrid;

class GridAction : public ActionInterval {
public:
    bool initWithDuration(float duration, const Size& gridSize);

    void startWithTarget(Node* target) override;
    // Forgets the node grid, which may go before the action does.
    void stop() override;
    GridAction* clone() const override { return nullptr; }
    // Time reversed around a clone.
    ActionInterval* reverse() const override;
    // A new grid of this action's kind and size over the node grid's
    // rectangle; none before the action runs on a node grid, or for the base.
    virtual GridBase* getGrid() { return nullptr; }
    const Size& getGridSize() const { return _gridSize; }

protected:
    Size _gridSize;
    // Weak: a script may keep the action past the node grid it ran on.
    WeakPtr<NodeGrid> _gridNodeTarget;
    // Set at start when the node's grid is one this action made or reused.
    bool _gridWritable = false;
};

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // Outside a writable grid of this size: (0, 0, 0) and no write.
    Vec3 getInitialVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const { return getInitialVertex(position); }
    void setVertex(const Vec2& position, const Vec3& vertex);
    Rect getGridRect() const;

protected:
    // The node's vertex grid when this action may write it, else null.
    Grid3D* writableGrid() const;
    bool inGrid(const Vec2& position) const;
};

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // Outside a writable grid of this size: an all-zero tile and no write.
    Quad3 getInitialTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const { return getInitialTile(position); }
    void setTile(const Vec2& position, const Quad3& coords);

protected:
    TiledGrid3D* writableGrid() const;
    bool inGrid(const Vec2& position) const;
};

// Switches the node's active grid off; the grid stays on the node.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    void startWithTarget(Node* target) override;
    StopGrid* clone() const override { return create(); }
    StopGrid* reverse() const override { return create(); }
};

// Lets the next `times` grid actions of the same size continue from the
// node's deformed grid instead of a fresh one.
class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);
    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override { return create(_times); }
    ReuseGrid* reverse() const override { return create(_times); }

protected:
    int _times = 0;
};

}  // namespace cairn
