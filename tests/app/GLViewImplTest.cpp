// The platform GL view over a headless surface: resolution policies seen
// through touches at pixel positions, the platform view's touch limit and
// mouse finger, text input and keyboard notices.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/IMEDelegate.h"
#include "core/Touch.h"
#include "view/EAGLView.h"
#include "view/GLViewImpl.h"
#include "platform/AppLifecycle.h"
#include "platform/DeviceServices.h"
#include "platform/RunLoop.h"

using namespace cairn;

namespace {

// A GL view made by the platform class on a 200 x 100 pixel surface
// (100 x 50 points at scale 2), given to the Director.
class PlatformViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::deviceSettings().screenScale = 2.0f;
        CCEAGLView::setUseWindow(false);
        _view = GLViewImpl::createWithRect("test", Rect(0, 0, 100, 50));
        ASSERT_NE(_view, nullptr);
        Director::getInstance()->setOpenGLView(_view);
        _eagl = _view->eaglView();
    }
    void TearDown() override {
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
    }
    // One finger down and up at a pixel position; the listener's view and
    // GL locations at the began event.
    void tap(float px, float py, Vec2& inView, Vec2& inGL) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch* t, Event*) {
            inView = t->getLocationInView();
            inGL = t->getLocation();
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        PlatformTouch finger;
        finger.id = 42;
        finger.x = px / _eagl->contentScaleFactor();
        finger.y = py / _eagl->contentScaleFactor();
        _eagl->touchesBegan({finger});
        _eagl->touchesEnded({finger});
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    }

    GLViewImpl* _view = nullptr;
    CCEAGLView* _eagl = nullptr;
};

}  // namespace

TEST_F(PlatformViewTest, TakesItsSizeFromThePlatformView) {
    EXPECT_EQ(_eagl->getWidth(), 200);
    EXPECT_EQ(_eagl->getHeight(), 100);
    EXPECT_EQ(_view->getFrameSize().width, 200);
    EXPECT_EQ(_view->getDesignResolutionSize().height, 100);
    EXPECT_TRUE(_view->isOpenGLReady());
    EXPECT_TRUE(_view->isRetinaDisplay());
    // A view made by the GL view itself takes several fingers.
    EXPECT_TRUE(_eagl->isMultipleTouchEnabled());
}

TEST_F(PlatformViewTest, TouchesReachListenersInDesignCoordinatesUnderEveryPolicy) {
    struct Case {
        ResolutionPolicy policy;
        Vec2 inView;  // design points, origin top left
        float designHeight;
    };
    // Surface 200 x 100 pixels, design 100 x 100, finger at pixel (150, 20).
    const Case cases[] = {
        {ResolutionPolicy::STRETCH, Vec2(75, 20), 100},        // scales 2 and 1
        {ResolutionPolicy::COVER, Vec2(75, 35), 100},          // scale 2, viewport y -50
        {ResolutionPolicy::CONTAIN, Vec2(100, 20), 100},       // scale 1, viewport x 50
        {ResolutionPolicy::MATCH_HEIGHT, Vec2(150, 20), 100},  // design width becomes 200
        {ResolutionPolicy::MATCH_WIDTH, Vec2(75, 10), 50},     // design height becomes 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        _view->setDesignResolutionSize(100, 100, c.policy);
        Vec2 inView, inGL;
        tap(150, 20, inView, inGL);
        EXPECT_NEAR(inView.x, c.inView.x, 1e-3);
        EXPECT_NEAR(inView.y, c.inView.y, 1e-3);
        EXPECT_NEAR(inGL.x, c.inView.x, 1e-2);
        EXPECT_NEAR(inGL.y, c.designHeight - c.inView.y, 1e-2);
    }
}

