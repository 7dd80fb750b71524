#include "platform/NetworkInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/FileOpen.h"
#include "platform/Bundle.h"
#include "platform/NetworkInfoTesting.h"
#include "platform/ServiceNotices.h"

namespace cairn {
namespace os {
namespace network_info {

std::mutex s_netInfoMutex;
std::optional<std::vector<InterfaceAddress>> s_netInfoInterfaces;
std::optional<uint32_t> s_netInfoFlags;
std::vector<std::pair<int, std::function<void()>>> s_netInfoListeners;
int s_netInfoNextListener = 1;

bool netInfoIsCellular(const std::string& name) {
    return name.rfind("pdp_ip", 0) == 0 || name.rfind("wwan", 0) == 0 || name.rfind("rmnet", 0) == 0;
}

bool netInfoIsLoopback(const InterfaceAddress& a) {
    if (a.name.rfind("lo", 0) == 0 && (a.name.size() == 2 || isdigit(static_cast<unsigned char>(a.name[2]))))
        return true;
    if (a.address.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in&>(a.address).sin_addr.s_addr) >> 24) == 127;
    if (a.address.ss_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(a.address).sin6_addr);
    return false;
}

void netInfoNotifyListeners() {
    postServiceNotice([] {
        std::vector<std::function<void()>> copy;
        {
            std::lock_guard<std::mutex> lock(s_netInfoMutex);
            for (auto& l : s_netInfoListeners) copy.push_back(l.second);
        }
        for (auto& f : copy) f();
    });
}

}  // namespace network_info

using namespace network_info;

InterfaceAddress makeInterfaceAddress(const std::string& name, const std::string& addressText, bool up) {
    InterfaceAddress a;
    a.name = name;
    a.up = up;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, addressText.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        std::memcpy(&a.address, &v4, sizeof v4);
    } else if (inet_pton(AF_INET6, addressText.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        std::memcpy(&a.address, &v6, sizeof v6);
    }
    return a;
}

bool interfaceAddresses(std::vector<InterfaceAddress>& out) {
    out.clear();
    {
        std::lock_guard<std::mutex> lock(s_netInfoMutex);
        if (s_netInfoInterfaces) {
            out = *s_netInfoInterfaces;
            return true;
        }
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_name) continue;
        InterfaceAddress a;
        a.name = i->ifa_name;
        a.up = (i->ifa_flags & IFF_UP) != 0;
        socklen_t len = i->ifa_addr->sa_family == AF_INET    ? sizeof(sockaddr_in)
                        : i->ifa_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                             : sizeof(sockaddr);
        std::memcpy(&a.address, i->ifa_addr, len);
        out.push_back(a);
    }
    freeifaddrs(list);
    return true;
}

void setInterfaceAddressesOverride(std::optional<std::vector<InterfaceAddress>> list) {
    {
        std::lock_guard<std::mutex> lock(s_netInfoMutex);
        s_netInfoInterfaces = std::move(list);
    }
    netInfoNotifyListeners();
}

bool ipv4InterfaceConfiguration(std::vector<IPv4InterfaceConfig>& out) {
    out.clear();
    bool overridden = false;
    {
        std::lock_guard<std::mutex> lock(s_netInfoMutex);
        overridden = s_netInfoInterfaces.has_value();
    }
    if (overridden) {
        std::vector<InterfaceAddress> list;
        interfaceAddresses(list);
        for (const auto& a : list) {
            if (a.address.ss_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {0};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a.address).sin_addr, text, sizeof text);
            out.push_back({a.name, text, a.up});
        }
        return true;
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    char buffer[4096];
    ifconf conf{};
    conf.ifc_len = sizeof buffer;
    conf.ifc_buf = buffer;
    if (ioctl(fd, SIOCGIFCONF, &conf) < 0) {
        close(fd);
        return false;
    }
    int count = conf.ifc_len / static_cast<int>(sizeof(ifreq));
    for (int k = 0; k < count; ++k) {
        ifreq req = conf.ifc_req[k];
        if (req.ifr_addr.sa_family != AF_INET) continue;
        IPv4InterfaceConfig c;
        c.name.assign(req.ifr_name, strnlen(req.ifr_name, IFNAMSIZ));
        char text[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&req.ifr_addr)->sin_addr, text, sizeof text);
        c.address = text;
        ifreq flags{};
        std::memcpy(flags.ifr_name, req.ifr_name, IFNAMSIZ);
        c.up = ioctl(fd, SIOCGIFFLAGS, &flags) == 0 && (flags.ifr_flags & IFF_UP);
        out.push_back(c);
    }
    close(fd);
    return true;
}

