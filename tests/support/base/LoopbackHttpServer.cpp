/*
 * Runs two small TCP servers on loopback for tests, one speaking HTTP and one echoing bytes. Each
 * has an accept thread that polls the listening socket and starts a worker thread per connection.
 * An HTTP worker reads one request, records it under the mutex, asks the handler for a reply and
 * writes that in one of several forms. The atomic _stop flag ends the polling loops and pauses
 * early, and the destructors set it before they join the threads.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace cairn {
namespace test {

namespace loopback_http_server {

// Listens on 127.0.0.1, port 0; the port chosen, or 0 on failure.
int listenLoopback(int* fd) {
    *fd = socket(AF_INET, SOCK_STREAM, 0);
    if (*fd < 0) return 0;
    int one = 1;
    setsockopt(*fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0 here, so bind picks a free one and getsockname reads it back. On failure
    // *fd may still be open; the destructors close it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || listen(*fd, 64) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// No read on a test connection waits longer than this.
void boundReads(int fd) {
    // After 5 seconds of silence recv returns -1, which serve() treats like a closed connection.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error; otherwise SIGPIPE could end the test process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Changes ASCII letters only and keeps the length, so offsets found in the result also fit the
// original.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

}  // namespace loopback_http_server

using namespace loopback_http_server;

std::string LoopbackRequest::header(const std::string& name) const {
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return std::string();
}

std::vector<std::string> LoopbackRequest::headersNamed(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) values.push_back(h.second);
    return values;
}

// The thread starts in the body, once the members that loop() uses are initialized. If listening
// failed, the port is 0 and no thread runs.
LoopbackHttpServer::LoopbackHttpServer(LoopbackHandler handler, std::chrono::seconds lifetime)
    : _handler(std::move(handler)), _deadline(std::chrono::steady_clock::now() + lifetime) {
    _port = listenLoopback(&_fd);
    if (_port) _thread = std::thread([this] { loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The order matters: loop() is what appends to _workers, so its thread must be joined before
    // the workers are walked. The listening socket is closed last, when nothing polls it any more.
    _stop = true;
    if (_thread.joinable()) _thread.join();
    for (auto& t : _workers) t.join();
    if (_fd >= 0) close(_fd);
}

std::vector<LoopbackRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void LoopbackHttpServer::loop() {
    while (!_stop && std::chrono::steady_clock::now() < _deadline) {
        pollfd p{_fd, POLLIN, 0};
        // The short timeout lets the loop look at _stop and the deadline about every 20 ms while
        // no client connects.
        if (poll(&p, 1, 20) <= 0) continue;
        const int c = accept(_fd, nullptr, nullptr);
        if (c >= 0) _workers.emplace_back([this, c] { serve(c); });
    }
}

// Sleeps in 5 ms slices to notice _stop soon. A time of zero returns true without looking at
// _stop.
bool LoopbackHttpServer::pause(std::chrono::milliseconds time) const {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (_stop) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs on a worker thread of its own and owns the socket c, so each way out closes it.
void LoopbackHttpServer::serve(int c) {
    boundReads(c);
    std::string raw;
    char buf[16384];
    size_t headerEnd = std::string::npos;
    size_t want = 0;
    while (true) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        raw.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = raw.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = lower(raw.substr(0, headerEnd));
            const size_t cl = head.find("\r\ncontent-length:");
            // The 17 skips "\r\ncontent-length:", leaving strtoul at the value, whose leading
            // spaces it ignores. Without the field no body is awaited.
            want = cl != std::string::npos ? std::strtoul(head.c_str() + cl + 17, nullptr, 10) : 0;
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 50 and a length of 10, reading
        // stops at 64 bytes. If the client falls silent earlier, the request goes on with the body
        // received so far.
        if (headerEnd != std::string::npos && raw.size() >= headerEnd + 4 + want) break;
    }
    if (headerEnd == std::string::npos) {
        close(c);
        return;
    }
    LoopbackRequest request;
    const std::string head = raw.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t sp1 = first.find(' ');
    const size_t sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the path is the 4 characters from
    // index 4, "/a?b".
    request.path = first.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        request.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    request.body = raw.substr(headerEnd + 4);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Recorded before the handler runs, so requests() already includes a request whose answer
        // is still delayed. The lock is released first, and handlers may therefore run on several
        // threads at once.
        _requests.push_back(request);
    }
    const LoopbackReply reply = _handler(request);
    if (reply.delay.count() > 0 && !pause(reply.delay)) {
        close(c);
        return;
    }
    if (reply.raw) {
        struct Wire : LoopbackWire {
            Wire(int fd, const LoopbackHttpServer& server) : fd(fd), server(server) {}
            // A failed send sets gone for good, so later calls return false without touching the
            // socket.
            bool send(const std::string& bytes) override { return !gone && !(gone = !sendAll(fd, bytes)); }
            bool pause(std::chrono::milliseconds time) override { return !gone && server.pause(time); }
            int fd;
            const LoopbackHttpServer& server;
            bool gone = false;
        } wire(c, *this);
        reply.raw(wire);
        // Ends the sending side only, then reads until the client closes or a read times out.
        // Closing with unread input could reset the connection and lose bytes still under way.
        shutdown(c, SHUT_WR);
        while (recv(c, buf, sizeof buf, 0) > 0) {
        }
        close(c);
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
    out += "Connection: close\r\n";
    if (reply.cutAfter > 0) {
        // The announced length is that of the full body, so a cut inside the body leaves the
        // client short of what it was promised. The cut takes precedence over chunked.
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
        sendAll(c, out.substr(0, reply.cutAfter));
    } else if (!reply.chunked) {
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
        sendAll(c, out);
    } else {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        bool ok = sendAll(c, out);
        // A step of 0 would never advance and would write the zero-size chunk that ends a body.
        const size_t step = reply.chunkSize ? reply.chunkSize : 1024;
        do {
            for (size_t at = 0; ok && at < reply.body.size(); at += step) {
                const std::string part = reply.body.substr(at, step);
                char size[32];
                // Chunk sizes are hexadecimal: a body of 2500 bytes in steps of 1024 goes out as
                // 400, 400 and 1c4.
                std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                ok = sendAll(c, size + part + "\r\n") && pause(reply.chunkPause);
            }
        } while (ok && reply.endless && !reply.body.empty() && !_stop);
        if (ok) sendAll(c, "0\r\n\r\n");
    }
    shutdown(c, SHUT_WR);
    // Lets the client read everything before the close.
    while (recv(c, buf, sizeof buf, 0) > 0) {
    }
    close(c);
}

LoopbackEchoServer::LoopbackEchoServer(std::chrono::seconds lifetime)
    : _deadline(std::chrono::steady_clock::now() + lifetime) {
    _port = listenLoopback(&_fd);
    if (_port) _thread = std::thread([this] { loop(); });
}

// Same order as in the HTTP server: stop, join the accept thread, join the workers, then close.
LoopbackEchoServer::~LoopbackEchoServer() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    for (auto& t : _workers) t.join();
    if (_fd >= 0) close(_fd);
}

void LoopbackEchoServer::loop() {
    while (!_stop && std::chrono::steady_clock::now() < _deadline) {
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const int c = accept(_fd, nullptr, nullptr);
        if (c >= 0) _workers.emplace_back([this, c] { serve(c); });
    }
}

void LoopbackEchoServer::serve(int c) {
    char buf[4096];
    while (!_stop) {
        pollfd p{c, POLLIN, 0};
        // recv is called only once poll reports the socket ready, so an idle connection stays open
        // yet still notices _stop within about 20 ms.
        const int ready = poll(&p, 1, 20);
        if (ready < 0) break;
        if (ready == 0) continue;
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        // n is tested first, so a negative count never becomes a string length. Passing the length
        // keeps zero bytes in the echo.
        if (n <= 0 || !sendAll(c, std::string(buf, static_cast<size_t>(n)))) break;
    }
    close(c);
}

}  // namespace test
}  // namespace cairn
