// The demo bundle launched in-process: its launch picture comes down once
// the first scene is up, and a finger put down and lifted through the GL
// view, or a window's mouse click, on one of its menu items runs that
// item's tap handler.
#include <gtest/gtest.h>

#include <string>

#include "SplashView.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "director/Director.h"
#include "view/EAGLView.h"
#include "view/GLView.h"
#include "platform/AppLifecycle.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

constexpr int kWidth = 320, kHeight = 568;

Menu* findMenu(Node* node) {
    if (!node) return nullptr;
    if (auto* menu = dynamic_cast<Menu*>(node)) return menu;
    for (Node* child : node->getChildren())
        if (Menu* menu = findMenu(child)) return menu;
    return nullptr;
}

// The centre of `item` in the surface's pixels from the top left: the
// design size is the surface size, so the point only turns upside down.
Vec2 centreOnScreen(MenuItem* item) {
    const Size size = item->getContentSize();
    const Vec2 p = item->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    return Vec2(p.x, static_cast<float>(kHeight) - p.y);
}

// A finger through the GL view's touch routing.
void tap(MenuItem* item, intptr_t finger) {
    const Vec2 p = centreOnScreen(item);
    float x = p.x, y = p.y;
    GLView* view = Director::getInstance()->getOpenGLView();
    view->handleTouchesBegin(1, &finger, &x, &y);
    view->handleTouchesEnd(1, &finger, &x, &y);
}

// A mouse click as a window reports it, through the platform view.
void click(MenuItem* item) {
    auto* eagl = static_cast<CCEAGLView*>(Director::getInstance()->getOpenGLView()->getEAGLView());
    ASSERT_NE(eagl, nullptr);
    const Vec2 p = centreOnScreen(item);
    for (auto type : {os::WindowEvent::Type::MouseDown, os::WindowEvent::Type::MouseUp}) {
        os::WindowEvent e;
        e.type = type;
        e.x = p.x;
        e.y = p.y;
        eagl->handleWindowEvent(e);
    }
}

TEST(DemoMenu, ATapThroughTheViewRunsTheItemsHandler) {
    test::TempDir data;
    test::LogCapture log;
    apptest::LaunchedApp app(std::string(CAIRN_SOURCE_DIR) + "/examples/demo/", data.path(), kWidth, kHeight);
    ASSERT_TRUE(app.launched());
    os::AppLifecycle::shared().becomeActive();
    app.turn(3);
    Scene* first = Director::getInstance()->getRunningScene();
    ASSERT_NE(first, nullptr);
    first->retain();  // kept, so the next scene cannot take its address
    Menu* menu = findMenu(first);
    ASSERT_NE(menu, nullptr) << "the demo scene has a menu";
    ASSERT_GE(menu->getChildrenCount(), 2u);

    // The last item is the sheet's disc: it only logs.
    tap(static_cast<MenuItem*>(menu->getChildren().back()), 1);
    EXPECT_TRUE(log.contains("cairn demo: menu disc"));
    const auto taps = [&log]() {
        int n = 0;
        for (const std::string& line : log.lines()) n += line.find("cairn demo: menu disc") != std::string::npos;
        return n;
    };
    click(static_cast<MenuItem*>(menu->getChildren().back()));
    EXPECT_EQ(taps(), 2) << "the window's mouse presses it too";
    EXPECT_FALSE(log.contains("cairn demo: menu fade"));

    // The first one switches scenes through a fade.
    tap(static_cast<MenuItem*>(menu->getChildren().front()), 2);
    EXPECT_TRUE(log.contains("cairn demo: menu fade"));
    app.turn(90);  // the 0.8 s fade and its last frame
    Scene* now = Director::getInstance()->getRunningScene();
    EXPECT_NE(now, first);
    EXPECT_NE(findMenu(now), nullptr) << "the second scene has the menu too";
    first->release();
}

TEST(DemoMenu, TheSplashComesDownOnceTheFirstSceneIsUp) {
    test::TempDir data;
    apptest::LaunchedApp app(std::string(CAIRN_SOURCE_DIR) + "/examples/demo/", data.path(), kWidth, kHeight);
    ASSERT_TRUE(app.launched());
    SplashImageView* splash = SplashView::getInstance()->splashImageView();
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->image, nullptr) << "the bundle ships its picture";
    EXPECT_FALSE(splash->hidden);

    os::AppLifecycle::shared().becomeActive();
    app.turn(3);
    ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(SplashView::getInstance()->splashImageView(), nullptr);
    EXPECT_TRUE(splash->hidden);
}

}  // namespace
