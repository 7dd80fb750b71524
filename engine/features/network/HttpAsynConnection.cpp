/*
 * Drives one blocking transfer and folds its events into a single stored outcome. Header lines go
 * from onHeader through the head parser to didReceiveResponse, and body chunks go from onBody to
 * didReceiveData; both callbacks stop libcurl by returning a short count. The first failure sets
 * _finish, and from then on later responses, data and errors are ignored, so its text survives
 * whatever libcurl reports afterwards. The process-wide hooks are copied under s_hookMutex, and
 * the lock is dropped before any network work.
 */
#include "network/HttpAsynConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/Log.h"

namespace cairn {
namespace network {
namespace http_asyn_connection {

// Guards the two hooks below: they are shared by all connections, and requests read them on their
// own threads.
std::mutex s_hookMutex;
std::string s_extraCAFile;
HttpAsynConnection::Transport s_transport;

// The system's store on Debian, named again so that an added CA file does
// not replace it (libcurl takes one CA file; the folder is searched beside it).
const char* const kSystemCAPath = "/etc/ssl/certs";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void trim(std::string& s) {
    size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    // Stopping at b matters for a string of blanks: b reaches the end, e stays there, and the
    // result is empty.
    size_t e = s.size();
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

// State of one transfer, handed to the libcurl callbacks as their user pointer. The parser's
// lambda moves the fields out of the parser into the connection, which must outlive this object.
struct CurlContext {
    HttpAsynConnection* connection;
    os::HttpHeadParser parser;
    explicit CurlContext(HttpAsynConnection* c)
        : connection(c),
          parser([c](long code, HttpFields& fields) { c->didReceiveResponse(code, std::move(fields)); }) {}
};

// libcurl passes one complete header line per call, so nothing is buffered here. Returning 0 for a
// refused line aborts the transfer with a write error; performWithCurl then asks the parser for
// the real cause.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<CurlContext*>(user);
    const size_t n = size * count;
    return ctx->parser.feedLine(data, n) ? n : 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<CurlContext*>(user);
    ctx->connection->didReceiveData(data, size * count);
    // A refused body ends the transfer: libcurl stops on a short count.
    return ctx->connection->failed() ? 0 : size * count;
}

}  // namespace http_asyn_connection

using namespace http_asyn_connection;

// ---- connection ----

void HttpAsynConnection::setExtraCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_extraCAFile = path;
}

void HttpAsynConnection::setTransportForTesting(Transport transport) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_transport = std::move(transport);
}

void HttpAsynConnection::startRequest(const Request& request) {
    _finish = false;
    _failed = false;
    _connError.clear();
    _responseData.clear();
    Transport transport;
    {
        // The hook runs from a copy, outside the lock: a transport may block for long or set a
        // hook itself, and this mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(s_hookMutex);
        transport = s_transport;
    }
    if (transport)
        transport(*this, request);
    else
        performWithCurl(request);
    // Covers a transport that returns without reporting an end, so callers can rely on finish()
    // after this method.
    if (!_finish) didFailWithError("the transfer ended without a result");
}

void HttpAsynConnection::didReceiveResponse(long code, HttpFields fields) {
    if (_finish) return;
    _responseHeader = std::move(fields);
    _responseCode = code;
    _statusString = reasonPhrase(code);
    // A followed redirect's page is dropped here, so it neither mixes with the final body nor
    // counts towards the limit.
    _responseData.clear();
}

void HttpAsynConnection::didReceiveData(const char* bytes, size_t size) {
    if (_finish || size == 0) return;
    // Written as a subtraction because a sum of sizes could wrap. The stored body never exceeds
    // the limit, so the difference cannot go below zero. With 67108000 bytes held, 864 more still
    // fit in 67108864, and 865 fail.
    if (size > kMaxResponseBodyBytes - _responseData.size()) {
        log("HttpClient: the response body is larger than %zu bytes; the request fails", kMaxResponseBodyBytes);
        didFailWithError("the response body is too large");
        // clear() alone would keep the capacity, up to the whole limit, for as long as the
        // connection lives.
        _responseData.clear();
        _responseData.shrink_to_fit();
        return;
    }
    _responseData.insert(_responseData.end(), bytes, bytes + size);
}

