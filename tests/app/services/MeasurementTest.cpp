// Attribution and analytics forwarding against the recording stand-ins.
#include "ServicesTestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

class MeasurementTest : public ServicesTest {
protected:
    void init() {
        AdjustUtils::getInstance()->initData();
        TapDBUtils::getInstance()->initData();
    }
};

TEST_F(MeasurementTest, AttributionEventsUseTheirTokens) {
    init();
    EXPECT_TRUE(os::AttributionSDKTesting::started());
    EXPECT_EQ(os::AttributionSDKTesting::appToken(), "adj-token");
    EXPECT_EQ(os::AttributionSDKTesting::environment(), "production");
    EXPECT_EQ(eval("call('AdjustUtils', 'isAdjust', nil) == true"), "true");
    run("call('AdjustUtils', 'loginUpData', {})\n"
        "call('AdjustUtils', 'bingEmailData', {})\n"
        "call('AdjustUtils', 'finishGuidanceData', {})\n"
        "call('AdjustUtils', 'iosPayFinishData', {price = '4.99', currency = 'USD', uuid = 'tx-9'})");
    const auto& e = os::AttributionSDKTesting::events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].token, "login1");
    EXPECT_EQ(e[1].token, "mail1");
    EXPECT_EQ(e[2].token, "guide1");
    EXPECT_EQ(e[3].token, "pay1");
    EXPECT_TRUE(e[3].hasRevenue);
    EXPECT_EQ(e[3].revenue, 4.99) << "the revenue keeps its decimal value";
    EXPECT_EQ(e[3].currency, "USD");
    EXPECT_EQ(e[3].transactionId, "tx-9");
}

TEST_F(MeasurementTest, AnalyticsPlayerAndCharges) {
    init();
    EXPECT_EQ(os::AnalyticsSDKTesting::appId(), "tap-id");
    EXPECT_EQ(os::AnalyticsSDKTesting::channel(), "store");
    EXPECT_EQ(os::AnalyticsSDKTesting::version(), "1.2.3");
    EXPECT_EQ(eval("call('TapDBUtils', 'isTapDB', nil) == true"), "true");
    run("call('TapDBUtils', 'loginUpData', {playerid = 'p1', role_name = 'Ann', role_level = 17, server_name = 's3'})");
    EXPECT_EQ(os::AnalyticsSDKTesting::calls(),
              (std::vector<std::string>{"user:p1", "name:Ann", "level:17", "server:s3"}));
    // Hundredths of the price, exact for every price (4.99 is 499).
    const std::pair<const char*, long long> prices[] = {
        {"6.99", 699}, {"0.99", 99}, {"4.99", 499}, {"19.99", 1999}, {"0.29", 29}};
    for (const auto& p : prices)
        run(std::string("call('TapDBUtils', 'iosPayFinishData', {price = '") + p.first +
            "', currency = 'USD', orderId = 'o', product = 'gem'})");
    ASSERT_EQ(os::AnalyticsSDKTesting::charges().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(os::AnalyticsSDKTesting::charges()[i].amount, prices[i].second) << prices[i].first;
    EXPECT_EQ(os::AnalyticsSDKTesting::charges()[0].paymentChannel, "AppStore");
    EXPECT_EQ(os::AnalyticsSDKTesting::charges()[0].orderId, "o");
}

class MeasurementShortConfigTest : public MeasurementTest {
protected:
    std::string plistBody() const override {
        return "<key>AdjustId</key><string>adj</string><key>AdjustEvent</key><string>pay1,login1</string>"
               "<key>TapDBChannel</key><string>c</string>";
    }
};

TEST_F(MeasurementShortConfigTest, MissingTokensAndIds) {
    init();
    run("call('AdjustUtils', 'loginUpData', {}) call('AdjustUtils', 'bingEmailData', {})"
        " call('AdjustUtils', 'finishGuidanceData', {})");
    ASSERT_EQ(os::AttributionSDKTesting::events().size(), 1u) << "only the log-in token exists";
    EXPECT_EQ(os::AttributionSDKTesting::events()[0].token, "login1");
    // An absent id is not "nil": the SDK starts without one.
    EXPECT_TRUE(os::AnalyticsSDKTesting::started());
    EXPECT_EQ(os::AnalyticsSDKTesting::appId(), "");
}

class MeasurementOffTest : public MeasurementTest {
protected:
    std::string plistBody() const override {
        return "<key>AdjustId</key><string>nil</string><key>AdjustEvent</key><string>a,b,c,d</string>"
               "<key>TapDBId</key><string>nil</string>";
    }
};

TEST_F(MeasurementOffTest, NilSwitchesBothOff) {
    init();
    EXPECT_FALSE(os::AttributionSDKTesting::started());
    EXPECT_FALSE(os::AnalyticsSDKTesting::started());
    EXPECT_EQ(AdjustUtils::getInstance()->eventStr(), "0000,0000,0000,0000");
    EXPECT_EQ(eval("call('AdjustUtils', 'isAdjust', nil) == false"), "true");
    EXPECT_EQ(eval("call('TapDBUtils', 'isTapDB', nil) == false"), "true");
    run("call('AdjustUtils', 'loginUpData', {}) call('AdjustUtils', 'iosPayFinishData', {price = '1'})"
        " call('TapDBUtils', 'loginUpData', {playerid = 'p'}) call('TapDBUtils', 'iosPayFinishData', {price = '1'})");
    EXPECT_TRUE(os::AttributionSDKTesting::events().empty());
    EXPECT_TRUE(os::AnalyticsSDKTesting::calls().empty());
    EXPECT_TRUE(os::AnalyticsSDKTesting::charges().empty());
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
