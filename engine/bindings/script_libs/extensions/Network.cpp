/*
 * Turns the platform's reachability bits into the three-way status the scripts read; the internet
 * and host queries share one mapping, while the local Wi-Fi query tests the bits itself.
 */
#include "script_libs/extensions/Network.h"

#include "platform/NetworkInfo.h"

namespace cairn {

namespace network_cpp {

Network::Status statusForFlags(uint32_t flags) {
    if (!(flags & os::kReachabilityReachable)) return Network::kNotReachable;
    Network::Status status = Network::kNotReachable;
    if (!(flags & os::kReachabilityConnectionRequired)) status = Network::kReachableViaWiFi;
    // A link that still requires a connection counts as Wi-Fi when demand or traffic brings it up
    // without intervention.
    if ((flags & (os::kReachabilityConnectionOnDemand | os::kReachabilityConnectionOnTraffic)) &&
        !(flags & os::kReachabilityInterventionRequired))
        status = Network::kReachableViaWiFi;
    // Tested last so that it overrides Wi-Fi: reachable with the WWAN bit gives 2 even when a
    // connection is still required.
    if (flags & os::kReachabilityIsWWAN) status = Network::kReachableViaWWAN;
    return status;
}

}  // namespace network_cpp

bool Network::isLocalWiFiAvailable() {
    const uint32_t flags = os::reachabilityFlags(true);
    return (flags & os::kReachabilityReachable) && (flags & os::kReachabilityIsDirect);
}

bool Network::isInternetConnectionAvailable() { return getInternetConnectionStatus() != kNotReachable; }

bool Network::isHostNameReachable(const std::string& hostName) {
    // The platform answers every host alike: reachable when a link is up.
    if (hostName.empty()) return false;
    return network_cpp::statusForFlags(os::reachabilityFlags(false)) != kNotReachable;
}

Network::Status Network::getInternetConnectionStatus() {
    return network_cpp::statusForFlags(os::reachabilityFlags(false));
}

}  // namespace cairn