void HttpAsynConnection::didFailWithError(const std::string& description) {
    if (_finish) return;
    _failed = true;
    _connError = description;
    _finish = true;
}

void HttpAsynConnection::didFinishLoading() { _finish = true; }

void HttpAsynConnection::performWithCurl(const Request& request) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        didFailWithError("the transfer could not be set up");
        return;
    }
    std::string extraCA;
    {
        std::lock_guard<std::mutex> lock(s_hookMutex);
        extraCA = s_extraCAFile;
    }
    // The context and the error buffer are used by libcurl through plain pointers, so both must
    // live until the handle is cleaned up at the end of this method.
    CurlContext ctx(this);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for timeouts, which act on the whole process and do not
    // suit transfers on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Web addresses only: the scripts name the URLs.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are chosen by the server, so they are held to the same schemes as the first
    // URL.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Zero or less falls back to 30, since a zero low-speed time would switch the idle check off.
    // There is no limit on total time: a transfer that keeps moving may run far longer than this.
    const long timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 30;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCA.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, extraCA.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCAPath);
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);

    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (!request.method.empty()) {
        // Replaces only the method word. A PUT with a body is therefore built as a POST by the
        // body options below and sent with PUT in its request line.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.sendBody) {
        // The size is given explicitly because the body may hold zero bytes and has no terminator.
        // libcurl does not copy the body; it stays valid because the request outlives this
        // blocking call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method == "POST") {
        // A POST without a body needs an explicit size of 0, or libcurl would try to read one
        // through its read callback.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }

    curl_slist* headers = nullptr;
    // A caller's own Expect field, in any letter case, is left alone; otherwise libcurl's
    // automatic one is removed after the loop.
    bool expectSet = false;
    for (const auto& h : request.headers) {
        if (strcasecmp(h.first.c_str(), "Expect") == 0) expectSet = true;
        // "Name;" is libcurl's form of a field sent with an empty value.
        std::string value = h.second;
        // Only the copy is trimmed, to test for emptiness. The pair "Accept" and " text/html" goes
        // out as "Accept: text/html" with its space kept, while "X-A" with a single blank becomes
        // "X-A;".
        trim(value);
        const std::string line = value.empty() ? h.first + ";" : h.first + ":" + h.second;
        headers = curl_slist_append(headers, line.c_str());
    }
    // The body goes out at once, as the platform sends it.
    if (!expectSet) headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    // Blocks until the end; the header and body callbacks run inside this call, on this thread.
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        if (ctx.parser.failed()) {
            didFailWithError("the server's response head is malformed");
        } else if (!ctx.parser.complete()) {
            // libcurl takes a status line alone, the rest of the head lost
            // with the connection, as a whole answer without a body.
            log("HttpClient: the connection closed inside the response head; the request fails");
            didFailWithError("the connection closed inside the response head");
        } else {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // libcurl's status has the last word. On a mismatch the fields and body gathered so
            // far are dropped together with the old code.
            if (status != _responseCode) didReceiveResponse(status, {});
            didFinishLoading();
        }
    } else if (ctx.parser.failed()) {
        // Checked before libcurl's own text, which would only speak of the write error that
        // onHeader caused.
        didFailWithError("the server's response head is malformed");
    } else {
        // libcurl may leave the buffer empty, and then the general text for the code is used.
        // After an oversized body this call does nothing, as the failure is already recorded.
        didFailWithError(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    // libcurl keeps only a pointer to this list, so it can be freed only once the transfer is
    // over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

std::string HttpAsynConnection::reasonPhrase(long code) {
    static const struct {
        long code;
        const char* text;
    } phrases[] = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "OK"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "use proxy"},
        {307, "temporarily redirected"},
        {308, "permanent redirect"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {429, "too many requests"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    for (const auto& p : phrases)
        if (p.code == code) return p.text;
    // Codes of no table: the phrase of their class.
    static const char* const classes[] = {"informational", "success", "redirected", "client error", "server error"};
    // 299 gives index 299 / 100 - 1 = 1, "success". Codes outside 100 to 599, such as 0 or 600,
    // never reach the array.
    return code >= 100 && code < 600 ? classes[code / 100 - 1] : "server error";
}

}  // namespace network
}  // namespace cairn
