// Device and network utilities: addresses from the interface list,
// reachability, memory figures and the advertising identifier.
#include "Ext.h"
#include "LuaCallFunKit.h"
#include "LuaScenario.h"
#include "Reachability.h"
#include "ServicesTestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

using os::makeInterfaceAddress;

class DeviceTest : public ServicesTest {};

// What this machine's own interfaces answer: services/device.lua.
CAIRN_LUA_SCENARIOS(DeviceTest, "services/device.lua");

TEST_F(DeviceTest, AddressesByPreference) {
    struct Case {
        std::vector<os::InterfaceAddress> interfaces;
        int ipType;
        const char* expected;
    };
    const Case cases[] = {
        {{makeInterfaceAddress("en0", "192.168.1.20"), makeInterfaceAddress("en0", "fe80::1")}, 4, "192.168.1.20"},
        {{makeInterfaceAddress("en0", "192.168.1.20"), makeInterfaceAddress("en0", "fe80::1")}, 6, "fe80::1"},
        // Only Wi-Fi IPv4: the IPv6 keys are missing and the search falls through.
        {{makeInterfaceAddress("en0", "192.168.1.20")}, 6, "192.168.1.20"},
        {{makeInterfaceAddress("en0", "192.168.1.20"), makeInterfaceAddress("utun0", "10.8.0.2")}, 4, "10.8.0.2"},
        {{makeInterfaceAddress("pdp_ip0", "100.64.1.1"), makeInterfaceAddress("en0", "192.168.1.5", false)},
         4,
         "100.64.1.1"},
        {{makeInterfaceAddress("eth0", "10.0.0.9")}, 4, "0.0.0.0"},
        {{}, 4, "0.0.0.0"},
    };
    test::LogCapture logs;
    for (const auto& c : cases) {
        os::setInterfaceAddressesOverride(c.interfaces);
        EXPECT_EQ(eval("call('LuaCallFunKit', 'getIPAddress', {ipType = " + std::to_string(c.ipType) + "})"),
                  c.expected);
    }
    os::setInterfaceAddressesOverride(cases[0].interfaces);
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIPAddress', {})"), "192.168.1.20") << "IPv4 first by default";
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find("192.168"), std::string::npos) << line;

    ValueMap all = LuaCallFunKit::getInstance()->getIPAddresses();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all["en0/ipv6"].asString(), "fe80::1");

    // The interface configuration: the last up IPv4 address, aliases once.
    os::setInterfaceAddressesOverride(std::vector<os::InterfaceAddress>{
        makeInterfaceAddress("lo", "127.0.0.1"), makeInterfaceAddress("en0", "192.168.1.20"),
        makeInterfaceAddress("en0:1", "192.168.1.21"), makeInterfaceAddress("en1", "10.1.1.1", false)});
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getDeviceIPAddress', {})"), "192.168.1.20");
    os::setInterfaceAddressesOverride(std::vector<os::InterfaceAddress>{});
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getDeviceIPAddress', {})"), "");
}

