#pragma once
// Stand-ins for the attribution SDK and the analytics SDK. Both record what
// they were told; tests read the records through MeasurementTesting.h.
#include <string>
#include <vector>

namespace cairn {
namespace os {

struct AttributionEvent {
    std::string token;
    bool hasRevenue = false;
    double revenue = 0;
    std::string currency;
    std::string transactionId;
};

class AttributionSDKTesting;
class AnalyticsSDKTesting;

class AttributionSDK {
public:
    static AttributionSDK& shared();
    void start(const std::string& appToken, const std::string& environment);
    void trackEvent(const AttributionEvent& event) { _events.push_back(event); }

private:
    friend class AttributionSDKTesting;
    bool _started = false;
    std::string _appToken, _environment;
    std::vector<AttributionEvent> _events;
};

struct AnalyticsCharge {
    std::string orderId, product;
    long long amount = 0;  // hundredths
    std::string currency, paymentChannel;
};

class AnalyticsSDK {
public:
    static AnalyticsSDK& shared();
    void start(const std::string& appId, const std::string& channel, const std::string& version);
    // Each call is recorded as "user:<id>", "name:<n>", "level:<l>", "server:<s>".
    void setUser(const std::string& userId) { _calls.push_back("user:" + userId); }
    void setName(const std::string& name) { _calls.push_back("name:" + name); }
    void setLevel(int level) { _calls.push_back("level:" + std::to_string(level)); }
    void setServer(const std::string& server) { _calls.push_back("server:" + server); }
    void onChargeSuccess(const AnalyticsCharge& charge) { _charges.push_back(charge); }

private:
    friend class AnalyticsSDKTesting;
    bool _started = false;
    std::string _appId, _channel, _version;
    std::vector<std::string> _calls;
    std::vector<AnalyticsCharge> _charges;
};

}  // namespace os
}  // namespace cairn
