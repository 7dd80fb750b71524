#pragma once
// The WebSocket tests' own server (ws_server.py beside it) in a child
// process on 127.0.0.1, with its log of what it received, and a pump that
// runs the main thread's queued functions the way a frame would.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "director/Director.h"
#include "core/Scheduler.h"

extern char** environ;

namespace cairn {
namespace nettest {

class WsTestServer {
public:
    // `cert` and `key` make it a TLS server.
    explicit WsTestServer(std::string logPath, const std::string& cert = "", const std::string& key = "")
        : _logPath(std::move(logPath)) {
        std::ofstream(_logPath, std::ios::trunc).close();
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(CAIRN_SOURCE_DIR) + "/tests/features/network/ws_server.py";
        std::vector<std::string> args{"python3", script, _logPath};
        if (!cert.empty()) args.insert(args.end(), {"--tls", cert, key});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The system's interpreter starts in a fraction of the time a
        // version manager's shim on the PATH takes.
        const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        if (posix_spawnp(&_pid, python, &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _stdin = in[1];
        // "PORT <n>" once it listens.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (_pid > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char c[64];
            ssize_t n = read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<size_t>(n));
        }
        close(out[0]);
        if (line.compare(0, 5, "PORT ") == 0) _port = std::atoi(line.c_str() + 5);
    }
    ~WsTestServer() {
        if (_stdin >= 0) close(_stdin);
        if (_pid > 0) {
            int status = 0;
            for (int i = 0; i < 200 && waitpid(_pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(_pid, &status, WNOHANG) == 0) {
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
            }
        }
    }

    int port() const { return _port; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1", bool secure = false) const {
        return std::string(secure ? "wss" : "ws") + "://" + host + ":" + std::to_string(_port) + path;
    }

    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::ifstream in(_logPath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Lines that start with `prefix`, in order.
    std::vector<std::string> log(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : log())
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }

private:
    std::string _logPath;
    pid_t _pid = -1;
    int _stdin = -1;
    int _port = 0;
};

// Runs the functions other threads queued for the main thread, as each
// frame does, until `done` or the time-out.
inline bool pumpEventsUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        Director::getInstance()->getScheduler()->update(1.0f / 60);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Pumps for a while whatever happens: for what must not arrive.
inline void pumpEventsFor(double seconds) {
    pumpEventsUntil([] { return false; }, seconds);
}

}  // namespace nettest
}  // namespace cairn
