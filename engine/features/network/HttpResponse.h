#pragma once
// The answer to one HttpRequest, filled by the HTTP client on the request's
// thread and read by the request's callback on the engine thread.
//
// `succeed` says only that the transfer ended without a connection failure:
// a 404 or a 500 is a success with its code, header text and body. On a
// failure the code is -1, header text and data are empty and the error
// buffer holds the transport's description.
//
// Header text: "HTTP/1.1 <code> <reason>", then one "Name: value" line per
// response field in arrival order, lines joined by "\n" and no newline at
// the end.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace cairn {
namespace network {

class HttpResponse : public Ref {
public:
    // Retains the request when it is not null.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeed; }
    std::vector<char>* getResponseData() { return &_responseData; }
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    int64_t getResponseCode() const { return _responseCode; }
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceed(bool value) { _succeed = value; }
    void setResponseCode(int64_t value) { _responseCode = value; }
    void setErrorBuffer(const char* value) { _errorBuffer = value ? value : ""; }
    void appendResponseData(const char* bytes, size_t size) {
        _responseData.insert(_responseData.end(), bytes, bytes + size);
    }
    void appendResponseHeader(const char* bytes, size_t size) {
        _responseHeader.insert(_responseHeader.end(), bytes, bytes + size);
    }

private:
    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = 0;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace cairn