TEST_F(DeviceTest, NetworkStatus) {
    const std::pair<uint32_t, const char*> flags[] = {
        {os::kReachabilityReachable, "2"},
        {os::kReachabilityReachable | os::kReachabilityIsWWAN, "1"},
        {0, "0"},
        {os::kReachabilityReachable | os::kReachabilityConnectionRequired, "0"},
        {os::kReachabilityReachable | os::kReachabilityConnectionRequired | os::kReachabilityConnectionOnTraffic, "2"},
        {os::kReachabilityReachable | os::kReachabilityConnectionRequired | os::kReachabilityConnectionOnDemand |
             os::kReachabilityInterventionRequired,
         "0"},
    };
    test::LogCapture logs;
    for (const auto& f : flags) {
        os::setReachabilityFlagsOverride(f.first);
        EXPECT_EQ(eval("call('Reachability', 'isExistNetwork', nil)"), f.second) << f.first;
    }
    EXPECT_TRUE(logs.contains("Reachability Flag Status: -R -c----- networkStatusForFlags"));
    EXPECT_TRUE(logs.contains("network status = 0"));

    // From the interfaces: Wi-Fi, cellular only, nothing but loopback.
    os::setReachabilityFlagsOverride(std::nullopt);
    const std::pair<std::vector<os::InterfaceAddress>, int> links[] = {
        {{makeInterfaceAddress("lo", "127.0.0.1"), makeInterfaceAddress("en0", "192.168.1.2")}, 2},
        {{makeInterfaceAddress("pdp_ip0", "100.64.0.3")}, 1},
        {{makeInterfaceAddress("lo", "127.0.0.1"), makeInterfaceAddress("en0", "192.168.1.2", false)}, 0},
    };
    for (const auto& l : links) {
        os::setInterfaceAddressesOverride(l.first);
        EXPECT_EQ(Reachability::isExistNetwork(), l.second);
    }
    auto local = Reachability::reachabilityForLocalWiFi();
    os::setInterfaceAddressesOverride(links[0].first);
    EXPECT_EQ(local->currentReachabilityStatus(), Reachability::ReachableViaWiFi);
    os::setInterfaceAddressesOverride(links[1].first);
    EXPECT_EQ(local->currentReachabilityStatus(), Reachability::NotReachable);
}

TEST_F(DeviceTest, ReachabilityChangesAreNoticed) {
    auto r = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(r);
    int notices = 0;
    int id = addReachabilityChangedObserver([&](Reachability* who) {
        EXPECT_EQ(who, r.get());
        ++notices;
    });
    EXPECT_TRUE(r->startNotifier());
    os::setReachabilityFlagsOverride(0u);
    pump();
    EXPECT_EQ(notices, 1);
    r->stopNotifier();
    os::setReachabilityFlagsOverride(os::kReachabilityReachable);
    pump();
    EXPECT_EQ(notices, 1);
    removeReachabilityChangedObserver(id);
}

TEST_F(DeviceTest, MemoryFigures) {
    run("call('LuaCallFunKit', 'memoryInfo', {callback = cb('mem')})\n"
        "call('LuaCallFunKit', 'memoryInfo', {})");
    std::string answer = takeAnswers();
    ASSERT_EQ(answer.rfind("mem=", 0), 0u) << answer;
    auto d = ext::toDict(answer.substr(4));
    ASSERT_TRUE(d.has_value()) << answer;
    EXPECT_GT((*d)["availableMemory"].asInt(), 0);
    EXPECT_GT((*d)["usedMemory"].asInt(), 0);
    EXPECT_EQ(answer.find(',', answer.find("usedMemory")), std::string::npos) << "one answer, well formed";
    // Doubles do not cross the bridge; scripts get the figures above.
    test::LogCapture logs;
    EXPECT_EQ(eval("select(2, LuaObjcBridge.callStaticMethod('LuaCallFunKit', 'usedMemory', nil)) == nil"), "true");
    EXPECT_TRUE(logs.contains("not support return type = d"));
    EXPECT_GT(LuaCallFunKit::usedMemory(), 1.0);
}

TEST_F(DeviceTest, AdvertisingIdentifier) {
    using Info = os::AdvertisingInfoTesting;
    test::LogCapture logs;
    // Before 14: the tracking switch decides.
    Info::setSystemMajorVersion(13);
    std::string id = eval("call('LuaCallFunKit', 'getIDFA', {})");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), id) << "stable";
    Info::setAdvertisingTrackingEnabled(false);
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), "");

    // 14 and later: the first call asks and answers ""; once allowed, the
    // identifier is answered.
    Info::setSystemMajorVersion(17);
    Info::setAnswer(os::AdvertisingInfo::Authorized);
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), "");
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), id);
    Info::reset();
    Info::setAnswer(os::AdvertisingInfo::Denied);
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), "");
    EXPECT_EQ(eval("call('LuaCallFunKit', 'getIDFA', {})"), "");

    for (const auto& line : logs.lines()) EXPECT_EQ(line.find(id), std::string::npos) << line;
    EXPECT_TRUE(logs.contains("IDFA = "));
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
