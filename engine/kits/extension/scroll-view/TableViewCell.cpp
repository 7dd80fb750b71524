/*
 * Makes an empty cell owned by the autorelease pool, so a caller that keeps it must retain it.
 */
#include "extension/scroll-view/TableViewCell.h"

#include <new>

namespace cairn {
namespace extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

}  // namespace extension
}  // namespace cairn
