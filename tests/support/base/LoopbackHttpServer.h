#pragma once
// An HTTP/1.1 server inside the test process, on 127.0.0.1 and a port the
// system picks, answering each request from a handler the test gives (one
// thread per connection, so a slow answer holds up no other). Bounded: the
// server stops by itself after `lifetime`, every read gives up after a few
// seconds, delays end early when the server stops, and the destructor
// joins everything. One request per connection ("Connection: close").
//
// A reply may also write its answer itself, byte for byte, for answers no
// well-behaved server gives (a lying length, a head without end, bytes one
// at a time).
//
// Also a line echo server for plain TCP clients.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cairn {
namespace test {

// What a reply that writes its own answer writes with. Both answer false
// once the client has gone or the server stops, so a script that loops on
// them ends.
class LoopbackWire {
public:
    virtual ~LoopbackWire() = default;
    virtual bool send(const std::string& bytes) = 0;
    virtual bool pause(std::chrono::milliseconds time) = 0;
};

struct LoopbackRequest {
    std::string method;
    std::string path;  // with the query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first field of that name (case ignored), or "" without one.
    std::string header(const std::string& name) const;
    // Every field of that name, in order.
    std::vector<std::string> headersNamed(const std::string& name) const;
};

struct LoopbackReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Waits before answering.
    std::chrono::milliseconds delay{0};
    // Sends the body in chunks of `chunkSize` with no length announced,
    // pausing `chunkPause` between them.
    bool chunked = false;
    size_t chunkSize = 1024;
    std::chrono::milliseconds chunkPause{0};
    // Chunked: the body's chunks again and again until the client hangs up.
    bool endless = false;
    // Not 0: the connection closes once that many bytes of the answer
    // (head included) are out.
    size_t cutAfter = 0;
    // Set: writes the whole answer instead of everything above, then the
    // connection closes.
    std::function<void(LoopbackWire&)> raw;
};

using LoopbackHandler = std::function<LoopbackReply(const LoopbackRequest&)>;

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(LoopbackHandler handler, std::chrono::seconds lifetime = std::chrono::seconds(120));
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    // The requests served so far, in arrival order.
    std::vector<LoopbackRequest> requests() const;

private:
    void loop();
    void serve(int fd);
    bool pause(std::chrono::milliseconds time) const;

    LoopbackHandler _handler;
    std::chrono::steady_clock::time_point _deadline;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::vector<std::thread> _workers;
    mutable std::mutex _mutex;
    std::vector<LoopbackRequest> _requests;
};

// Sends back every byte it receives, connection by connection.
class LoopbackEchoServer {
public:
    explicit LoopbackEchoServer(std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~LoopbackEchoServer();
    LoopbackEchoServer(const LoopbackEchoServer&) = delete;
    LoopbackEchoServer& operator=(const LoopbackEchoServer&) = delete;
    int port() const { return _port; }

private:
    void loop();
    void serve(int fd);

    std::chrono::steady_clock::time_point _deadline;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::vector<std::thread> _workers;
};

}  // namespace test
}  // namespace cairn