uint32_t reachabilityFlags(bool localLink) {
    {
        std::lock_guard<std::mutex> lock(s_netInfoMutex);
        if (s_netInfoFlags) return *s_netInfoFlags;
    }
    std::vector<InterfaceAddress> list;
    if (!interfaceAddresses(list)) return 0;
    bool local = false, cellular = false;
    for (const auto& a : list) {
        if (!a.up || netInfoIsLoopback(a)) continue;
        if (a.address.ss_family != AF_INET && a.address.ss_family != AF_INET6) continue;
        if (netInfoIsCellular(a.name))
            cellular = true;
        else
            local = true;
    }
    if (localLink) return local ? (kReachabilityReachable | kReachabilityIsDirect) : 0;
    if (local) return kReachabilityReachable;
    if (cellular) return kReachabilityReachable | kReachabilityIsWWAN;
    return 0;
}

void setReachabilityFlagsOverride(std::optional<uint32_t> flags) {
    {
        std::lock_guard<std::mutex> lock(s_netInfoMutex);
        s_netInfoFlags = flags;
    }
    netInfoNotifyListeners();
}

int addReachabilityListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(s_netInfoMutex);
    int id = s_netInfoNextListener++;
    s_netInfoListeners.emplace_back(id, std::move(listener));
    return id;
}

void removeReachabilityListener(int id) {
    std::lock_guard<std::mutex> lock(s_netInfoMutex);
    for (auto it = s_netInfoListeners.begin(); it != s_netInfoListeners.end(); ++it) {
        if (it->first == id) {
            s_netInfoListeners.erase(it);
            return;
        }
    }
}

AdvertisingInfo& AdvertisingInfo::shared() {
    static AdvertisingInfo info;
    return info;
}

void AdvertisingInfo::requestTrackingAuthorization(std::function<void(int)> completion) {
    if (_status == NotDetermined) _status = _answer;
    int status = _status;
    std::thread([completion, status] {
        if (completion) completion(status);
    }).detach();
}

std::string AdvertisingInfo::advertisingIdentifier() const {
    const bool allowed = _systemMajor >= 14 ? _status == Authorized : _trackingEnabled;
    if (!allowed) return "00000000-0000-0000-0000-000000000000";
    std::lock_guard<std::mutex> lock(s_netInfoMutex);
    const std::string path = appDataDirectory() + "advertising-id";
    std::string id;
    if (readWholeFile(path, "AdvertisingInfo", &id)) id = id.substr(0, id.find('\n'));
    if (id.size() == 36) return id;
    unsigned char b[16] = {0};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(b), sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    id = text;
    if (FILE* out = fopenForWriting(path, "AdvertisingInfo")) {
        std::fputs((id + "\n").c_str(), out);
        std::fclose(out);
    }
    return id;
}

void AdvertisingInfoTesting::reset() {
    AdvertisingInfo& info = AdvertisingInfo::shared();
    info._systemMajor = 17;
    info._trackingEnabled = true;
    info._status = AdvertisingInfo::NotDetermined;
    info._answer = AdvertisingInfo::Denied;
}

}  // namespace os
}  // namespace cairn
