#pragma once
// What the hot-update tests share: the fixtures of make_versions.py built
// once per program, update_server.py serving them on 127.0.0.1 (started
// once, stopped by pid at exit), blocking requests to its control paths,
// and pumping the engine thread's queue.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "director/Director.h"
#include "core/Scheduler.h"

namespace cairn {
namespace updatetest {

inline const char* python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// The folder make_versions.py filled; "" when it failed.
inline const std::string& fixtures() {
    static std::unique_ptr<test::TempDir> dir;
    static std::string path;
    if (!dir) {
        dir = std::make_unique<test::TempDir>();
        const std::string command = std::string(python()) + " " + CAIRN_SOURCE_DIR +
                                    "/tests/fixtures/hotupdate/make_versions.py " + dir->path() + "out";
        if (std::system(command.c_str()) == 0) path = dir->path() + "out/";
    }
    return path;
}

struct Server {
    int pid = 0;
    int port = 0;
    FILE* pipe = nullptr;
    ~Server() {
        if (pid > 0) kill(pid, SIGTERM);
        if (pipe) pclose(pipe);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

inline size_t collectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A GET that blocks; the body, or "" on any failure.
inline std::string fetch(const std::string& url) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return code == CURLE_OK ? body : "";
}

// Started once per program over the fixtures' root.
inline const Server& server() {
    static std::unique_ptr<Server> s;
    if (s) return *s;
    s = std::make_unique<Server>();
    const std::string command = std::string("exec ") + python() + " " + CAIRN_SOURCE_DIR +
                                "/tests/kits/extension/update_server.py --root " + fixtures();
    s->pipe = popen(command.c_str(), "r");
    char line[256] = {0};
    if (!s->pipe || !std::fgets(line, sizeof line, s->pipe) ||
        std::sscanf(line, "{\"pid\": %d, \"port\": %d}", &s->pid, &s->port) != 2) {
        ADD_FAILURE() << "the update server did not start: " << line;
    }
    std::atexit([] { s.reset(); });
    return *s;
}

// One control request (path and query, e.g. "/_serve?dir=server/v2").
inline std::string control(const std::string& pathAndQuery) { return fetch(server().url(pathAndQuery)); }

// The served paths asked for since the last call.
inline std::vector<std::string> requests() {
    std::vector<std::string> out;
    const std::string body = control("/_log");
    size_t start = 0;
    for (size_t nl; (nl = body.find('\n', start)) != std::string::npos; start = nl + 1) {
        out.push_back(body.substr(start, nl - start));
    }
    return out;
}

inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        scheduler->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace updatetest
}  // namespace cairn
