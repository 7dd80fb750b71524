#include "LuaCallFunKit.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Ext.h"
#include "ShellServices.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "network/HttpAsynConnection.h"
#include "platform/HttpHeadParser.h"
#include "platform/NetworkInfo.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace luacallfun_kit {

const double kUnknownFigure = 9223372036854775808.0;  // 2^63
std::atomic<int> s_inFlight{0};

// A value of "/proc/meminfo" in kB, or -1.
long long meminfoKb(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    const size_t keyLen = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLen, key) == 0 && line.size() > keyLen && line[keyLen] == ':')
            return std::strtoll(line.c_str() + keyLen + 1, nullptr, 10);
    }
    return -1;
}

int toMiBInt(double figure) {
    if (!(figure < 2147483647.0)) return INT_MAX;
    return static_cast<int>(figure);
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    cairn::os::HttpHeadParser head{nullptr};
};

// The body is held whole: past the HTTP client's bound the transfer stops
// (libcurl ends on a short count) and the request fails.
size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > cairn::network::HttpAsynConnection::kMaxResponseBodyBytes - t->body.size()) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// A malformed head ends the transfer: libcurl stops on a short count.
size_t collectHead(char* data, size_t size, size_t count, void* user) {
    return static_cast<Transfer*>(user)->head.feedLine(data, size * count) ? size * count : 0;
}

// The platform's URL error codes, which the scripts know.
int urlErrorCode(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return -1004;
        case CURLE_OPERATION_TIMEDOUT:
            return -1001;
        case CURLE_COULDNT_RESOLVE_HOST:
            return -1003;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return -1000;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return -1200;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return -1005;
        default:
            return -1;
    }
}

struct HttpRequest {
    std::string url, method, body;
    int onSucceeded = 0, onFailed = 0;
};

struct HttpResult {
    bool transportError = false;
    int errorCode = 0;
    long status = 0;
    std::string body;
};

HttpResult perform(const HttpRequest& req) {
    HttpResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.transportError = true;
        r.errorCode = -1;
        return r;
    }
    curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    // The server steers a redirect: never to a local file or another
    // protocol's server.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    Transfer transfer;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHead);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (req.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    CURLcode code = curl_easy_perform(curl);
    if (transfer.tooLarge) {
        cairn::log("http: the answer is larger than %zu bytes; the request fails",
                   cairn::network::HttpAsynConnection::kMaxResponseBodyBytes);
        r.transportError = true;
        r.errorCode = urlErrorCode(CURLE_RECV_ERROR);
    } else if (transfer.head.failed()) {
        // A Content-Length that is not one length among them: where the
        // body ends is not known, whatever libcurl made of it.
        cairn::log("http: the answer's head is malformed; the request fails");
        r.transportError = true;
        r.errorCode = -1011;
    } else if (code != CURLE_OK) {
        r.transportError = true;
        r.errorCode = urlErrorCode(code);
    } else if (!transfer.head.complete()) {
        // libcurl takes a status line alone, the rest of the head lost with
        // the connection, as a whole answer.
        cairn::log("http: the connection closed inside the answer's head; the request fails");
        r.transportError = true;
        r.errorCode = urlErrorCode(CURLE_RECV_ERROR);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        r.body = std::move(transfer.body);
    }
    curl_easy_cleanup(curl);
    return r;
}

std::string codeText(int code) {
    return ext::jsonObject(std::vector<std::pair<std::string, Value>>{{"code", Value(code)}});
}

// On the main thread.
void deliver(const HttpRequest& req, const HttpResult& res) {
    shell::guarded("http", [&] {
        if (res.transportError) {
            shell::answer(req.onFailed, codeText(res.errorCode));
        } else if (res.status >= 400) {
            // An error status is a failure of the request, whatever body came with it.
            shell::answer(req.onFailed, codeText(static_cast<int>(res.status)));
        } else {
            ValueMap dict;
            if (res.status == 200) {
                std::u32string check;
                if (!res.body.empty() && !StringUtils::UTF8ToUTF32(res.body, check)) {
                    log("http: the answer is not UTF-8 text");
                    shell::answer(req.onFailed, codeText(static_cast<int>(res.status)));
                    return;
                }
                if (auto parsed = ext::toDict(res.body))
                    dict["data"] = Value(std::move(*parsed));
                else
                    dict["data"] = Value(res.body);
            }
            dict["code"] = Value(static_cast<int>(res.status));
            auto text = ext::toJsonString(dict);
            shell::answer(req.onSucceeded, text ? *text : "");
        }
    });
    // Only one of the two will ever be called; both are let go.
    shell::release(req.onSucceeded);
    shell::release(req.onFailed);
}

}  // namespace luacallfun_kit

using namespace luacallfun_kit;

LuaCallFunKit* LuaCallFunKit::getInstance() {
    static LuaCallFunKit* instance = new LuaCallFunKit();
    return instance;
}

void LuaCallFunKit::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "LuaCallFunKit";
    r.registerMethod(c, "memoryInfo:", BridgeReturn::Void, [](ValueMap& a) {
        memoryInfo(a);
        return Value();
    });
    r.registerMethod(c, "availableMemory", BridgeReturn::Double, [](ValueMap&) { return Value(availableMemory()); });
    r.registerMethod(c, "usedMemory", BridgeReturn::Double, [](ValueMap&) { return Value(usedMemory()); });
    r.registerMethod(c, "getIPAddress:", BridgeReturn::Object, [](ValueMap& a) { return Value(getIPAddress(a)); });
    r.registerMethod(c, "getDeviceIPAddress:", BridgeReturn::Object,
                     [](ValueMap& a) { return Value(getDeviceIPAddress(a)); });
    r.registerMethod(c, "http:", BridgeReturn::Void, [](ValueMap& a) {
        http(a);
        return Value();
    });
    r.registerMethod(c, "getIDFA:", BridgeReturn::Object, [](ValueMap& a) { return Value(getIDFA(a)); });
    r.registerMethod(c, "enableLogScreen:", BridgeReturn::Void, [](ValueMap&) { return Value(); });
}

