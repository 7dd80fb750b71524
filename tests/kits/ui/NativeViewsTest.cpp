// The web view and the video player over this platform's stand-in native
// views: navigation decisions and outcomes, the base address, frames,
// visibility and the play events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NullGLView.h"
#include "UITestSupport.h"
#include "core/Scheduler.h"
#include "platform/Bundle.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"
#include "ui/WebViewImpl.h"

using namespace cairn;
using namespace cairn::experimental::ui;

namespace {

class WebViewTest : public uitest::UITest {
protected:
    WebView* webView() {
        WebView* w = WebView::create();
        w->setContentSize(Size(64, 32));
        // An address that contains "blocked" is refused, so a test picks the decision through the
        // URL alone. The question is logged before it is answered, so refused navigations leave a
        // line too.
        w->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            log.push_back("start? " + url);
            return url.find("blocked") == std::string::npos;
        });
        w->setOnDidFinishLoading([this](WebView*, const std::string& url) { log.push_back("finish " + url); });
        w->setOnDidFailLoading([this](WebView*, const std::string& url) { log.push_back("fail " + url); });
        w->setOnJSCallback([this](WebView*, const std::string& url) { log.push_back("js " + url); });
        return w;
    }
    // The native view is made on demand, so call this only after a load, a script or a render has
    // needed it.
    static os::WebContentView* native(WebView* w) { return w->getImpl()->wrapper()->webView(); }
    // The next turn of the main loop, where outcomes arrive.
    void turn() { director->getScheduler()->update(0); }

    std::vector<std::string> log;
};

TEST_F(WebViewTest, TheInterfaceSchemeReachesTheScriptCallbackAndLoadsNothing) {
    WebView* w = webView();
    w->setJavascriptInterfaceScheme("game");
    w->loadURL("game://close");
    turn();
    // The whole log is compared, which also shows that the should-start callback was not asked
    // about this address.
    EXPECT_EQ(log, std::vector<std::string>{"js game://close"});
    EXPECT_EQ(native(w)->url(), "");
    EXPECT_FALSE(native(w)->isLoading());
}

TEST_F(WebViewTest, ShouldStartDecidesEveryNavigationAndOutcomesComeNextTurn) {
    WebView* w = webView();
    const std::string page = fixture("square40.png");
    w->loadFile(page);
    EXPECT_EQ(log, std::vector<std::string>{"start? file://" + page}) << "the outcome waits for the next turn";
    turn();
    EXPECT_EQ(log.back(), "finish file://" + page);

    log.clear();
    // This navigation begins on the native view, not through a load call of the widget, and still
    // has to pass the same callback.
    native(w)->simulateNavigation("file:///blocked.html");
    turn();
    EXPECT_EQ(log, std::vector<std::string>{"start? file:///blocked.html"}) << "cancelled: nothing loads";

    log.clear();
    w->loadFile("/no/such/page.html");
    turn();
    // The turn before this load lets the first failure arrive, which keeps each start next to its
    // own outcome in the expected log.
    w->loadURL("https://example.invalid/");
    turn();
    EXPECT_EQ(log, (std::vector<std::string>{"start? file:///no/such/page.html", "fail file:///no/such/page.html",
                                             "start? https://example.invalid/", "fail https://example.invalid/"}));

    // Without a should-start callback every navigation proceeds.
    log.clear();
    w->setOnShouldStartLoading(nullptr);
    // The base has no closing slash here, yet the outcome reports "/pages/": the address in the
    // log is the fixed-up base.
    w->loadHTMLString("<p>hi</p>", "/pages");
    turn();
    EXPECT_EQ(log, std::vector<std::string>{"finish /pages/"});
}

