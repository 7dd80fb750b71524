#pragma once
// Renders a target node and its own children through a grid: while the grid
// is active they draw into the grid's texture, which is then drawn as the
// grid's mesh.

#include "base/Geometry.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    static NodeGrid* create(const Rect& rect);

    GridBase* getGrid() { return _nodeGrid; }
    const GridBase* getGrid() const { return _nodeGrid; }
    void setGrid(GridBase* grid);
    // Not a child: visited inside the grid only. The node itself, an
    // ancestor, a node that holds it and one past the depth limit are
    // refused with a log line.
    void setTarget(Node* target);
    Node* linkedNode() const override { return _gridTarget; }
    Node* getTarget() const { return _gridTarget; }
    // Handed to the grids the grid actions create; an existing grid keeps its own.
    void setGridRect(const Rect& gridRect) { _gridRect = gridRect; }
    const Rect& getGridRect() const { return _gridRect; }

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    NodeGrid() = default;

protected:
    ~NodeGrid() override;
    void onGridBeginDraw();
    void onGridEndDraw();

    Node* _gridTarget = nullptr;
    GridBase* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect;
    bool _visiting = false;
};

}  // namespace cairn