// ---- memory ----

double LuaCallFunKit::availableMemory() {
    long long kb = meminfoKb("MemFree");
    if (kb < 0) return kUnknownFigure;
    return static_cast<double>(kb) * 1024.0 / 1024.0 / 1024.0;
}

double LuaCallFunKit::usedMemory() {
    std::ifstream in("/proc/self/statm");
    long long size = 0, resident = -1;
    if (!(in >> size >> resident) || resident < 0) return kUnknownFigure;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0 / 1024.0;
}

void LuaCallFunKit::memoryInfo(ValueMap& args) {
    if (args.empty()) return;
    int id = shell::intArg(args, "callback");
    shell::answerAndRelease(id, ext::jsonObject(std::vector<std::pair<std::string, Value>>{
                                    {"availableMemory", Value(toMiBInt(availableMemory()))},
                                    {"usedMemory", Value(toMiBInt(usedMemory()))}}));
}

// ---- addresses ----

ValueMap LuaCallFunKit::getIPAddresses() {
    ValueMap addresses;
    addresses.reserve(8);
    std::vector<os::InterfaceAddress> list;
    if (!os::interfaceAddresses(list)) return addresses;
    for (const auto& a : list) {
        if (!a.up) continue;
        char text[INET6_ADDRSTRLEN] = {0};
        const char* kind = nullptr;
        if (a.address.ss_family == AF_INET) {
            if (!inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a.address).sin_addr, text, INET_ADDRSTRLEN))
                continue;
            kind = "ipv4";
        } else if (a.address.ss_family == AF_INET6) {
            if (!inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a.address).sin6_addr, text,
                           INET6_ADDRSTRLEN))
                continue;
            kind = "ipv6";
        } else {
            continue;
        }
        addresses[a.name + "/" + kind] = Value(std::string(text));
    }
    return addresses;
}

std::string LuaCallFunKit::getIPAddress(ValueMap& args) {
    int type = shell::hasArg(args, "ipType") ? shell::intArg(args, "ipType") : 4;
    static const char* const preferV4[] = {"utun0/ipv4", "utun0/ipv6",   "en0/ipv4",
                                           "en0/ipv6",   "pdp_ip0/ipv4", "pdp_ip0/ipv6"};
    static const char* const preferV6[] = {"utun0/ipv6", "utun0/ipv4",   "en0/ipv6",
                                           "en0/ipv4",   "pdp_ip0/ipv6", "pdp_ip0/ipv4"};
    ValueMap addresses = getInstance()->getIPAddresses();
    // Addresses identify the player: only their number is logged.
    log("addresses: %d", static_cast<int>(addresses.size()));
    for (const char* key : type == 4 ? preferV4 : preferV6) {
        auto it = addresses.find(key);
        if (it != addresses.end()) return it->second.asString();
    }
    return "0.0.0.0";
}

std::string LuaCallFunKit::getDeviceIPAddress(ValueMap&) {
    std::vector<os::IPv4InterfaceConfig> records;
    if (!os::ipv4InterfaceConfiguration(records)) return "";
    std::string previous, result;
    for (const auto& r : records) {
        std::string name = r.name.substr(0, r.name.find(':'));
        if (name == previous) continue;
        previous = name;
        if (r.up) result = r.address;
    }
    return result;
}

// ---- HTTP ----

int LuaCallFunKit::httpRequestsInFlight() { return s_inFlight.load(); }

void LuaCallFunKit::http(ValueMap& args) {
    shell::guarded("http", [&] {
        HttpRequest req;
        req.onSucceeded = shell::intArg(args, "onSucceeded");
        req.onFailed = shell::intArg(args, "onFailed");
        shell::textArg(args, "url", req.url);
        std::string method;
        bool hasMethod = shell::textArg(args, "method", method);
        std::transform(method.begin(), method.end(), method.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        req.method = (!hasMethod || method == "GET") ? "GET" : "POST";
        if (req.method == "POST") shell::textArg(args, "data", req.body);

        static std::once_flag curlInit;
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        Scheduler* scheduler = Director::getInstance()->getScheduler();
        scheduler->retain();
        ++s_inFlight;
        std::thread([req, scheduler] {
            HttpResult res = perform(req);
            scheduler->performFunctionInMainThread([req, res] { deliver(req, res); });
            --s_inFlight;
            // Released on the main thread, where the Scheduler lives.
            scheduler->performFunctionInMainThread([scheduler] { scheduler->release(); });
        }).detach();
    });
}

// ---- advertising identifier ----

std::string LuaCallFunKit::getIDFA(ValueMap&) {
    std::string result;
    shell::guarded("getIDFA", [&] {
        os::AdvertisingInfo& info = os::AdvertisingInfo::shared();
        if (info.systemMajorVersion() >= 14) {
            // Once the player has allowed tracking the identifier is
            // answered at once; the first call only asks.
            if (info.trackingAuthorizationStatus() == os::AdvertisingInfo::Authorized)
                result = info.advertisingIdentifier();
            else if (info.trackingAuthorizationStatus() == os::AdvertisingInfo::NotDetermined)
                info.requestTrackingAuthorization(nullptr);
        } else if (info.isAdvertisingTrackingEnabled()) {
            result = info.advertisingIdentifier();
        }
    });
    // The identifier itself is never logged.
    log("IDFA = %s", result.empty() ? "(none)" : "(set)");
    return result;
}

}  // namespace cairn
