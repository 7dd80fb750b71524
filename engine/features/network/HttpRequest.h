#pragma once
// One HTTP request as a caller hands it to the HTTP client: method, URL,
// body, header lines and where the response goes. A plain record: the
// client reads it on the engine thread when it is sent and never changes it.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace cairn {
namespace network {

class HttpClient;
class HttpResponse;

typedef void (Ref::*SEL_HttpResponse)(HttpClient* client, HttpResponse* response);
#define httpresponse_selector(_SELECTOR) (cairn::network::SEL_HttpResponse)(&_SELECTOR)

using ccHttpRequestCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    // Copies the bytes.
    void setRequestData(const char* buffer, size_t len) {
        if (buffer && len)
            _requestData.assign(buffer, buffer + len);
        else
            _requestData.clear();
    }
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    const std::vector<char>& requestData() const { return _requestData; }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_requestData.size()); }

    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // The target is retained until it is replaced or the request dies.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Lines of "Name: value"; replaces the whole list.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    ccHttpRequestCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

}  // namespace network
}  // namespace cairn
