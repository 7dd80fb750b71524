#pragma once
// The matrix stacks of the frame (model-view, projection, texture). Every
// node's visit pushes and pops the model-view one, so the calls are inline
// and the Director hands its stacks out once (RenderHost::matrixStacks)
// instead of taking three virtual calls per node.
#include <cstddef>
#include <vector>

#include "base/Mat4.h"

namespace cairn {

class MatrixStack {
public:
    // One identity matrix: the bottom is never popped.
    MatrixStack() { _matrices.push_back(Mat4::IDENTITY); }

    void reset() {
        _matrices.clear();
        _matrices.push_back(Mat4::IDENTITY);
    }
    const Mat4& top() const { return _matrices.back(); }
    Mat4& top() { return _matrices.back(); }
    size_t size() const { return _matrices.size(); }

    // A copy of the top.
    void push() { _matrices.push_back(_matrices.back()); }
    // `matrix` on top: push then load in one copy.
    void push(const Mat4& matrix) { _matrices.push_back(matrix); }
    void load(const Mat4& matrix) { _matrices.back() = matrix; }
    void multiply(const Mat4& matrix) { _matrices.back() *= matrix; }
    // The top is read on every draw, so a pop that would empty the stack is
    // refused (with a log line naming `what` stack).
    void pop(const char* what = "stacked") {
        if (_matrices.size() <= 1) {
            refusePop(what);
            return;
        }
        _matrices.pop_back();
    }

private:
    static void refusePop(const char* what);

    // On a vector: a deque would allocate and free a block whenever the
    // visit's depth crosses a block edge, once per node.
    std::vector<Mat4> _matrices;
};

// The Director's stacks, one object so that it is handed out once: the
// model-view stack the visit pushes, one projection stack per view drawn at
// once (at least one), and the texture stack.
struct MatrixStacks {
    MatrixStack modelView;
    std::vector<MatrixStack> projections{1};
    MatrixStack texture;

    MatrixStack& projection() { return projections.front(); }
    // Null beyond the last stack, with a log line; so do the three below.
    MatrixStack* projectionAt(size_t index);
    void pushProjection(size_t index) {
        if (MatrixStack* stack = projectionAt(index)) stack->push();
    }
    void popProjection(size_t index) {
        if (MatrixStack* stack = projectionAt(index)) stack->pop("projection");
    }
    void loadProjection(const Mat4& matrix, size_t index) {
        if (MatrixStack* stack = projectionAt(index)) stack->load(matrix);
    }
    // One identity matrix in each, one projection stack. The model-view
    // stack is reset in place: the visit holds its address.
    void reset();
};

}  // namespace cairn
