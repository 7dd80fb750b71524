/*
 * Runs one HTTP transfer per request object on a detached thread and reports its progress and end
 * to a Lua listener on the engine thread. Setters fill the curl handle and the field and header
 * lists until start hands them to the worker, which performs the transfer, collects the results
 * and destroys the handle. Two atomics connect the threads: _state says how the request stands,
 * and _transferState says who may touch the rest of the data. The scheduler polls _state through
 * update, sends the closing event once, and then waits for the worker to finish before dropping
 * the reference that start took.
 */
#include "script_libs/extensions/HTTPRequest.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "director/Director.h"
#include "network/HttpAsynConnection.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

namespace cairn {
namespace extra {

namespace httprequest {

void globalInit() {
    // curl_global_init is not thread-safe: run it once, on the engine
    // thread, before the first easy handle.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

// The cast gives null when there is no script engine or it is not a Lua one; sendEvent then drops
// the event.
LuaEngine* currentLuaEngine() {
    return dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
}

}  // namespace httprequest

// The request is returned autoreleased, so a caller that wants to keep it must retain it. While a
// transfer runs, the reference taken in start keeps it alive as well.
HTTPRequest* HTTPRequest::createWithUrlLua(int listener, const std::string& url, int method) {
    auto* request = new (std::nothrow) HTTPRequest();
    if (!request) return nullptr;
    if (!request->initWithUrl(listener, url, method)) {
        delete request;
        return nullptr;
    }
    request->autorelease();
    return request;
}

bool HTTPRequest::initWithUrl(int listener, const std::string& url, int method) {
    httprequest::globalInit();
    // Stored before anything can fail, so that deleting a request whose setup failed still removes
    // the script handler in the destructor.
    _listener = listener;
    _curl = curl_easy_init();
    if (!_curl) {
        log("HTTPRequest: libcurl made no easy handle");
        return false;
    }
    setRequestUrl(url);
    curl_easy_setopt(_curl, CURLOPT_USERAGENT, "libcurl");
    // Ten seconds each for connecting and for the whole transfer, until setTimeout replaces both.
    curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, 10L);
    // The transfer runs on a worker thread, where libcurl must not use signals for its timeouts.
    curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_curl, CURLOPT_FOLLOWLOCATION, 1L);
    // The server steers a redirect: never to a local file or another
    // protocol's server, and never round and round.
    curl_easy_setopt(_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(_curl, CURLOPT_MAXREDIRS, 16L);
    if (method == kMethodPOST) {
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(_curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    return true;
}

// Cannot run during a transfer, because the reference from start is dropped only after the worker
// has closed it. It can run for a request that was never started, which is when _curl and _form
// may still be set.
HTTPRequest::~HTTPRequest() {
    _state.store(kStateCleared, std::memory_order_release);
    if (Director* director = Director::getInstance()) {
        // The scheduler keeps a bare pointer to its target, so its entries must go before the
        // object does.
        if (Scheduler* scheduler = director->getScheduler()) scheduler->unscheduleAllForTarget(this);
    }
    std::free(_postData);
    std::free(_responseBuffer);
    _postDataLength = _responseDataLength = _responseBufferCapacity = 0;
    if (_curl) curl_easy_cleanup(_curl);
    // The form is freed after the handle that may still refer to it.
    if (_form) curl_mime_free(_form);
    if (_listener) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_listener);
    }
}

// Lets a setter proceed before the start and after the end, but not in between, when the worker
// reads the same fields without a lock. The acquire load pairs with the release store at the end
// of perform, so a caller that sees the transfer closed also sees what the worker wrote.
bool HTTPRequest::ownsTransfer(const char* what) const {
    if (_transferState.load(std::memory_order_acquire) != kTransferBusy) return true;
    log("HTTPRequest: %s refused: the transfer is running", what);
    return false;
}

void HTTPRequest::setRequestUrl(const std::string& url) {
    if (!ownsTransfer("setRequestUrl")) return;
    _url = url;
    if (_curl) curl_easy_setopt(_curl, CURLOPT_URL, _url.c_str());
}

void HTTPRequest::addRequestHeader(const std::string& line) {
    if (!ownsTransfer("addRequestHeader")) return;
    // Only stored here; perform builds the curl list, which has to live as long as the transfer.
    _headers.push_back(line);
}

void HTTPRequest::addPOSTValue(const std::string& key, const std::string& value) {
    if (!ownsTransfer("addPOSTValue")) return;
    _postFields[key] = value;
}

void HTTPRequest::setPOSTData(const char* data, size_t length) {
    if (!ownsTransfer("setPOSTData")) return;
    // A raw body and key/value fields exclude each other, and the later call wins. Fields left
    // here would make perform replace this body; fields added afterwards do so on purpose.
    _postFields.clear();
    // A length of 0 means zero-terminated text, so binary data with embedded zero bytes needs its
    // length passed in.
    if (length == 0) length = data ? std::strlen(data) : 0;
    if (length == 0) return;
    std::free(_postData);
    _postData = static_cast<char*>(std::calloc(length + 1, 1));
    _postDataLength = 0;
    if (!_postData) {
        log("HTTPRequest: no memory for a POST body of %zu bytes", length);
        return;
    }
    std::memcpy(_postData, data, length);
    _postDataLength = length;
    if (_curl) {
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the bytes, so _postData must stay allocated
        // until the transfer has ended; the destructor frees it.
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, _postData);
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_postDataLength));
    }
}

