#pragma once
// The device's network facts on Linux: the interface addresses
// (getifaddrs), the IPv4 interface configuration (SIOCGIFCONF), the
// reachability flags derived from the interfaces, and the advertising
// identifier with the tracking permission. Tests replace the interfaces or
// the flags and choose the permission answer through NetworkInfoTesting.h.
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cairn {
namespace os {

struct InterfaceAddress {
    std::string name;
    bool up = true;
    sockaddr_storage address{};  // family AF_INET or AF_INET6, or another
};

// The interface-address list: the override when a test set one, else the
// system's. False when the list cannot be read.
bool interfaceAddresses(std::vector<InterfaceAddress>& out);

// One record of the IPv4 interface configuration: name, dotted address and
// whether the interface is up.
struct IPv4InterfaceConfig {
    std::string name;
    std::string address;
    bool up = false;
};
bool ipv4InterfaceConfiguration(std::vector<IPv4InterfaceConfig>& out);

// Reachability flags in the platform's values.
enum ReachabilityFlag : uint32_t {
    kReachabilityTransientConnection = 0x1,
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityConnectionOnTraffic = 0x8,
    kReachabilityInterventionRequired = 0x10,
    kReachabilityConnectionOnDemand = 0x20,
    kReachabilityIsLocalAddress = 0x10000,
    kReachabilityIsDirect = 0x20000,
    kReachabilityIsWWAN = 0x40000,
};

// Flags for a target: a host name, or the link-local probe (`localLink`).
// An up, non-loopback interface with an address makes targets reachable;
// when only cellular interfaces ("pdp_ip…", "wwan…", "rmnet…") are up the
// WWAN flag is set. A test's override, when set, answers every target.
uint32_t reachabilityFlags(bool localLink);
// Called on the main thread when the flags may have changed.
int addReachabilityListener(std::function<void()> listener);
void removeReachabilityListener(int id);

class AdvertisingInfoTesting;

// The advertising identifier and the tracking permission.
class AdvertisingInfo {
public:
    enum Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    static AdvertisingInfo& shared();

    int systemMajorVersion() const { return _systemMajor; }
    // Before 14: the user's "limit ad tracking" switch.
    bool isAdvertisingTrackingEnabled() const { return _trackingEnabled; }
    int trackingAuthorizationStatus() const { return _status; }
    // Asks once (later answers repeat the status); the completion runs on
    // another thread.
    void requestTrackingAuthorization(std::function<void(int status)> completion);
    // Stable for the app's data directory; all zero without permission.
    std::string advertisingIdentifier() const;

private:
    friend class AdvertisingInfoTesting;
    int _systemMajor = 17;
    bool _trackingEnabled = true;
    int _status = NotDetermined;
    int _answer = Denied;
};

}  // namespace os
}  // namespace cairn
