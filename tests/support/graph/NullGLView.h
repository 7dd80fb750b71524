#pragma once
// The least a platform view has to supply, for tests that need the Director
// to have a view but draw nowhere (or on a context of their own): the touch
// routing, sizes and policies are the base class's.
#include <functional>

#include "view/GLView.h"

namespace cairn {
namespace test {

class NullGLView : public GLView {
public:
    // A view of `width` x `height` pixels laid out in a design resolution of
    // the same size, autoreleased.
    static NullGLView* create(float width, float height);

    // As a platform view does when the Director ends: it lets itself go.
    void end() override;
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++swaps; }
    void setIMEKeyboardState(bool open) override { keyboardOpen = open; }

    int swaps = 0;
    bool keyboardOpen = false;
    // Called from end(), before the view releases itself.
    std::function<void()> onEnd;
};

}  // namespace test
}  // namespace cairn
