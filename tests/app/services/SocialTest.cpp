// Social log-in, sharing and app events through the bridge against the
// social SDK stand-in.
#include "ServicesTestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

// Adds two Lua helpers to the base fixture, so a test triggers a log-in or a share with one short
// script line. What the service answers is then read back as text of the form "tag=value".
class SocialTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Success and failure get different tags, so an answer shows which callback ran as well as
        // what it was given: "in=10203040" against "out=0". share() has a single callback, and
        // there the outcome is in the text itself.
        run("function login() call('FaceBookUtils', 'loginToFacebook', {succCallback = cb('in'), failCallback = "
            "cb('out')}) end\n"
            "function share(url) call('FaceBookUtils', 'shareToFacebook', {shareUrl = url, callback = cb('share')}) "
            "end");
    }
};

// Success has to be the last case: it leaves the user signed in, and from then on login() opens no
// dialog that could take a queued outcome.
TEST_F(SocialTest, LogIn) {
    const struct {
        os::SocialSDKTesting::LoginOutcome outcome;
        const char* answer;
    } cases[] = {
        {os::SocialSDKTesting::LoginOutcome::Cancel, "out=0"},
        {os::SocialSDKTesting::LoginOutcome::Error, "out=0"},
        {os::SocialSDKTesting::LoginOutcome::Success, "in=10203040"},
    };
    for (const auto& c : cases) {
        // The outcome is queued before login() so that it is ready when the dialog opens. The id
        // is passed in all three cases but comes back on success alone; the other two answer "0".
        os::SocialSDKTesting::queueLoginOutcome(c.outcome, "10203040");
        run("login()");
        EXPECT_EQ(answerCount(), 0) << "the dialog answers later";
        pump();
        EXPECT_EQ(takeAnswers(), c.answer);
    }
    EXPECT_EQ(eval("call('FaceBookUtils', 'checkFacebookLogin', {})"), "true");
    // Signed in: answered at once, without a dialog.
    run("login()");
    EXPECT_EQ(takeAnswers(), "in=10203040");
    // Four calls to login() but three prompts: one for each case of the loop and none for the call
    // made while signed in.
    EXPECT_EQ(os::SocialSDKTesting::loginPrompts(), 3);
    run("call('FaceBookUtils', 'logoutFromFacebook', {})");
    EXPECT_EQ(eval("call('FaceBookUtils', 'checkFacebookLogin', {})"), "false");
}

// Covers the four ways a share can end, first with the network's app present and then without it.
// Each share() is given its own queued outcome beforehand.
TEST_F(SocialTest, Sharing) {
    const struct {
        os::SocialSDKTesting::ShareOutcome outcome;
        const char* answer;
    } cases[] = {
        {os::SocialSDKTesting::ShareOutcome::Post, "share=success"},
        {os::SocialSDKTesting::ShareOutcome::Fail, "share=error"},
        {os::SocialSDKTesting::ShareOutcome::Cancel, "share=cancel"},
    };
    for (const auto& c : cases) {
        os::SocialSDKTesting::queueShareOutcome(c.outcome);
        run("share('https://example.org/a')");
        pump();
        // The whole text is compared, so a callback that ran twice would fail here: its second
        // answer would add another "share=" line.
        EXPECT_EQ(takeAnswers(), c.answer);
    }
    // The pair's number is 1 here and 3 after setNativeAppInstalled(false), which shows that the
    // two halves of the test took different routes.
    EXPECT_EQ(os::SocialSDKTesting::shares().back(), (std::pair<std::string, int>{"https://example.org/a", 1}));

    // Without the network's app the dialog reopens in the browser; closing
    // the page without posting answers nothing, a post answers once.
    os::SocialSDKTesting::setNativeAppInstalled(false);
    os::SocialSDKTesting::queueShareOutcome(os::SocialSDKTesting::ShareOutcome::CloseWithoutPost);
    run("share('https://example.org/b')");
    pump();
    // The check follows pump(), so zero means that no answer came, not that it was still on its
    // way.
    EXPECT_EQ(answerCount(), 0);
    EXPECT_EQ(os::SocialSDKTesting::shares().back(), (std::pair<std::string, int>{"https://example.org/b", 3}));
    os::SocialSDKTesting::queueShareOutcome(os::SocialSDKTesting::ShareOutcome::Post);
    run("share('https://example.org/c')");
    pump();
    // The exact match also shows that the silent share of page b left nothing behind to be
    // delivered late.
    EXPECT_EQ(takeAnswers(), "share=success");
}