void HTTPRequest::addFormFile(const std::string& name, const std::string& filePath, const std::string& contentType) {
    // The ownership test comes first because the worker sets _curl to null at its end, and reading
    // it during a transfer would be a data race. The same order is used in the other setters that
    // need the handle.
    if (!ownsTransfer("addFormFile") || !_curl) return;
    if (!_form) _form = curl_mime_init(_curl);
    curl_mimepart* part = _form ? curl_mime_addpart(_form) : nullptr;
    if (!part) return;
    curl_mime_name(part, name.c_str());
    // Only the path is handed over here. The contents are read while the transfer sends them, so
    // the file must still exist then.
    curl_mime_filedata(part, filePath.c_str());
    curl_mime_type(part, contentType.c_str());
}

void HTTPRequest::addFormContents(const std::string& name, const std::string& value) {
    if (!ownsTransfer("addFormContents") || !_curl) return;
    if (!_form) _form = curl_mime_init(_curl);
    curl_mimepart* part = _form ? curl_mime_addpart(_form) : nullptr;
    if (!part) return;
    curl_mime_name(part, name.c_str());
    // libcurl copies the bytes, so the value may go away after the call. The explicit size keeps
    // embedded zero bytes.
    curl_mime_data(part, value.data(), value.size());
}

void HTTPRequest::setCookieString(const std::string& cookie) {
    if (!ownsTransfer("setCookieString") || !_curl) return;
    curl_easy_setopt(_curl, CURLOPT_COOKIE, cookie.c_str());
}

std::string HTTPRequest::getCookieString() const { return resultsReadable() ? _responseCookies : std::string(); }

void HTTPRequest::setAcceptEncoding(int type) {
    if (!ownsTransfer("setAcceptEncoding") || !_curl) return;
    // Any type other than gzip or deflate asks for an unencoded body.
    const char* name = type == kAcceptEncodingGzip ? "gzip" : type == kAcceptEncodingDeflate ? "deflate" : "identity";
    curl_easy_setopt(_curl, CURLOPT_ACCEPT_ENCODING, name);
}

