// The GL view's active touches as scripts see them.
#include <cstdint>
#include <string>

#include "BindingsTestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

using DeviceOverridesTest = BindingsTest;

// Touches are fed to the view from C++ and read back through Lua before, during and after the
// press.
TEST_F(DeviceOverridesTest, ActiveTouchesAsAnArray) {
    run("view = cc.Director:getInstance():getOpenGLView()");
    // With nothing pressed the result is still a table, of length 0, not nil.
    EXPECT_EQ(eval("", "#view:getAllTouches() .. type(view:getAllTouches())"), "0table");

    intptr_t ids[2] = {7, 9};
    float xs[2] = {10, 20};
    float ys[2] = {30, 40};
    director->getOpenGLView()->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(eval("local t = view:getAllTouches()", "#t .. tolua.type(t[1]) .. tolua.type(t[2])"), "2cc.Touchcc.Touch");
    // The same ids, 7 and 9, end both touches, so the list is empty again.
    director->getOpenGLView()->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ(eval("", "#view:getAllTouches()"), "0");
    // The receiver is not counted as an argument.
    EXPECT_EQ(errorOf("view:getAllTouches(1)"),
              "cc.GLView:getAllTouches has wrong number of arguments: 1, was expecting 0 \n");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