TEST_F(WebViewTest, BackAndForwardWalkFinishedPages) {
    WebView* w = webView();
    w->setOnShouldStartLoading(nullptr);
    // Each load gets its own turn to finish before the next begins, so that both pages are in the
    // history. The two bases are what tells the pages apart.
    w->loadHTMLString("a", "/one");
    turn();
    w->loadHTMLString("b", "/two");
    turn();
    EXPECT_TRUE(w->canGoBack());
    EXPECT_FALSE(w->canGoForward());
    w->goBack();
    turn();
    EXPECT_EQ(native(w)->url(), "/one/");
    EXPECT_TRUE(w->canGoForward());
    w->goForward();
    turn();
    EXPECT_EQ(log.back(), "finish /two/");
}

TEST_F(WebViewTest, ABaseIsFixedUpAgainstTheBundle) {
    const std::string bundle = os::Bundle::main().bundlePath();
    // A relative base is joined to the bundle path and gets a closing slash. An absolute one keeps
    // its place, with a space escaped as %20.
    EXPECT_EQ(UIWebViewWrapper::fixedBaseURL("res/web"), bundle + "/res/web/");
    EXPECT_EQ(UIWebViewWrapper::fixedBaseURL(""), bundle + "/");
    EXPECT_EQ(UIWebViewWrapper::fixedBaseURL("/abs/my pages/"), "/abs/my%20pages/");
}

TEST_F(WebViewTest, AFailWithoutAFailingAddressCallsNothing) {
    WebView* w = webView();
    w->evaluateJS("1");  // the first call that makes the native view
    native(w)->simulateNavigation("https://page/");
    // The argument says whether the failure names the address that failed. Without it, even a turn
    // later, the log holds just the start line; with it, the fail callback has run before any
    // turn.
    native(w)->simulateFail(false);
    turn();
    EXPECT_EQ(log, std::vector<std::string>{"start? https://page/"});
    native(w)->simulateNavigation("https://page/");
    native(w)->simulateFail(true);
    EXPECT_EQ(log.back(), "fail https://page/");
    EXPECT_EQ(native(w)->evaluatedScripts(), std::vector<std::string>{"1"});
}

TEST_F(WebViewTest, TheFrameFollowsTheWidgetAndIsSetOnlyOnChange) {
    WebView* w = webView();
    w->setAnchorPoint(Vec2::ZERO);
    // The widget's bottom edge at 20 plus its height of 32 puts the top edge at 52, so the native
    // y is 128 - 52 = 76.
    w->setPosition(Vec2(10, 20));
    render(w);
    os::WebContentView* v = native(w);
    ASSERT_NE(v, nullptr);
    // 128 x 128 at scale 1: y counts down from the top.
    EXPECT_TRUE(v->frame().equals(Rect(10, 128 - 52, 64, 32)));
    // Counted after the first render, so only later changes matter: setting the same position and
    // running two frames adds none, and moving x from 10 to 11 adds exactly one.
    const int changes = v->frameChanges();
    w->setPosition(Vec2(10, 20));
    frame();
    frame();
    EXPECT_EQ(v->frameChanges(), changes);
    w->setPosition(Vec2(11, 20));
    frame();
    EXPECT_EQ(v->frameChanges(), changes + 1);

    // An opacity below 1 must also clear the native view's opaque flag.
    w->setOpacityWebView(0.5f);
    EXPECT_FLOAT_EQ(w->getOpacityWebView(), 0.5f);
    EXPECT_FALSE(v->isOpaque());
    // Hiding reaches the native view at once, with no frame in between.
    w->setVisible(false);
    EXPECT_TRUE(v->isHidden());
}

// ------------------------------------------------------------ video

// A phone-sized view: 1536 x 2048 pixels, design 768 x 1024, content scale 2.
class PhoneView : public test::NullGLView {
public:
    float getContentScaleFactor() const override { return 2.0f; }
};

// Collects play events as integers. In the sequences below 0 follows a play, 1 a pause, 2 a stop
// and 3 a movie that reached its end.
class VideoPlayerTest : public uitest::UITest {
protected:
    VideoPlayer* player() {
        VideoPlayer* p = VideoPlayer::create();
        p->setContentSize(Size(40, 30));
        p->addEventListener([this](Ref*, VideoPlayer::EventType e) { events.push_back(static_cast<int>(e)); });
        return p;
    }
    // Null while the player has no source.
    static os::MoviePlayer* movie(VideoPlayer* p) { return p->getVideoView()->moviePlayer(); }
    void turn() { director->getScheduler()->update(0); }

