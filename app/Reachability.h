#pragma once
// Whether the network is reachable, and through which kind of link. The
// flags come from the platform layer (derived from the interfaces here).
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cairn {

class Reachability {
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static std::unique_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::unique_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& address);
    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    static std::unique_ptr<Reachability> reachabilityForLocalWiFi();

    ~Reachability();

    // While started, a change of the flags posts
    // "kNetworkReachabilityChangedNotification" on the main thread.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;
    NetworkStatus localWiFiStatusForFlags(uint32_t flags) const;
    NetworkStatus networkStatusForFlags(uint32_t flags) const;

    // For the scripts and the game's network global: 2 Wi-Fi, 1 cellular,
    // 0 not reachable.
    static int isExistNetwork();
    static void registerClass();

    // The host the probe of isExistNetwork asks about.
    static const char* probeHostName() { return "www.apple.com"; }

private:
    Reachability() = default;
    bool readFlags(uint32_t& flags) const;

    std::string _host;
    bool _localLink = false;
    bool alwaysReturnLocalWiFiStatus = false;
    int _listener = 0;
};

// Observers of the default notification centre's reachability notice.
int addReachabilityChangedObserver(std::function<void(Reachability*)> observer);
void removeReachabilityChangedObserver(int id);
extern const char* const kNetworkReachabilityChangedNotification;

}  // namespace cairn
