/*
 * Carries a request from the engine thread to a thread of its own and brings the response back.
 * sendImmediate copies what the transfer needs into a Job, networkThreadAlone runs it through an
 * HttpAsynConnection and fills the response, and deliverLater queues the callback on the
 * scheduler. The response has one user at a time: the request thread writes it before queueing and
 * must not touch it afterwards. The references taken in sendImmediate are given back in the queued
 * function, after the callback.
 */
#include "network/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "base/Log.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "network/HttpAsynConnection.h"

namespace cairn {
namespace network {
namespace http_client {

std::atomic<bool> s_threadStartsFail{false};
// Includes the terminator, so 255 bytes of text fit.
const size_t kResponseMessageSize = 256;

// UNKNOWN gives an empty text, for which the connection leaves libcurl's default method in place.
const char* methodText(HttpRequest::Type type) {
    switch (type) {
        case HttpRequest::Type::GET:
            return "GET";
        case HttpRequest::Type::POST:
            return "POST";
        case HttpRequest::Type::PUT:
            return "PUT";
        case HttpRequest::Type::DELETE:
            return "DELETE";
        default:
            return "";
    }
}

// Cuts at a character boundary, so the text stays UTF-8.
void copyMessage(char* buffer, size_t size, const std::string& text) {
    // With 300 bytes of text and a size of 256, n starts at 255. If a two-byte character occupies
    // bytes 254 and 255, byte 255 is a continuation byte, so n steps back to 254 and the whole
    // character is left out. The size must be at least 1.
    size_t n = std::min(text.size(), size - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace http_client

using namespace http_client;

// What the request thread needs, copied on the engine thread: the request
// itself is the caller's and may be touched there meanwhile.
struct HttpClient::Job {
    // Not owned by the job: it outlives the job and is released after delivery.
    HttpResponse* response = nullptr;
    HttpAsynConnection::Request request;
};

HttpClient* HttpClient::getInstance() {
    // Never deleted, because detached request threads and queued deliveries hold a plain pointer
    // to the client.
    static HttpClient* instance = new HttpClient();
    return instance;
}

HttpClient::HttpClient() {
    // Done before the client can start a request thread, as global set-up is not thread-safe in
    // every libcurl build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Fetched and retained here so that request threads need not go through the Director.
    _scheduler = Director::getInstance()->getScheduler();
    if (_scheduler) _scheduler->retain();
}

HttpClient::~HttpClient() {
    if (_scheduler) _scheduler->release();
}

void HttpClient::setThreadStartsFailForTesting(bool fail) { s_threadStartsFail = fail; }

void HttpClient::setTimeoutForConnect(int value) {
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    _timeoutForConnect = value;
}

int HttpClient::getTimeoutForConnect() {
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    return _timeoutForConnect;
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    // Keeps the request alive until delivery even if the caller releases it right after this call.
    // The response holds a second reference of its own.
    request->retain();
    auto* response = new (std::nothrow) HttpResponse(request);
    if (!response) {
        log("HttpClient: no memory for the response to %s", request->getUrl());
        request->release();
        return;
    }
    auto job = std::make_unique<Job>();
    job->response = response;
    HttpAsynConnection::Request& r = job->request;
    r.url = request->getUrl();
    r.method = methodText(request->getRequestType());
    for (const std::string& line : request->getHeaders()) {
        // A line break inside a value would start a further header field on the wire.
        if (line.find_first_of("\r\n") != std::string::npos) {
            log("HttpClient: header line with a line break refused for %s", request->getUrl());
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            log("HttpClient: header line without a name refused for %s", request->getUrl());
            continue;
        }
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // A field is set, not added: a later line of the same name wins.
        bool replaced = false;
        // Names match without regard to case, and the first spelling and position stay: "Accept:
        // a" followed by "accept: b" is sent as "Accept: b".
        for (auto& h : r.headers) {
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
                h.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) r.headers.emplace_back(std::move(name), std::move(value));
    }
    // Data set on a request of any other type is not sent.
    if ((r.method == std::string("POST") || r.method == std::string("PUT")) && !request->requestData().empty()) {
        r.body = request->requestData();
        r.sendBody = true;
    }
    // Read once per request, so a later change of the limit leaves requests already sent as they
    // are.
    r.timeoutSeconds = getTimeoutForConnect();

    Job* raw = job.get();
    try {
        if (s_threadStartsFail)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // The job stays owned here until the thread exists, so a failed start frees it. Once
        // started, the thread owns it and may already have deleted it; release() only forgets the
        // pointer and does not touch the job.
        std::thread([this, raw] { networkThreadAlone(raw); }).detach();
        job.release();
    } catch (const std::system_error& e) {
        log("HttpClient: no thread for %s (%s)", request->getUrl(), e.what());
        response->setSucceed(false);
        response->setResponseCode(-1);
        response->setErrorBuffer("the request thread could not be started");
        // Goes through the queue like other results, so the callback does not run inside
        // sendImmediate.
        deliverLater(response);
    }
}

void HttpClient::networkThreadAlone(Job* job) {
    std::unique_ptr<Job> owned(job);
    char responseMessage[kResponseMessageSize];
    std::memset(responseMessage, 0, sizeof responseMessage);
    processResponse(job, responseMessage);
    // The response must not be used after this call, since the engine thread may already have
    // delivered and released it. The job itself is freed on return.
    deliverLater(job->response);
}

void HttpClient::processResponse(Job* job, char* responseMessage) {
    HttpResponse* response = job->response;
    HttpAsynConnection connection;
    connection.startRequest(job->request);
    if (connection.failed()) {
        copyMessage(responseMessage, kResponseMessageSize, connection.connError());
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(responseMessage);
        return;
    }
    response->setResponseCode(connection.responseCode());
    // The version text is fixed, whatever the server spoke. A 404 with one field gives "HTTP/1.1
    // 404 not found", a newline and "Server: x"; the newline after the last field is removed
    // below.
    std::string head = "HTTP/1.1 " + std::to_string(connection.responseCode()) + " " + connection.statusString() + "\n";
    for (const auto& field : connection.responseHeader()) head += field.first + ": " + field.second + "\n";
    head.pop_back();
    response->appendResponseHeader(head.data(), head.size());
    const auto& body = connection.responseData();
    if (!body.empty()) response->appendResponseData(body.data(), body.size());
    response->setSucceed(true);
}

void HttpClient::deliverLater(HttpResponse* response) {
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler) return;
    _scheduler->performFunctionInMainThread([this, response] {
        // Fetched before the response is released, as that may destroy it. The request goes last
        // because it holds the callback being run. A callback that wants to keep the response must
        // retain it.
        HttpRequest* request = response->getHttpRequest();
        if (request->getCallback()) {
            request->getCallback()(this, response);
        } else if (request->getTarget() && request->getSelector()) {
            (request->getTarget()->*request->getSelector())(this, response);
        }
        response->release();
        request->release();
    });
}

}  // namespace network
}  // namespace cairn
