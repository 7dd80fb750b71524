#pragma once
// Reachability for the scripts ("cc.Network"), from the platform's flags.
#include <string>

namespace cairn {

class Network {
public:
    // The scripts' numbering (the monitor's own numbers the two links the
    // other way round).
    enum Status { kNotReachable = 0, kReachableViaWiFi = 1, kReachableViaWWAN = 2 };

    static bool isLocalWiFiAvailable();
    static bool isInternetConnectionAvailable();
    // A host name, not a URL.
    static bool isHostNameReachable(const std::string& hostName);
    static Status getInternetConnectionStatus();
};

}  // namespace cairn
