#pragma once
// One HTTP transfer on one libcurl easy handle, run to its end on the
// thread that starts it (the HTTP client's request thread). It knows
// nothing of HttpRequest or HttpResponse: the client copies what it needs
// out once `finish()` holds.
//
// Events reach the object in this order: a response (status, reason,
// fields), body chunks, then exactly one of finish or failure. A later
// response (a redirect that is followed, a 1xx) replaces status, reason and
// fields and drops the body gathered so far.
//
// A transfer fails (as a network error, with a logged line) when the
// connection closes inside the response head, and when the response body
// grows past kMaxResponseBodyBytes: the whole body is held in memory, and a
// peer that never stops would take all of it.
//
// Trust: TLS peers are checked against the system's store, chain and host
// name both; nothing here turns that off. Tests add a CA file of their own.
// No cookies are kept.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HttpHeadParser.h"

namespace cairn {
namespace network {

// Response fields in arrival order; a repeated name is joined onto its first
// entry with ", ".
using HttpFields = os::HttpFields;

class HttpAsynConnection {
public:
    // 64 MiB of body (after any content decoding), redirects' bodies apart.
    static constexpr size_t kMaxResponseBodyBytes = size_t(64) << 20;

    struct Request {
        std::string url;
        std::string method;  // empty: libcurl's default (GET)
        // Names and values as they go out; a name appears once.
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<char> body;
        bool sendBody = false;
        // Idle limit: connecting, or under one byte a second, that long.
        int timeoutSeconds = 30;
    };

    // Runs the transfer on the calling thread and returns when it has
    // finished or failed.
    void startRequest(const Request& request);

    bool finish() const { return _finish; }
    const HttpFields& responseHeader() const { return _responseHeader; }
    const std::vector<char>& responseData() const { return _responseData; }
    long responseCode() const { return _responseCode; }
    const std::string& statusString() const { return _statusString; }
    bool failed() const { return _failed; }
    const std::string& connError() const { return _connError; }

    // The events, called by the transport.
    void didReceiveResponse(long code, HttpFields fields);
    void didReceiveData(const char* bytes, size_t size);
    void didFailWithError(const std::string& description);
    void didFinishLoading();

    // Our reason phrase for a status code; "OK" for 200.
    static std::string reasonPhrase(long code);

    // Test hooks, set before requests are sent. A CA file trusted beside the
    // system's store (empty: the system's store alone).
    static void setExtraCAFile(const std::string& path);
    // Runs instead of libcurl; null restores it.
    using Transport = std::function<void(HttpAsynConnection&, const Request&)>;
    static void setTransportForTesting(Transport transport);

private:
    void performWithCurl(const Request& request);

    bool _finish = false;
    HttpFields _responseHeader;
    std::vector<char> _responseData;
    long _responseCode = 0;
    std::string _statusString;
    bool _failed = false;
    std::string _connError;
};

}  // namespace network
}  // namespace cairn