TEST_F(PlatformViewTest, AtMostTenTouchesOfOneReportReachTheGLView) {
    size_t began = 0;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) { began = touches.size(); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    std::vector<PlatformTouch> fingers(11);
    for (size_t i = 0; i < fingers.size(); ++i) {
        fingers[i].id = static_cast<intptr_t>(100 + i);
        fingers[i].x = static_cast<float>(i);
        fingers[i].y = 5;
    }
    _eagl->touchesBegan(fingers);
    EXPECT_EQ(began, 10u);
    EXPECT_EQ(_view->getAllTouches().size(), 10u);
    _eagl->touchesCancelled(fingers);
    EXPECT_TRUE(_view->getAllTouches().empty());
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(PlatformViewTest, TheMouseIsOneFingerFromDownToUp) {
    std::vector<std::string> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    auto note = [&seen](const char* what, Touch* t) {
        seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t->getLocationInView().x)) + "," +
                       std::to_string(static_cast<int>(t->getLocationInView().y)) + " id " +
                       std::to_string(t->getID()));
    };
    listener->onTouchBegan = [&](Touch* t, Event*) {
        note("began", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { note("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { note("ended", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    using Type = os::WindowEvent::Type;
    auto send = [this](Type type, float x, float y) {
        os::WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        _eagl->handleWindowEvent(e);
    };
    send(Type::MouseDown, 10, 20);
    send(Type::MouseMove, 30, 40);
    send(Type::MouseUp, 50, 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 10,20 id 0", "moved 30,40 id 0", "ended 50,60 id 0"}));
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

namespace {
struct Typist : IMEDelegate {
    std::string text;
    int backspaces = 0;
    std::vector<KeyboardNotificationInfo> shown;
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* t, size_t len) override { text.append(t, len); }
    void deleteBackward() override { ++backspaces; }
    void keyboardWillShow(KeyboardNotificationInfo& info) override { shown.push_back(info); }
};
}  // namespace

TEST_F(PlatformViewTest, TypedTextReachesTheAttachedClientOnlyWhileTheKeyboardIsOpen) {
    Typist typist;
    ASSERT_TRUE(typist.attachWithIME());
    using Type = os::WindowEvent::Type;
    os::WindowEvent key;
    key.type = Type::Text;
    key.text = "a";
    _eagl->handleWindowEvent(key);  // the view is not first responder yet
    EXPECT_EQ(typist.text, "");

    _view->setIMEKeyboardState(true);
    EXPECT_TRUE(_eagl->isFirstResponder());
    key.text = "h\xC3\xA9";
    _eagl->handleWindowEvent(key);
    os::WindowEvent back;
    back.type = Type::Backspace;
    _eagl->handleWindowEvent(back);
    EXPECT_EQ(typist.text, "h\xC3\xA9");
    EXPECT_EQ(typist.backspaces, 1);

    // Composed text is dispatched once, when it is committed.
    const std::string composing = "ni";
    _eagl->setMarkedText(&composing);
    EXPECT_EQ(typist.text, "h\xC3\xA9");
    _eagl->unmarkText();
    _eagl->unmarkText();
    EXPECT_EQ(typist.text, "h\xC3\xA9ni");

    _view->setIMEKeyboardState(false);
    EXPECT_FALSE(_eagl->isFirstResponder());
    EXPECT_TRUE(_eagl->isUseUITextField());
    _eagl->handleWindowEvent(key);
    EXPECT_EQ(typist.text, "h\xC3\xA9ni");
    typist.detachWithIME();
}

TEST_F(PlatformViewTest, KeyboardFramesArriveInDesignCoordinatesAndCanBeReplayed) {
    Typist typist;
    _eagl->didMoveToWindow();
    // COVER on 200 x 100 with design 100 x 100: scale 2, viewport y -50.
    _view->setDesignResolutionSize(100, 100, ResolutionPolicy::COVER);
    os::Notice notice;
    notice.name = os::kKeyboardWillShowNotice;
    notice.beginFrame = Rect(0, 50, 100, 0);  // points, origin top left, below the view
    notice.endFrame = Rect(0, 30, 100, 20);   // the bottom 20 points
    notice.duration = 0.25;
    os::NoticeCenter::shared().post(notice);
    ASSERT_EQ(typist.shown.size(), 1u);
    const KeyboardNotificationInfo& info = typist.shown[0];
    // end: flipped y 0, in pixels (0, 0, 200, 40), grown by the 50 pixel
    // overhang, then halved into design points.
    EXPECT_NEAR(info.end.origin.y, 0, 1e-3);
    EXPECT_NEAR(info.end.size.width, 100, 1e-3);
    EXPECT_NEAR(info.end.size.height, 45, 1e-3);
    // begin: flipped y 0, moved down by the overhang, height 0 + 50 pixels.
    EXPECT_NEAR(info.begin.origin.y, -25, 1e-3);
    EXPECT_NEAR(info.begin.size.height, 25, 1e-3);
    EXPECT_FLOAT_EQ(info.duration, 0.25f);

    // A second edit box clicked: the stored notice is posted again.
    _eagl->doAnimationWhenAnotherEditBeClicked();
    ASSERT_EQ(typist.shown.size(), 2u);
    EXPECT_NEAR(typist.shown[1].end.size.height, 45, 1e-3);

    os::Notice didShow = notice;
    didShow.name = os::kKeyboardDidShowNotice;
    os::NoticeCenter::shared().post(didShow);
    EXPECT_TRUE(_eagl->isKeyboardShown());
    os::Notice didHide = notice;
    didHide.name = os::kKeyboardDidHideNotice;
    os::NoticeCenter::shared().post(didHide);
    EXPECT_FALSE(_eagl->isKeyboardShown());
    EXPECT_TRUE(_eagl->caretRectForPosition().equals(Rect()));

    // The edit box's slide moves the view up by design points, and back.
    _eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, 10);
    EXPECT_NEAR(_eagl->frame().origin.y, _eagl->originalRect().origin.y - 10, 1e-3);  // 10 x 2 / 2
    _eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, -5);
    EXPECT_NEAR(_eagl->frame().origin.y, _eagl->originalRect().origin.y, 1e-3);
}

TEST_F(PlatformViewTest, ATouchOnTheSurfaceClosesANativeKeyboard) {
    struct Field : NativeTextInput {
        bool responder = true;
        bool isFirstResponder() const override { return responder; }
        void resignFirstResponder() override { responder = false; }
    } field;
    _eagl->addSubview(&field);
    _eagl->didMoveToWindow();
    os::Notice didShow;
    didShow.name = os::kKeyboardDidShowNotice;
    os::NoticeCenter::shared().post(didShow);
    PlatformTouch finger;
    finger.id = 7;
    _eagl->touchesBegan({finger});
    _eagl->touchesEnded({finger});
    EXPECT_FALSE(field.responder);
    _eagl->removeSubview(&field);
}

TEST_F(PlatformViewTest, SafeAreaWithoutInsetsIsTheVisibleDesignArea) {
    _view->setDesignResolutionSize(100, 100, ResolutionPolicy::CONTAIN);
    Rect safe = _view->getSafeAreaRect();
    EXPECT_NEAR(safe.origin.x, 0, 1e-2);
    EXPECT_NEAR(safe.origin.y, 0, 1e-2);
    EXPECT_NEAR(safe.size.width, 100, 1e-2);
    EXPECT_NEAR(safe.size.height, 100, 1e-2);
    // Insets of 5 points top and 10 bottom (10 and 20 pixels at scale 1 design).
    _eagl->setSafeAreaInsets(CCEAGLView::EdgeInsets{5, 0, 10, 0});
    safe = _view->getSafeAreaRect();
    EXPECT_NEAR(safe.origin.y, 20, 1e-2);
    EXPECT_NEAR(safe.size.height, 70, 1e-2);
}

TEST(GLViewAttrs, ConvertAttrsMapsTheGameAttributesToRGBA8AndDepthStencil) {
    GLContextAttrs game = {8, 8, 8, 8, 24, 8, 0};
    GLView::setGLContextAttrs(game);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), "EAGLColorFormatRGBA8");
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);
    GLContextAttrs low = {5, 6, 5, 0, 0, 0, 0};
    GLView::setGLContextAttrs(low);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0u);
    GLContextAttrs odd = {4, 4, 4, 4, 16, 0, 0};  // leaves both as they were
    GLView::setGLContextAttrs(odd);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0u);
    GLView::setGLContextAttrs(game);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(CCEAGLView::convertPixelFormat("EAGLColorFormat565"), 0x8D62u);
    EXPECT_EQ(CCEAGLView::convertPixelFormat("anything else"), 0x8058u);
}

