#pragma once
// The scripts' own HTTP request ("HTTPRequest" in module "cc"): one libcurl
// easy transfer per object, performed on a detached worker thread the
// request starts for itself, its outcome reported to a Lua listener from
// the engine thread.
//
// Threads. Until `start` everything belongs to the engine thread. From
// `start` until the worker has closed the transfer, the easy handle, the
// POST fields and body, the header lines, the form and every response field
// belong to the worker: the setters refuse (with a log line) and the
// response getters answer empty. The worker stores the request state and
// then the transfer state last, with release order, after every result
// field; the engine thread reads them with acquire order before any result.
// `cancel` stores the state from the engine thread; the worker's progress
// callback reads it and aborts the transfer.
//
// Lifetime. `createWithUrlLua` autoreleases; `start` retains until the
// release check has seen the transfer closed, so a started request outlives
// its script variable until its final event. Scripts hold the object
// through the engine's object identity: once it is gone, a call on its Lua
// value raises the binding's receiver error.
//
// Events (listener handler id, 0 for none), one table each:
//   {name = "progress", total = <expected bytes, 0 while unknown>,
//    dltotal = <bytes so far>, request = <the request>} every frame in
//   progress, then exactly one {name = "completed" | "cancelled" | "failed"
//   | "unknown", request = <the request>} in the first frame after it.
//
// Answers that are not answers fail with libcurl's code and text: a head
// cut short (CURLE_RECV_ERROR), a malformed head or a Content-Length that
// is not one length (CURLE_WEIRD_SERVER_REPLY), a body past the bound
// (CURLE_FILESIZE_EXCEEDED). Redirects are followed to http and https
// addresses only, at most 16 of them.
#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "platform/HttpHeadParser.h"

namespace cairn {
namespace extra {

class HTTPRequest : public Ref {
public:
    enum Method { kMethodGET = 0, kMethodPOST = 1 };
    enum AcceptEncoding { kAcceptEncodingIdentity = 0, kAcceptEncodingGzip = 1, kAcceptEncodingDeflate = 2 };
    enum State {
        kStateIdle = 0,
        kStateCleared = 1,
        kStateInProgress = 2,
        kStateCompleted = 3,
        kStateCancelled = 4,
        kStateFailed = 5,
    };
    // The least growth of the response buffer, which doubles as it grows.
    static constexpr size_t kBufferStep = 32768;

    // Not started; autoreleased. The listener id is owned from here on (and
    // released through the script engine when the request dies). Null when
    // libcurl cannot make an easy handle.
    static HTTPRequest* createWithUrlLua(int listener, const std::string& url, int method);

    ~HTTPRequest() override;

    void setRequestUrl(const std::string& url);
    const std::string& getRequestUrl() const { return _url; }
    // "Name: value", passed to the library unchanged.
    void addRequestHeader(const std::string& line);
    // Replaces an earlier value of the key. The fields, when there are any,
    // replace a body set by setPOSTData.
    void addPOSTValue(const std::string& key, const std::string& value);
    // Empties the POST fields; length 0 means the text length of `data`,
    // and nothing is sent when that is 0 too.
    void setPOSTData(const char* data, size_t length);
    void addFormFile(const std::string& name, const std::string& filePath, const std::string& contentType);
    void addFormContents(const std::string& name, const std::string& value);
    void setCookieString(const std::string& cookie);
    std::string getCookieString() const;
    void setAcceptEncoding(int type);
    // Both the connection and the whole-transfer limit.
    void setTimeout(int seconds);

    // False when the request was started before.
    bool start();
    // From idle or in progress: cancelled. A running transfer is aborted by
    // the worker and ends failed.
    void cancel();

    int getState() const { return _state.load(std::memory_order_acquire); }
    int getResponseStatusCode() const;
    std::string getResponseHeadersString() const;
    // Up to the first zero byte.
    std::string getResponseString() const;
    // The whole body, zero bytes included (null and 0 while the worker owns
    // it).
    const char* getResponseData() const;
    size_t getResponseDataLength() const;
    // Bytes written; 0 when the file cannot be opened.
    size_t saveResponseData(const std::string& path) const;
    int getErrorCode() const;
    std::string getErrorMessage() const;

    // Once per frame while scheduled: progress, then the final event.
    virtual void update(float dt);

    // The write callback's work: appends the bytes, growing the buffer
    // (doubling it, by kBufferStep at least), and keeps a zero byte behind the data. Bytes taken (0
    // when memory ran out or the body would pass the HTTP client's bound,
    // network::HttpAsynConnection::kMaxResponseBodyBytes, which fails the
    // transfer: the body is held whole, and a server that never stops
    // would take all memory).
    size_t appendResponseData(const void* bytes, size_t size);

private:
    HTTPRequest() = default;
    bool initWithUrl(int listener, const std::string& url, int method);

    enum TransferState { kTransferIdle = 0, kTransferBusy = 1, kTransferClosed = 2 };
    // True when the engine thread may touch what the worker owns while a
    // transfer runs; logs the refusal of `what` otherwise.
    bool ownsTransfer(const char* what) const;
    bool resultsReadable() const { return _transferState.load(std::memory_order_acquire) != kTransferBusy; }

    void perform();
    static void* workerEntry(void* self);
    static size_t onWriteData(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
    void checkRelease(float dt);
    void sendEvent(const char* name, bool withProgress);

    std::string _url;
    int _listener = 0;
    std::atomic<int> _transferState{kTransferIdle};
    CURL* _curl = nullptr;
    curl_mime* _form = nullptr;
    std::atomic<int> _state{kStateIdle};
    // Set by cancel on the engine thread: the final event is "cancelled"
    // even when the aborted worker has stored failed by then.
    bool _cancelled = false;
    int _errorCode = 0;
    std::string _errorMessage;
    std::map<std::string, std::string> _postFields;
    std::vector<std::string> _headers;
    char* _postData = nullptr;
    size_t _postDataLength = 0;
    int64_t _responseCode = 0;
    std::vector<std::string> _responseHeaders;
    // The worker's reading of the response heads, beside libcurl's: a head
    // cut short or a length that is not one length fails the transfer.
    std::unique_ptr<os::HttpHeadParser> _head;
    bool _bodyTooLarge = false;
    char* _responseBuffer = nullptr;
    size_t _responseBufferCapacity = 0;
    size_t _responseDataLength = 0;
    std::string _responseCookies;
    // Written by the worker's progress callback, read every frame.
    std::atomic<int64_t> _dltotal{0};
    std::atomic<int64_t> _dlnow{0};
    std::atomic<int64_t> _ultotal{0};
    std::atomic<int64_t> _ulnow{0};
};

}  // namespace extra
}  // namespace cairn
