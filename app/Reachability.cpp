#include "Reachability.h"

#include <arpa/inet.h>

#include <mutex>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "platform/NetworkInfo.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace reachability_impl {

std::mutex s_probeMutex;
std::unique_ptr<Reachability> s_probe;
std::vector<std::pair<int, std::function<void(Reachability*)>>> s_observers;
int s_nextObserver = 1;

void logFlags(uint32_t flags, const char* comment) {
    log("Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s\n", (flags & os::kReachabilityIsWWAN) ? 'W' : '-',
        (flags & os::kReachabilityReachable) ? 'R' : '-', (flags & os::kReachabilityTransientConnection) ? 't' : '-',
        (flags & os::kReachabilityConnectionRequired) ? 'c' : '-',
        (flags & os::kReachabilityConnectionOnTraffic) ? 'C' : '-',
        (flags & os::kReachabilityInterventionRequired) ? 'i' : '-',
        (flags & os::kReachabilityConnectionOnDemand) ? 'D' : '-',
        (flags & os::kReachabilityIsLocalAddress) ? 'l' : '-', (flags & os::kReachabilityIsDirect) ? 'd' : '-',
        comment);
}

}  // namespace reachability_impl

using namespace reachability_impl;

const char* const kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

int addReachabilityChangedObserver(std::function<void(Reachability*)> observer) {
    int id = s_nextObserver++;
    s_observers.emplace_back(id, std::move(observer));
    return id;
}

void removeReachabilityChangedObserver(int id) {
    for (auto it = s_observers.begin(); it != s_observers.end(); ++it) {
        if (it->first == id) {
            s_observers.erase(it);
            return;
        }
    }
}

std::unique_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    std::unique_ptr<Reachability> r(new Reachability());
    r->_host = hostName;
    return r;
}

std::unique_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& address) {
    if (address.sin_family != AF_INET) return nullptr;
    std::unique_ptr<Reachability> r(new Reachability());
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    r->_host = text;
    // 169.254.0.0/16 is the link-local range.
    r->_localLink = (ntohl(address.sin_addr.s_addr) >> 16) == 0xA9FE;
    return r;
}

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    return reachabilityWithAddress(zero);
}

std::unique_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0xA9FE0000u);
    auto r = reachabilityWithAddress(local);
    if (r) r->alwaysReturnLocalWiFiStatus = true;
    return r;
}

Reachability::~Reachability() { stopNotifier(); }

bool Reachability::startNotifier() {
    if (_listener) return true;
    _listener = os::addReachabilityListener([this] {
        std::vector<std::function<void(Reachability*)>> copy;
        for (auto& o : s_observers) copy.push_back(o.second);
        for (auto& f : copy) f(this);
    });
    return _listener != 0;
}

void Reachability::stopNotifier() {
    if (!_listener) return;
    os::removeReachabilityListener(_listener);
    _listener = 0;
}

bool Reachability::readFlags(uint32_t& flags) const {
    flags = os::reachabilityFlags(_localLink);
    return true;
}

Reachability::NetworkStatus Reachability::localWiFiStatusForFlags(uint32_t flags) const {
    logFlags(flags, "localWiFiStatusForFlags");
    if ((flags & os::kReachabilityReachable) && (flags & os::kReachabilityIsDirect)) return ReachableViaWiFi;
    return NotReachable;
}

Reachability::NetworkStatus Reachability::networkStatusForFlags(uint32_t flags) const {
    logFlags(flags, "networkStatusForFlags");
    if (!(flags & os::kReachabilityReachable)) return NotReachable;
    NetworkStatus status = NotReachable;
    if (!(flags & os::kReachabilityConnectionRequired)) status = ReachableViaWiFi;
    if ((flags & (os::kReachabilityConnectionOnDemand | os::kReachabilityConnectionOnTraffic)) &&
        !(flags & os::kReachabilityInterventionRequired))
        status = ReachableViaWiFi;
    if (flags & os::kReachabilityIsWWAN) status = ReachableViaWWAN;
    return status;
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
    uint32_t flags = 0;
    if (!readFlags(flags)) return NotReachable;
    return alwaysReturnLocalWiFiStatus ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool Reachability::connectionRequired() const {
    uint32_t flags = 0;
    return readFlags(flags) && (flags & os::kReachabilityConnectionRequired);
}

int Reachability::isExistNetwork() {
    NetworkStatus status;
    {
        std::lock_guard<std::mutex> lock(s_probeMutex);
        if (!s_probe) s_probe = reachabilityWithHostName(probeHostName());
        status = s_probe ? s_probe->currentReachabilityStatus() : NotReachable;
    }
    int result = status == ReachableViaWiFi ? 2 : status == ReachableViaWWAN ? 1 : 0;
    log("network status = %d", result);
    return result;
}

void Reachability::registerClass() {
    NativeClassRegistry::getInstance().registerMethod("Reachability", "isExistNetwork", BridgeReturn::Integer,
                                                      [](ValueMap&) { return Value(isExistNetwork()); });
}

}  // namespace cairn
