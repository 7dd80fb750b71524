#pragma once
// A peer on 127.0.0.1 for the network targets: one listening socket for the
// process, each connection answered on a thread of its own with what the
// target makes of the client's request head.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace cairn {
namespace fuzz {

// Waits up to `ms` for `fd` to be readable (or writable).
inline bool ready(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, ms) == 1;
}

// One listening socket for the process; each input is one connection.
class LoopbackPeer {
public:
    LoopbackPeer() {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(_listener, 4) != 0)
            __builtin_trap();
        socklen_t length = sizeof(address);
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }

    int port() const { return _port; }

    // Answers every connection on a thread of its own until join(): reads
    // the client's request head, writes what `reply` makes of it, stops
    // writing and waits a little for the client to close. A client that
    // follows a redirect here comes back on a new connection, up to past
    // its redirect limit. Every wait is bounded.
    void serve(std::function<std::string(const std::string&)> reply) {
        _stop = false;
        _thread = std::thread([this, reply = std::move(reply)] {
            for (int served = 0; served < 20 && !_stop;) {
                if (!ready(_listener, POLLIN, 20)) continue;
                const int fd = accept(_listener, nullptr, nullptr);
                if (fd < 0) continue;
                ++served;
                answer(fd, reply);
            }
        });
    }

    void join() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }

private:
    void answer(int fd, const std::function<std::string(const std::string&)>& reply) {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && ready(fd, POLLIN, 2000)) {
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n <= 0) break;
            request.append(chunk, static_cast<size_t>(n));
        }
        const std::string bytes = reply(request);
        size_t sent = 0;
        while (sent < bytes.size() && ready(fd, POLLOUT, 2000)) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        while (!_stop && ready(fd, POLLIN, 50) && read(fd, chunk, sizeof(chunk)) > 0) {
        }
        // A client still waiting for bytes announced but never sent learns
        // at once that none will come.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        close(fd);
    }

    std::atomic<bool> _stop{false};
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

}  // namespace fuzz
}  // namespace cairn
