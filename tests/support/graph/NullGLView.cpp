/*
 * Gives tests a view that, on ending, calls its hook before release(), which may destroy the view
 * and hook together.
 */
#include "NullGLView.h"

namespace cairn {
namespace test {

NullGLView* NullGLView::create(float width, float height) {
    auto* view = new NullGLView();
    view->setFrameSize(width, height);
    view->setDesignResolutionSize(width, height, ResolutionPolicy::STRETCH);
    view->autorelease();
    return view;
}

void NullGLView::end() {
    if (onEnd) onEnd();
    release();
}

}  // namespace test
}  // namespace cairn
