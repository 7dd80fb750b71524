/*
 * Runs one HTTP request to its end on the calling thread and keeps the outcome in the connection's
 * fields. startRequest clears the last result, then uses the test transport if one is set and
 * libcurl otherwise. With libcurl, the header and body callbacks lead to didReceiveResponse and
 * didReceiveData, and didFinishLoading or didFailWithError closes the request. Once _finish is
 * set, later reports change nothing until the next startRequest. The extra CA file and the
 * transport are shared by all connections.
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

// Guards the two values below. Readers copy them out and release the lock before the transfer, so
// a slow request does not hold up a setter or another connection.
std::mutex s_hookMutex;
std::string s_extraCAFile;
HttpAsynConnection::Transport s_transport;

// The system's store on Debian, named again so that an added CA file does
// not replace it (libcurl takes one CA file; the folder is searched beside it).
const char* const kSystemCAPath = "/etc/ssl/certs";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs at both ends: " a b " gives b = 1 and e = 4, so "a b" stays. The second
// loop stops at b, so an all-blank string becomes empty.
void trim(std::string& s) {
    size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    size_t e = s.size();
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

// libcurl holds this object's address as callback data, so it must outlive curl_easy_perform; it
// sits on performWithCurl's stack for that time.
struct CurlContext {
    HttpAsynConnection* connection;
    os::HttpHeadParser parser;
    explicit CurlContext(HttpAsynConnection* c)
        : connection(c), parser([c](long code, HttpFields& fields) { c->didReceiveResponse(code, std::move(fields)); }) {}
};

// The line comes without a closing null, so its length goes along with it. Returning 0 for a line
// the parser refuses makes libcurl abort the transfer, and performWithCurl then reports the
// malformed head.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<CurlContext*>(user);
    const size_t n = size * count;
    return ctx->parser.feedLine(data, n) ? n : 0;
}

// Reports the full size even when the connection ignores the bytes, since another count would make
// libcurl abort.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<CurlContext*>(user);
    ctx->connection->didReceiveData(data, size * count);
    return size * count;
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
        std::lock_guard<std::mutex> lock(s_hookMutex);
        transport = s_transport;
    }
    if (transport)
        transport(*this, request);
    else
        performWithCurl(request);
    // Ensures the request is finished on return. A transport must report its result before
    // returning: one that only starts work elsewhere is failed here, and its later reports are
    // ignored.
    if (!_finish) didFailWithError("the transfer ended without a result");
}

// A further head, as after a redirect from 302 to 200, replaces code and fields and drops the body
// gathered so far, so answers do not mix.
void HttpAsynConnection::didReceiveResponse(long code, HttpFields fields) {
    if (_finish) return;
    _responseHeader = std::move(fields);
    _responseCode = code;
    _statusString = reasonPhrase(code);
    _responseData.clear();
}

void HttpAsynConnection::didReceiveData(const char* bytes, size_t size) {
    if (_finish || size == 0) return;
    _responseData.insert(_responseData.end(), bytes, bytes + size);
}

// The first result stands: a failure after didFinishLoading, or a second failure, is ignored. Body
// bytes already received are kept.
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
    CurlContext ctx(this);
    // libcurl writes here during the transfer, so the buffer must live as long as the handle uses
    // it. It starts empty so that the end can tell whether a detailed text was written.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not mix well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Web addresses only: the scripts name the URLs.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Limits the connecting phase and, separately, a stall below 1 byte per second. With
    // timeoutSeconds 0 both are 30, yet a download that keeps moving may take longer than that in
    // all.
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
        // Changes only the method word; the body is decided below.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.sendBody) {
        // The explicit size lets a body with zero bytes go out whole. libcurl keeps only the
        // pointer, so request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method == "POST") {
        // A POST without a body needs a size of 0, or libcurl would ask its read callback for
        // data.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }

    curl_slist* headers = nullptr;
    bool expectSet = false;
    for (const auto& h : request.headers) {
        if (strcasecmp(h.first.c_str(), "Expect") == 0) expectSet = true;
        // "Name;" is libcurl's form of a field sent with an empty value.
        std::string value = h.second;
        // The trimmed copy only decides whether the value is blank; a value with content is sent
        // as given.
        trim(value);
        const std::string line = value.empty() ? h.first + ";" : h.first + ":" + h.second;
        headers = curl_slist_append(headers, line.c_str());
    }
    // The body goes out at once, as the platform sends it.
    if (!expectSet) headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        if (ctx.parser.failed()) {
            didFailWithError("the server's response head is malformed");
        } else {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // Must come before didFinishLoading, after which a response is ignored. It also
            // empties the stored fields and body.
            if (status != _responseCode) didReceiveResponse(status, {});
            didFinishLoading();
        }
    } else if (ctx.parser.failed()) {
        // Checked before libcurl's own text, because a refused header line shows up there only as
        // a write error.
        didFailWithError("the server's response head is malformed");
    } else {
        didFailWithError(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    // libcurl does not copy the list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// The text depends on the code alone, not on what the server sent. Unlisted codes fall back to
// their class: 418 gives "client error", and 0 or 600 gives "server error".
std::string HttpAsynConnection::reasonPhrase(long code) {
    switch (code) {
        case 100: return "continue";
        case 101: return "switching protocols";
        case 200: return "OK";
        case 201: return "created";
        case 202: return "accepted";
        case 203: return "non-authoritative information";
        case 204: return "no content";
        case 205: return "reset content";
        case 206: return "partial content";
        case 300: return "multiple choices";
        case 301: return "moved permanently";
        case 302: return "found";
        case 303: return "see other";
        case 304: return "not modified";
        case 305: return "use proxy";
        case 307: return "temporarily redirected";
        case 308: return "permanent redirect";
        case 400: return "bad request";
        case 401: return "unauthorized";
        case 402: return "payment required";
        case 403: return "forbidden";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 406: return "unacceptable";
        case 407: return "proxy authentication required";
        case 408: return "request timed out";
        case 409: return "conflict";
        case 410: return "no longer exists";
        case 411: return "length required";
        case 412: return "precondition failed";
        case 413: return "request too large";
        case 414: return "requested URL too long";
        case 415: return "unsupported media type";
        case 416: return "requested range not satisfiable";
        case 417: return "expectation failed";
        case 429: return "too many requests";
        case 500: return "internal server error";
        case 501: return "unimplemented";
        case 502: return "bad gateway";
        case 503: return "service unavailable";
        case 504: return "gateway timed out";
        case 505: return "unsupported version";
        default: break;
    }
    if (code >= 100 && code < 200) return "informational";
    if (code >= 200 && code < 300) return "success";
    if (code >= 300 && code < 400) return "redirected";
    if (code >= 400 && code < 500) return "client error";
    if (code >= 500 && code < 600) return "server error";
    return "server error";
}

}  // namespace network
}  // namespace cairn
