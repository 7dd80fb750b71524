#pragma once
// Bends a vertex grid like a page turned from the bottom-right corner
// towards the left edge of the grid rectangle. Its grid blits with the depth
// test on, so the page's folded halves cover each other.

#include "actions/ActionGrid.h"

namespace cairn {

class PageTurn3D : public Grid3DAction {
public:
    static PageTurn3D* create(float duration, const Size& gridSize);

    GridBase* getGrid() override;
    PageTurn3D* clone() const override;
    void update(float time) override;
};

}  // namespace cairn
