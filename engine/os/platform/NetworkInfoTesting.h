#pragma once
// Test controls of the network facts: interface lists and reachability
// flags that replace the system's, and the device's answers about the
// advertising identifier.
#include <optional>
#include <string>
#include <vector>

#include "platform/NetworkInfo.h"

namespace cairn {
namespace os {

// An IPv4 or IPv6 address text made into an interface entry.
InterfaceAddress makeInterfaceAddress(const std::string& name, const std::string& addressText, bool up = true);
// Nullopt goes back to the system's list or flags.
void setInterfaceAddressesOverride(std::optional<std::vector<InterfaceAddress>> list);
void setReachabilityFlagsOverride(std::optional<uint32_t> flags);

class AdvertisingInfoTesting {
public:
    static void setSystemMajorVersion(int v) { AdvertisingInfo::shared()._systemMajor = v; }
    static void setAdvertisingTrackingEnabled(bool on) { AdvertisingInfo::shared()._trackingEnabled = on; }
    // What the user answers when the permission is asked for.
    static void setAnswer(int status) { AdvertisingInfo::shared()._answer = status; }
    static void reset();
};

}  // namespace os
}  // namespace cairn
