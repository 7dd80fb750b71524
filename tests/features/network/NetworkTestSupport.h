#pragma once
// What the network tests share: the loopback server of http_server.py
// started per test program (HTTPS ports and their certificates made by
// openssl on the way), plain blocking requests for the server's control
// paths, and pumping the engine thread's queue.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "TestSupport.h"

namespace cairn {
namespace nettest {

struct TestServer {
    int pid = 0;
    int http = 0;
    int https = 0;
    int other = 0;
    std::string caFile;  // the CA that signed both certificates

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(http) + path; }
    std::string httpsUrl(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(https) + path; }
    std::string otherUrl(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(other) + path; }
};

// Starts the server once per process (with TLS ports when `withTls`);
// stopped at exit. Fails the running test when it cannot start.
const TestServer& server(bool withTls = false);

// A GET that blocks; the body, or "" on any failure.
std::string fetch(const std::string& url);

// A port on which nothing listens.
int closedPort();

// Runs the Scheduler's queue on this thread until `done` or the limit.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
// Runs it for a while regardless.
void pumpFor(std::chrono::milliseconds time);

// Keeps a Director with a GL table that does nothing.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace nettest
}  // namespace cairn
