// Rewarded video through the bridge against the ad stand-in: each request
// answered exactly once, whatever the video does.
#include "ServicesTestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

const char* const kSorry = "Has some problem. Please try again! ";

class AdsTest : public ServicesTest {
protected:
    // The base set-up has to come first, since run needs its Lua state. The helper turns a tag
    // into two callbacks, so show('a') records either a.ok=success or a.fail= and the apology.
    void SetUp() override {
        ServicesTest::SetUp();
        run("function show(tag, method)\n"
            "  call('TopOnManager', method or 'showRewardedVideo', {adsucesscallback = cb(tag .. '.ok'),"
            " adfailcallback = cb(tag .. '.fail')})\n"
            "end");
    }
    std::string fail(const std::string& tag) { return tag + ".fail=" + kSorry; }
};

TEST_F(AdsTest, LaunchStartsTheSdkAndLoadsOneVideo) {
    TopOnManager::getInstance();
    EXPECT_TRUE(os::AdMediationTesting::isStarted());
    EXPECT_EQ(os::AdMediationTesting::appId(), "a123");
    EXPECT_EQ(os::AdMediationTesting::loadCount(), 1);
    EXPECT_EQ(os::AdMediationTesting::lastLoadOptions().at("reward_amount").asInt(), 3);
    // The load was started but not yet delivered, so the script still reads 0; after the pump the
    // same call reads 1.
    EXPECT_EQ(eval("call('TopOnManager', 'googleAdmobLoad', {})"), "0");
    pump();
    EXPECT_EQ(eval("call('TopOnManager', 'googleAdmobLoad', {})"), "1") << "a text, never a number";
    EXPECT_EQ(eval("type(call('TopOnManager', 'googleAdmobLoad', {}))"), "string");
}

TEST_F(AdsTest, EachShowIsAnsweredOnce) {
    TopOnManager::getInstance();
    pump();
    // Outcome of the video → the one answer of its request.
    const std::pair<os::AdMediationTesting::ShowOutcome, std::string> cases[] = {
        {os::AdMediationTesting::ShowOutcome::Complete, "a.ok=success"},
        {os::AdMediationTesting::ShowOutcome::Skip, fail("a")},
        {os::AdMediationTesting::ShowOutcome::Fail, fail("a")},
    };
    // Each turn needs a loaded video. The first comes from the pump above, the later ones from the
    // load that show('b') starts and the last pump of the turn completes.
    for (const auto& c : cases) {
        os::AdMediationTesting::queueShowOutcome(c.first);
        run("show('a')");
        pump();
        EXPECT_EQ(takeAnswers(), c.second);
        TopOnManager* m = TopOnManager::getInstance();
        EXPECT_EQ(m->successCallback(), -1);
        EXPECT_EQ(m->failCallback(), -1);
        // The shown video is used up: the next show apologises and loads.
        run("show('b', 'showPubVideo')");
        EXPECT_EQ(takeAnswers(), fail("b"));
        pump();
    }
    // The first two requests used one method each, showRewardedVideo and then showPubVideo, and
    // their scenarios differ in the suffix.
    EXPECT_EQ(os::AdMediationTesting::scenarios().front(), "b789/2");
    EXPECT_EQ(os::AdMediationTesting::scenarios().at(1), "b789/1");
}

TEST_F(AdsTest, NoVideoYetThenTheNextShowPlays) {
    // Queued before getInstance, because that call already starts the load which is to fail.
    os::AdMediationTesting::queueLoadOutcome(os::AdMediationTesting::LoadOutcome::Fail);
    TopOnManager::getInstance();
    pump();
    run("show('first')");
    EXPECT_EQ(takeAnswers(), fail("first")) << "answered at once";
    EXPECT_EQ(os::AdMediationTesting::loadCount(), 2) << "and a new load started";
    pump();
    run("show('second')");
    pump();
    EXPECT_EQ(takeAnswers(), "second.ok=success");
}

TEST_F(AdsTest, ASecondRequestReplacesTheFirst) {
    TopOnManager::getInstance();
    pump();
    int base = liveIds();
    // Both shows run without a pump between them, so the first video is still unfinished when the
    // second request arrives.
    run("show('first') show('second')");
    // The second show found no video (the first took it) and answered.
    EXPECT_EQ(takeAnswers(), fail("second"));
    pump();
    EXPECT_EQ(answerCount(), 0) << "the first request's ids were replaced and let go";
    EXPECT_EQ(liveIds(), base);
}

TEST_F(AdsTest, AnsweredIdsAreReleased) {
    TopOnManager::getInstance();
    pump();
    int base = liveIds();
    // The callbacks are kept in globals so that the second call below can pass s again.
    run("s = cb('s') f = cb('f')\n"
        "call('TopOnManager', 'showRewardedVideo', {adsucesscallback = s, adfailcallback = f})");
    EXPECT_EQ(liveIds(), base + 2);
    pump();
    EXPECT_EQ(takeAnswers(), "s=success");
    EXPECT_EQ(liveIds(), base) << "both ids go with the answer";
    // The earlier show used up the video, so this request is answered at once and needs no pump.
    run("call('TopOnManager', 'showRewardedVideo', {adsucesscallback = s, adfailcallback = s})");
    EXPECT_EQ(takeAnswers(), "s=" + std::string(kSorry));
    EXPECT_EQ(liveIds(), base) << "one function under both keys: two retains, two releases";
    EXPECT_EQ(lua_gettop(L), 0);
}

class AdsOffTest : public AdsTest {
protected:
    // The text nil as topOnId is what switches the service off here, even though a placement is
    // given.
    std::string plistBody() const override {
        return "<key>topOnId</key><string>nil</string><key>topOnPlacement</key><string>p</string>";
    }
};

TEST_F(AdsOffTest, SwitchedOffAnswersTheApology) {
    TopOnManager* m = TopOnManager::getInstance();
    EXPECT_FALSE(m->initFlag());
    EXPECT_FALSE(os::AdMediationTesting::isStarted());
    EXPECT_EQ(os::AdMediationTesting::loadCount(), 0);
    run("show('x')");
    pump();
    EXPECT_EQ(takeAnswers(), fail("x"));
    EXPECT_EQ(eval("call('TopOnManager', 'googleAdmobLoad', {})"), "0");
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
