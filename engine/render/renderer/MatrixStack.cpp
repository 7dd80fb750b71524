/*
 * Reports refused pops and projection indices past the last stack, and puts every stack back to
 * one identity matrix.
 */
#include "renderer/MatrixStack.h"

#include "base/Log.h"

namespace cairn {

void MatrixStack::refusePop(const char* what) { log("Director: refused to pop the last %s matrix", what); }

MatrixStack* MatrixStacks::projectionAt(size_t index) {
    if (index >= projections.size()) {
        log("Director: no projection matrix stack %zu (%zu stacks)", index, projections.size());
        return nullptr;
    }
    return &projections[index];
}

void MatrixStacks::reset() {
    modelView.reset();
    // Destroys the old stacks, so a pointer from projectionAt must not be kept across a reset.
    projections.clear();
    projections.emplace_back();
    texture.reset();
}

}  // namespace cairn