TEST_F(PlatformViewTest, WindowFocusAndCloseDriveTheLifecycle) {
    os::AppLifecycle& app = os::AppLifecycle::shared();
    app.reset();
    os::RunLoop::main().reset();
    app.becomeActive();
    using Type = os::WindowEvent::Type;
    auto send = [this](Type type) {
        os::WindowEvent e;
        e.type = type;
        _eagl->handleWindowEvent(e);
    };
    send(Type::FocusLost);
    EXPECT_EQ(app.state(), os::AppState::Background);
    send(Type::FocusGained);
    EXPECT_EQ(app.state(), os::AppState::Active);
    send(Type::Minimized);
    EXPECT_EQ(app.state(), os::AppState::Background);
    send(Type::Restored);
    EXPECT_EQ(app.state(), os::AppState::Active);
    EXPECT_FALSE(os::RunLoop::main().isStopped());
    send(Type::CloseRequested);
    EXPECT_TRUE(os::RunLoop::main().isStopped());
    os::RunLoop::main().reset();
    app.reset();
}

// Discarding the depth buffer at the swap must name it the way the bound
// framebuffer does; otherwise every frame leaves an INVALID_ENUM that the next
// GL check reports as its own.
TEST_F(PlatformViewTest, SwappingAViewWithDepthLeavesNoGLError) {
    CCEAGLView* view = CCEAGLView::viewWithFrame(Rect(0, 0, 16, 16), "EAGLColorFormatRGBA8", 0x88F0);
    ASSERT_NE(view, nullptr);
    view->makeContextCurrent();
    while (glGetError() != GL_NO_ERROR) {
    }
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    _eagl->makeContextCurrent();
}