void HTTPRequest::setTimeout(int seconds) {
    if (!ownsTransfer("setTimeout") || !_curl) return;
    curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    // This limit covers the whole transfer, connecting included. In libcurl a value of 0 here
    // means no limit.
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

bool HTTPRequest::start() {
    // Nothing sets the transfer state back to idle, so a request object can be started once; a
    // second call returns false.
    if (_transferState.load(std::memory_order_acquire) != kTransferIdle || !_curl) return false;
    Director* director = Director::getInstance();
    Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    if (!scheduler) {
        log("HTTPRequest: start refused: there is no scheduler to report on");
        return false;
    }
    // With decoding on, the write callback gets the unpacked body, so the size limit and the
    // reported length count unpacked bytes.
    curl_easy_setopt(_curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, &HTTPRequest::onWriteData);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(_curl, CURLOPT_HEADERFUNCTION, &HTTPRequest::onHeader);
    curl_easy_setopt(_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, &HTTPRequest::onProgress);
    curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);
    // Setting a cookie file switches on libcurl's cookie engine, from which perform later reads
    // the cookies back.
    curl_easy_setopt(_curl, CURLOPT_COOKIEFILE, "");
    _head = std::make_unique<os::HttpHeadParser>(nullptr);
    _bodyTooLarge = false;

    _cancelled = false;
    // Both states are set before the thread exists. Set afterwards, they could overwrite the final
    // states of a transfer that had already ended.
    _state.store(kStateInProgress, std::memory_order_release);
    _transferState.store(kTransferBusy, std::memory_order_release);
    // This reference belongs to the transfer and is given back in checkRelease. It must be taken
    // before the thread starts, since the worker uses the bare pointer.
    retain();
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &HTTPRequest::workerEntry, this) != 0) {
        // As if the transfer had failed at once: the events and the release
        // check run as after any other end.
        log("HTTPRequest: no thread for the transfer");
        _errorCode = CURLE_FAILED_INIT;
        _errorMessage = curl_easy_strerror(CURLE_FAILED_INIT);
        _state.store(kStateFailed, std::memory_order_release);
        _transferState.store(kTransferClosed, std::memory_order_release);
    } else {
        pthread_detach(thread);
    }
    // From here on the engine thread polls the state. A thread that could not be created has left
    // kStateFailed, so the first update reports the failure.
    scheduler->scheduleUpdate(this, 0, false);
    return true;
}

void HTTPRequest::cancel() {
    int state = _state.load(std::memory_order_acquire);
    while (state == kStateIdle || state == kStateInProgress) {
        // The exchange succeeds only if the state is still the one just read. If the worker
        // finishes in between, state is reloaded, the loop ends and the finished result stands.
        // Nothing is stopped here: onProgress sees the new state and tells libcurl to abort.
        if (_state.compare_exchange_weak(state, kStateCancelled, std::memory_order_acq_rel)) {
            // Kept apart from _state, which perform overwrites at its end. An aborted transfer
            // ends as kStateFailed, yet update can still name it "cancelled".
            _cancelled = true;
            return;
        }
    }
}

void* HTTPRequest::workerEntry(void* self) {
    static_cast<HTTPRequest*>(self)->perform();
    return nullptr;
}

// Runs on the worker thread and is the sole user of the handle and the result fields until it
// stores kTransferClosed. Everything needed from the handle has to be read before the cleanup in
// the middle.
void HTTPRequest::perform() {
    if (!_postFields.empty()) {
        std::string body;
        for (const auto& field : _postFields) {
            // Escaping keeps '&', '=' and spaces inside a key or value from breaking the form: key
            // "k" with value "x y" adds "k=x%20y&". A pair whose escaping fails is left out whole.
            char* key = curl_easy_escape(_curl, field.first.data(), static_cast<int>(field.first.size()));
            char* value = curl_easy_escape(_curl, field.second.data(), static_cast<int>(field.second.size()));
            if (key && value) {
                body += key;
                body += '=';
                body += value;
                body += '&';
            }
            curl_free(key);
            curl_free(value);
        }
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        // A size of -1 makes libcurl measure the text itself, undoing a length left by
        // setPOSTData. It has to come before the copy, which uses the size in force at that
        // moment.
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : _headers) {
        // A failed append returns null and leaves the old list intact, so the list is replaced
        // only on success; otherwise the earlier headers would be lost.
        if (curl_slist* next = curl_slist_append(headers, line.c_str())) headers = next;
    }
    // Set after the field body, so a request that has both sends the form.
    if (_form) curl_easy_setopt(_curl, CURLOPT_MIMEPOST, _form);
    curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(_curl);

    long responseCode = 0;
    curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &responseCode);
    _responseCode = responseCode;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(_curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies) {
        std::string text;
        for (curl_slist* c = cookies; c; c = c->next) {
            text += c->data;
            text += '\n';
        }
        _responseCookies = text;
    }
    curl_slist_free_all(cookies);
    // Nothing below needs the handle. The form and the header list are freed after it, since it
    // still refers to them.
    curl_easy_cleanup(_curl);
    _curl = nullptr;
    if (_form) {
        curl_mime_free(_form);
        _form = nullptr;
    }
    curl_slist_free_all(headers);

    // Our own findings take precedence over the libcurl code. A body over the limit would
    // otherwise appear as a plain write error, because the callback returned a short count. The
    // incomplete head is tested only after a success, so a timeout keeps its own code.
    CURLcode outcome = code;
    if (_bodyTooLarge) {
        log("HTTPRequest: the response body is larger than %zu bytes; the request fails",
            network::HttpAsynConnection::kMaxResponseBodyBytes);
        outcome = CURLE_FILESIZE_EXCEEDED;
    } else if (_head->failed()) {
        log("HTTPRequest: the server's response head is malformed; the request fails");
        outcome = CURLE_WEIRD_SERVER_REPLY;
    } else if (code == CURLE_OK && !_head->complete()) {
        // libcurl takes a status line alone, the rest of the head lost with
        // the connection, as a whole answer.
        log("HTTPRequest: the connection closed inside the response head; the request fails");
        outcome = CURLE_RECV_ERROR;
    }
    _errorCode = static_cast<int>(outcome);
    _errorMessage = outcome == CURLE_OK ? std::string() : std::string(curl_easy_strerror(outcome));
    // Last, so that the engine thread sees every result once it sees these.
    _state.store(outcome == CURLE_OK ? kStateCompleted : kStateFailed, std::memory_order_release);
    _transferState.store(kTransferClosed, std::memory_order_release);
}

