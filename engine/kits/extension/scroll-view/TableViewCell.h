#pragma once
// The node class of a table view's cell: a node with the index of the row
// it shows (-1 while it sits in the free list).
#include <sys/types.h>

#include "scene2d/Node.h"

namespace cairn {
namespace extension {

class TableViewCell : public Node {
public:
    static constexpr ssize_t kInvalidIndex = -1;

    TableViewCell() { declareDrawnRect<TableViewCell>(DrawnRect::NOTHING); }
    static TableViewCell* create();

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    void reset() { _idx = kInvalidIndex; }

private:
    ssize_t _idx = kInvalidIndex;
};

}  // namespace extension
}  // namespace cairn