    std::vector<int> events;
};

TEST_F(VideoPlayerTest, StatesBecomePlayEventsAndAFinishWhileStoppedSendsNothing) {
    VideoPlayer* p = player();
    p->setURL("https://videos/intro.mp4");
    render(p);
    p->play();
    turn();
    EXPECT_TRUE(p->isPlaying());
    // The pause goes to the video view, not the widget, yet the widget's own state and events have
    // to follow it.
    p->getVideoView()->pause();
    turn();
    EXPECT_FALSE(p->isPlaying());
    p->stop();
    turn();
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2}));
    movie(p)->reachEnd();
    turn();
    EXPECT_EQ(events.size(), 3u) << "a finish while stopped reports nothing";

    p->play();
    // Play and finish both happen before the next turn, and both events still arrive, in order: 0,
    // then 3.
    movie(p)->reachEnd();
    turn();
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2, 0, 3}));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(movie(p)->sourceType(), os::MoviePlayer::SourceType::Streaming);
}

TEST_F(VideoPlayerTest, NothingPlaysWithoutASource) {
    VideoPlayer* p = player();
    render(p);
    p->play();
    turn();
    EXPECT_EQ(movie(p), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlayerTest, LeavingTheScenePausesAndComingBackResumes) {
    VideoPlayer* p = player();
    // Leaving the scene drops the scene's reference, so the test holds one of its own until the
    // end.
    p->retain();
    p->setFileName(fixture("square40.png"));
    render(p);
    p->play();
    turn();
    p->removeFromParent();
    EXPECT_EQ(movie(p)->playbackState(), os::MoviePlayer::State::Paused);
    EXPECT_TRUE(movie(p)->isHidden());
    // No second play() is needed: the movie that was paused by leaving resumes and is shown again.
    render(p);
    EXPECT_EQ(movie(p)->playbackState(), os::MoviePlayer::State::Playing);
    EXPECT_FALSE(movie(p)->isHidden());
    p->release();
}

TEST_F(VideoPlayerTest, OffSceneVisibilityWaitsForEnterAndKeepRatioGoesOnlyOnChange) {
    VideoPlayer* p = player();
    p->setKeepAspectRatioEnabled(true);
    p->setFileName(fixture("square40.png"));
    EXPECT_EQ(movie(p)->scalingMode(), os::MoviePlayer::Scaling::AspectFit) << "set before the player was made";
    p->setVisible(false);
    EXPECT_TRUE(movie(p)->isHidden());
    p->setVisible(true);
    EXPECT_TRUE(movie(p)->isHidden()) << "not in the running scene yet";
    render(p);
    EXPECT_FALSE(movie(p)->isHidden());

    // Changes the native mode behind the widget's back. If the repeated true were passed on, the
    // mode would return to AspectFit.
    movie(p)->setScalingMode(os::MoviePlayer::Scaling::None);
    p->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(movie(p)->scalingMode(), os::MoviePlayer::Scaling::None) << "an unchanged value sends nothing";
    p->setFullScreenEnabled(true);
    EXPECT_TRUE(p->isFullScreenEnabled());
}

TEST_F(VideoPlayerTest, TheFrameIsInTheNativeViewsPoints) {
    auto* view = new PhoneView();
    view->setFrameSize(1536, 2048);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::STRETCH);
    director->setOpenGLView(view);
    // Released only after the director has the view; with no other holder it would be destroyed
    // before use.
    view->release();
    VideoPlayer* p = player();
    p->setAnchorPoint(Vec2::ZERO);
    p->setContentSize(Size(768, 1024));
    render(p);
    // The design area covers 1536 x 2048 pixels, and dividing by the content scale of 2 gives 768
    // x 1024 points.
    EXPECT_TRUE(p->getVideoView()->frame().equals(Rect(0, 0, 768, 1024)));
}

}  // namespace