TEST_F(SocialTest, AppEvents) {
    // The ten calls run in the order of this table, and the checks below find each event by its
    // position. A new entry therefore belongs at the end, or the names and indexes below must move
    // with it.
    run("for _, c in ipairs({\n"
        "  {'fbLoggerAchievedLevel', {level = 12}},\n"
        "  {'fbLoggerGetHero', {star = '5'}},\n"
        "  {'fbLoggerAddGuild', {}}, {'fbLoggerCreateGuild', {}}, {'fbLoggerPurchaseCancel', {}},\n"
        "  {'fbLoggerInitiatedCheckout', {contentId = 'gem', contentType = 'inapp', currency = 'USD', totalPrice = "
        "'4.99'}},\n"
        "  {'fbLoggerCompletedRegistration', {registrationMethod = 'mail'}},\n"
        "  {'fbLoggerCompletedTutorial', {success = '1'}},\n"
        "  {'fbLoggerUnlockedAchievement', {description = 'first win'}},\n"
        "  {'fbLoggerPurchase', {productId = 'gem', price = '4.99', currency = 'USD'}},\n"
        "}) do call('FaceBookUtils', c[1], c[2]) end");
    const auto& e = os::SocialSDKTesting::events();
    // This must stop the test on a mismatch: the loop indexes names[] by the number of events, and
    // the later checks read up to e[9].
    ASSERT_EQ(e.size(), 10u);
    const char* names[] = {"fb_mobile_level_achieved",
                           "Get_Hero",
                           "Add_Guild",
                           "Create_Guild",
                           "Purchase_Cancel",
                           "fb_mobile_initiated_checkout",
                           "fb_mobile_complete_registration",
                           "fb_mobile_tutorial_completion",
                           "fb_mobile_achievement_unlocked",
                           "fb_mobile_purchase"};
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].name, names[i]) << i;
    // The script sent level as the number 12 and the event carries it as text, under the key
    // "fb_level" instead of "level".
    EXPECT_EQ(e[0].parameters.at("fb_level").asString(), "12");
    EXPECT_EQ(e[1].parameters.at("Star").asString(), "5");
    // The script's price is the string '4.99' and arrives as a number. The item count of 1 is not
    // in the script's table, so the service supplies it.
    EXPECT_TRUE(e[5].hasValueToSum);
    EXPECT_EQ(e[5].valueToSum, 4.99);
    EXPECT_EQ(e[5].parameters.at("fb_currency").asString(), "USD");
    EXPECT_EQ(e[5].parameters.at("fb_num_items").asInt(), 1);
    EXPECT_EQ(e[6].parameters.at("fb_registration_method").asString(), "mail");
    EXPECT_EQ(e[8].parameters.at("fb_description").asString(), "first win");
    EXPECT_TRUE(e[9].purchase);
    EXPECT_EQ(e[9].amount, 4.99);
    EXPECT_EQ(e[9].currency, "USD");
    // The purchase call passed no content type; "inapp" comes from the service. The same word in
    // the checkout entry belongs to event 5.
    EXPECT_EQ(e[9].parameters.at("fb_content_type").asString(), "inapp");
}

TEST_F(SocialTest, EventsWithoutTheirKeysAreNotSent) {
    test::LogCapture logs;
    // Each first text is a piece of Lua that starts inside an open quote. "fbLoggerGetHero', {}"
    // becomes call('FaceBookUtils', 'fbLoggerGetHero', {}) once the loop has wrapped it.
    const std::pair<const char*, const char*> cases[] = {
        {"fbLoggerAchievedLevel', {}", "facebook log: fbLoggerAchievedLevel level is nil"},
        {"fbLoggerGetHero', {}", "facebook log: fbLoggerGetHero star is nil"},
        {"fbLoggerInitiatedCheckout', {contentType = 'a', currency = 'b', totalPrice = '1'}",
         "facebook log: fbLoggerInitiatedCheckout contentId is nil, function is return"},
        {"fbLoggerInitiatedCheckout', {contentId = 'g', contentType = 'a', totalPrice = '1'}",
         "facebook log: fbLoggerInitiatedCheckout currency is nil, function is return"},
        {"fbLoggerInitiatedCheckout', {contentId = 'g', contentType = 'a', currency = 'b'}",
         "facebook log: fbLoggerInitiatedCheckout totalPricestr is nil, function is return"},
        {"fbLoggerCompletedRegistration', {}", "facebook log: registrationMethod is nil"},
        {"fbLoggerCompletedTutorial', {}", "facebook log: success is nil"},
        {"fbLoggerUnlockedAchievement', {}", nullptr},
        {"fbLoggerPurchase', {price = '1'}", nullptr},
    };
    for (const auto& c : cases) {
        run(std::string("call('FaceBookUtils', '") + c.first + ")");
        // A null text means that no log line is expected by name. One capture serves the whole
        // loop, which works because the expected texts all differ, so an earlier case cannot
        // satisfy a later one.
        if (c.second) {
            EXPECT_TRUE(logs.contains(c.second)) << c.second;
        }
    }
    // One check after the loop is enough for all nine cases, since a single event sent by one of
    // them would leave the list non-empty.
    EXPECT_TRUE(os::SocialSDKTesting::events().empty());
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
