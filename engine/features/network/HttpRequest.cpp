/*
 * Keeps reference counts between a request, its callback target and its response.
 */
#include "network/HttpRequest.h"

#include "network/HttpResponse.h"

namespace cairn {
namespace network {

HttpRequest::~HttpRequest() { CC_SAFE_RELEASE(_target); }

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    if (target != _target) {
        // Retained before the old target is released, which might hold the last other reference to
        // the new one.
        CC_SAFE_RETAIN(target);
        CC_SAFE_RELEASE(_target);
        _target = target;
    }
    _selector = selector;
}

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) { CC_SAFE_RETAIN(_request); }

HttpResponse::~HttpResponse() { CC_SAFE_RELEASE(_request); }

}  // namespace network
}  // namespace cairn