size_t HTTPRequest::appendResponseData(const void* bytes, size_t size) {
    // The stored length never exceeds the limit, so the subtraction cannot wrap. With the limit
    // already reached, a single further byte is refused.
    if (size > network::HttpAsynConnection::kMaxResponseBodyBytes - _responseDataLength) {
        _bodyTooLarge = true;
        return 0;
    }
    // One byte more than the data, for the zero byte kept behind it after each append.
    const size_t need = _responseDataLength + size + 1;
    if (need > _responseBufferCapacity) {
        // Doubling: a body that inflates to megabytes from a small answer
        // would otherwise be copied once every step, which is quadratic.
        const size_t limit = network::HttpAsynConnection::kMaxResponseBodyBytes + 1;
        size_t capacity = std::max(_responseBufferCapacity + kBufferStep, _responseBufferCapacity * 2);
        capacity = std::max(need, std::min(capacity, limit));
        auto* grown = static_cast<char*>(std::realloc(_responseBuffer, capacity));
        // A failed realloc leaves the old buffer valid and still owned by the request. Returning 0
        // makes libcurl end the transfer with a write error, as _bodyTooLarge stays false.
        if (!grown) return 0;
        _responseBuffer = grown;
        _responseBufferCapacity = capacity;
    }
    if (size) std::memcpy(_responseBuffer + _responseDataLength, bytes, size);
    _responseDataLength += size;
    _responseBuffer[_responseDataLength] = '\0';
    return size;
}

size_t HTTPRequest::onWriteData(char* data, size_t size, size_t count, void* self) {
    return static_cast<HTTPRequest*>(self)->appendResponseData(data, size * count);
}

size_t HTTPRequest::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HTTPRequest*>(self);
    // libcurl passes a header line without a zero byte at its end, hence the explicit length. With
    // redirects followed, the lines of each response collect here in order.
    request->_responseHeaders.emplace_back(data, size * count);
    // A malformed head ends the transfer: libcurl stops on a short count.
    return request->_head->feedLine(data, size * count) ? size * count : 0;
}

int HTTPRequest::onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* request = static_cast<HTTPRequest*>(self);
    // The counters are only shown to the script and guard no other data, so relaxed order is
    // enough.
    request->_dltotal.store(dltotal, std::memory_order_relaxed);
    request->_dlnow.store(dlnow, std::memory_order_relaxed);
    request->_ultotal.store(ultotal, std::memory_order_relaxed);
    request->_ulnow.store(ulnow, std::memory_order_relaxed);
    // A nonzero return makes libcurl abort the transfer; this is how cancel reaches the worker.
    return request->_state.load(std::memory_order_acquire) == kStateCancelled ? 1 : 0;
}

int HTTPRequest::getResponseStatusCode() const {
    return resultsReadable() ? static_cast<int>(static_cast<int32_t>(_responseCode)) : 0;
}

