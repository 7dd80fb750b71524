#include "NetworkTestSupport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/GL.h"

namespace cairn {
namespace nettest {
namespace {

struct Running {
    TestServer info;
    FILE* pipe = nullptr;
    std::unique_ptr<test::TempDir> certs;
    ~Running() {
        if (info.pid > 0) kill(info.pid, SIGTERM);
        if (pipe) pclose(pipe);
    }
};

std::unique_ptr<Running> s_running;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A CA, a certificate for 127.0.0.1 and one for another name, both signed by it.
bool makeCertificates(const test::TempDir& dir) {
    const std::string d = dir.path();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    dir.write("ip.ext", "subjectAltName=IP:127.0.0.1\n");
    dir.write("other.ext", "subjectAltName=DNS:other.example\n");
    return run("openssl req -x509" + ec + "-keyout " + d + "ca.key -out " + d +
               "ca.pem -days 2 -subj /CN=cairn-test-ca -addext basicConstraints=critical,CA:TRUE"
               " -addext keyUsage=critical,keyCertSign,cRLSign") &&
           run("openssl req" + ec + "-keyout " + d + "ip.key -out " + d + "ip.csr -subj /CN=127.0.0.1") &&
           run("openssl x509 -req -in " + d + "ip.csr -CA " + d + "ca.pem -CAkey " + d +
               "ca.key -CAcreateserial -out " + d + "ip.pem -days 2 -extfile " + d + "ip.ext") &&
           run("openssl req" + ec + "-keyout " + d + "other.key -out " + d + "other.csr -subj /CN=other.example") &&
           run("openssl x509 -req -in " + d + "other.csr -CA " + d + "ca.pem -CAkey " + d +
               "ca.key -CAcreateserial -out " + d + "other.pem -days 2 -extfile " + d + "other.ext");
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

const TestServer& server(bool withTls) {
    if (s_running && (!withTls || s_running->info.https)) return s_running->info;
    s_running.reset();
    auto r = std::make_unique<Running>();
    // The system's interpreter when there is one: wrappers around another
    // (version managers) cost seconds a start.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::string command = std::string("exec ") + python + " " + CAIRN_SOURCE_DIR + "/tests/features/network/http_server.py";
    if (withTls) {
        r->certs = std::make_unique<test::TempDir>();
        if (!makeCertificates(*r->certs)) {
            ADD_FAILURE() << "openssl could not make the test certificates";
            s_running = std::move(r);
            return s_running->info;
        }
        const std::string d = r->certs->path();
        command += " --cert " + d + "ip.pem --key " + d + "ip.key --other-cert " + d + "other.pem --other-key " + d +
                   "other.key";
        r->info.caFile = d + "ca.pem";
    }
    r->pipe = popen(command.c_str(), "r");
    char line[512] = {0};
    if (!r->pipe || !std::fgets(line, sizeof line, r->pipe) ||
        std::sscanf(line, "{\"pid\": %d, \"http\": %d, \"https\": %d, \"other\": %d}", &r->info.pid, &r->info.http,
                    &r->info.https, &r->info.other) != 4) {
        ADD_FAILURE() << "the test server did not start: " << line;
    }
    s_running = std::move(r);
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit([] { s_running.reset(); });
    }
    return s_running->info;
}

std::string fetch(const std::string& url) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return code == CURLE_OK ? body : "";
}

int closedPort() {
    // Bound but never listening: a connection is refused at once.
    static int fd = -1;
    static int port = 0;
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    return port;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        scheduler->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

namespace {
gl::Table s_oldTable;
}

void NetworkTest::SetUp() {
    s_oldTable = gl::install(gl::nullTable());
    Director::getInstance();
}

void NetworkTest::TearDown() {
    PoolManager::getInstance()->getCurrentPool()->clear();
    gl::install(s_oldTable);
}

}  // namespace nettest
}  // namespace cairn
