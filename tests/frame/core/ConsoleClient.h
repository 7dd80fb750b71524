/*
 * Drives a TCP server from a test: a client object owns one socket, sends raw text and collects
 * the reply until a wanted pattern, the peer's close or a deadline ends the wait. The reading
 * methods share readSome, which waits with poll and appends one chunk, so a match may span chunks.
 * Each read starts with an empty string, and bytes that arrive after the match are returned with
 * it, not kept for the next call. listenOnLoopback makes the server end and hands back the port
 * that connectTo needs.
 */
#pragma once
// A loopback TCP client for driving the debug console in tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace cairn {
namespace test {

class ConsoleClient {
public:
    ConsoleClient() = default;
    ~ConsoleClient() {
        if (_fd >= 0) close(_fd);
    }
    ConsoleClient(const ConsoleClient&) = delete;
    ConsoleClient& operator=(const ConsoleClient&) = delete;

    bool connectTo(const std::string& address, int port) {
        bool v6 = address.find(':') != std::string::npos;
        _fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (_fd < 0) return false;
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET6, address.c_str(), &a.sin6_addr);
            return connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        return connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }

    // MSG_NOSIGNAL makes a write to a closed connection return an error; without it SIGPIPE would
    // end the whole test process.
    void send(const std::string& text) { ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL); }

    // Reads until the received text ends with `count` prompts in total since
    // the last call (or the peer closes, or the timeout passes).
    std::string readPrompts(int count = 1, int timeoutMs = 3000) {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (countPrompts(got) < count) {
            if (!readSome(got, deadline)) break;
        }
        return got;
    }

    // Reads until `fragment` has arrived.
    std::string readUntil(const std::string& fragment, int timeoutMs = 3000) {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.find(fragment) == std::string::npos) {
            if (!readSome(got, deadline)) break;
        }
        return got;
    }

    // True when the console closed the connection within the timeout.
    bool closedByPeer(int timeoutMs = 3000) {
        std::string ignored;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Data sent before the close is read and dropped, because recv reports the close only
        // after it. A timeout ends the loop as well, but does not set _closed.
        while (readSome(ignored, deadline)) {
        }
        return _closed;
    }

    int fd() const { return _fd; }

private:
    int _fd = -1;
    bool _closed = false;

    static int countPrompts(const std::string& s) {
        int n = 0;
        // Resumes behind both characters of a match, so "> > " counts as 2. A "> " inside an
        // answer counts too.
        for (size_t at = s.find("> "); at != std::string::npos; at = s.find("> ", at + 2)) ++n;
        return n;
    }

    bool readSome(std::string& got, std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline is absolute, so all chunks of one read share a single timeout. Stopping at
        // zero also keeps a negative value from poll, which would take it as no time limit.
        if (left.count() <= 0) return false;
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = recv(_fd, buf, sizeof(buf), 0);
        if (n <= 0) {
            _closed = true;
            return false;
        }
        got.append(buf, static_cast<size_t>(n));
        return true;
    }
};

// A listening socket on 127.0.0.1 with a kernel-chosen port.
inline int listenOnLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    // The bind used port 0, which lets the kernel pick; getsockname is what reveals the number.
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

}  // namespace test
}  // namespace cairn