std::string HTTPRequest::getResponseHeadersString() const {
    std::string text;
    if (!resultsReadable()) return text;
    // Each line still carries the line ending it arrived with, so no separator is added.
    for (const std::string& line : _responseHeaders) text += line;
    return text;
}

std::string HTTPRequest::getResponseString() const {
    if (!resultsReadable() || !_responseBuffer) return std::string();
    // Stops at the first zero byte: the body bytes 'a', 'b', 0, 'c' give "ab", although
    // getResponseDataLength says 4. Binary bodies need getResponseData together with the length.
    return std::string(_responseBuffer);
}

// The buffer stays the property of the request and is freed with it, so the pointer must not
// outlive the object.
const char* HTTPRequest::getResponseData() const { return resultsReadable() ? _responseBuffer : nullptr; }

size_t HTTPRequest::getResponseDataLength() const { return resultsReadable() ? _responseDataLength : 0; }

size_t HTTPRequest::saveResponseData(const std::string& path) const {
    if (!resultsReadable()) return 0;
    FILE* file = os::fopenForWriting(path, "HTTPRequest");
    if (!file) {
        log("HTTPRequest: saveResponseData cannot open the file");
        return 0;
    }
    size_t written = 0;
    // Without a body _responseBuffer may still be null, so nothing is written and the result is 0.
    if (_responseDataLength > 0) written = std::fwrite(_responseBuffer, 1, _responseDataLength, file);
    if (std::fclose(file) != 0 || written != _responseDataLength) {
        log("HTTPRequest: saveResponseData wrote %zu of %zu bytes", written, _responseDataLength);
        return written;
    }
    return _responseDataLength;
}

int HTTPRequest::getErrorCode() const { return resultsReadable() ? _errorCode : 0; }

std::string HTTPRequest::getErrorMessage() const { return resultsReadable() ? _errorMessage : std::string(); }

// Called by the scheduler on the engine thread. While the transfer is in progress it sends
// progress events; on any other state it stops itself, arranges the release check and sends one
// closing event. After a cancel that can happen while the worker is still winding down.
void HTTPRequest::update(float) {
    const int state = _state.load(std::memory_order_acquire);
    if (state == kStateInProgress) {
        if (_listener) sendEvent("progress", true);
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Must come before checkRelease is scheduled, because it removes every entry of this target.
    scheduler->unscheduleAllForTarget(this);
    if (_transferState.load(std::memory_order_acquire) != kTransferIdle)
        scheduler->schedule(CC_SCHEDULE_SELECTOR(HTTPRequest::checkRelease), this, 0, false);
    if (_listener) {
        const char* name = _cancelled                 ? "cancelled"
                           : state == kStateCompleted ? "completed"
                           : state == kStateCancelled ? "cancelled"
                           : state == kStateFailed    ? "failed"
                                                      : "unknown";
        // The listener may drop the last other reference: the release
        // check holds this one.
        sendEvent(name, false);
    }
}

// Repeats until the worker has closed the transfer, because releasing earlier could destroy the
// object under the running thread.
void HTTPRequest::checkRelease(float) {
    if (_transferState.load(std::memory_order_acquire) == kTransferBusy) return;
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // Gives back the reference from start. This may delete the object, so nothing may follow it,
    // and the scheduler entry has to be gone already.
    release();
}

void HTTPRequest::sendEvent(const char* name, bool withProgress) {
    LuaEngine* engine = httprequest::currentLuaEngine();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || !stack->getLuaState()) return;
    LuaValueDict dict;
    dict["name"] = LuaValue::stringValue(name);
    // The script finds the expected size under "total" and the bytes received so far under
    // "dltotal". The expected size is 0 as long as libcurl does not know it.
    if (withProgress) {
        // Cut to an int, as the scripts have always seen them.
        dict["total"] = LuaValue::intValue(static_cast<int>(_dltotal.load(std::memory_order_relaxed)));
        dict["dltotal"] = LuaValue::intValue(static_cast<int>(_dlnow.load(std::memory_order_relaxed)));
    }
    dict["request"] = LuaValue::ccobjectValue(this, "HTTPRequest");
    stack->pushLuaValueDict(dict);
    // The 1 is the number of arguments: the single table pushed just before.
    stack->executeFunctionByHandler(_listener, 1);
}

}  // namespace extra
}  // namespace cairn
