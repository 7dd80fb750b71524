#pragma once
// Sends HTTP requests for the scripts. Every request runs to its end on a
// detached thread of its own (no queue, no limit) and its response is
// handed back on the engine thread through the Scheduler's queue: the
// request's callback is called, or else its target's selector, with the
// client and the response; the client then releases both once.
//
// Exactly one delivery per sent request. HTTP error statuses are successes
// with their code; connection failures (refused, name lookup, TLS trust,
// the idle limit, a head cut short, a body past 64 MiB:
// HttpAsynConnection::kMaxResponseBodyBytes) deliver `succeed` false, code
// -1 and the transport's text cut to 255 bytes. A thread that cannot be started is delivered the same
// way. Header lines holding CR or LF are refused with a log line and not
// sent.
//
// getInstance and sendImmediate: engine thread only. The client lives until
// the process ends.
#include <mutex>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace cairn {

class Scheduler;

namespace network {

class HttpClient {
public:
    static HttpClient* getInstance();

    void sendImmediate(HttpRequest* request);

    // The idle limit of every request, in seconds (30 at first).
    void setTimeoutForConnect(int value);
    int getTimeoutForConnect();

    virtual ~HttpClient();

    // Test hook: thread starts fail while set, as when the system has no
    // threads left.
    static void setThreadStartsFailForTesting(bool fail);

private:
    HttpClient();
    struct Job;
    void networkThreadAlone(Job* job);
    void processResponse(Job* job, char* responseMessage);
    void deliverLater(HttpResponse* response);

    int _timeoutForConnect = 30;
    std::mutex _timeoutForConnectMutex;
    Scheduler* _scheduler = nullptr;  // retained
    std::mutex _schedulerMutex;
};

}  // namespace network
}  // namespace cairn
