// The HTTP helper against a loopback server of the test's own: success,
// error statuses, a refused connection and a slow answer, each answered on
// the main thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Ext.h"
#include "LuaCallFunKit.h"
#include "ServicesTestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

// Answers by path: /json 200 with a JSON body, /text 200 with plain text,
// /missing 404, /broken 500, /slow 200 after a pause, /echo 200 with the
// method and body it got, /bad 200 with bytes that are not UTF-8.
class LoopbackServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back for url(). The
    // socket already listens before the thread starts, so a request made right after construction
    // waits in the backlog until loop() accepts it.
    LoopbackServer() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        listen(_fd, 8);
        _thread = std::thread([this] { loop(); });
    }
    // The order matters. Once the accepting thread is joined nothing can add to _workers, so the
    // vector can be walked without a lock, and the listening socket is closed only when no poll
    // can still be using it.
    ~LoopbackServer() {
        _stop = true;
        _thread.join();
        for (auto& t : _workers) t.join();
        close(_fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    // The 20 ms poll timeout is what lets the thread notice _stop. A plain blocking accept would
    // keep the destructor's join waiting for a connection that may never come.
    void loop() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(_fd, nullptr, nullptr);
            // One thread per connection, so a slow answer holds up no other.
            if (c >= 0) _workers.emplace_back([this, c] { serve(c); });
        }
    }
    void serve(int c) {
        std::string req;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t want = 0;
        // A request may arrive in several pieces, so reading goes on until the header and the
        // whole body are in. With the blank line found at 100 and a Content-Length of 9, that is
        // 100 + 4 + 9 = 113 bytes.
        while (true) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = req.find("\r\n\r\n")) != std::string::npos) {
                size_t cl = req.find("Content-Length: ");
                // "Content-Length: " is 16 characters long, so the number starts at cl + 16. A
                // match beyond the header's end belongs to the body and counts as no length.
                want = cl != std::string::npos && cl < headerEnd ? std::stoul(req.substr(cl + 16)) : 0;
            }
            if (headerEnd != std::string::npos && req.size() >= headerEnd + 4 + want) break;
        }
        // From "GET /json HTTP/1.1" the method is the text before the first space and the path the
        // text between the first two.
        std::string method = req.substr(0, req.find(' '));
        size_t pathStart = req.find(' ') + 1;
        std::string path = req.substr(pathStart, req.find(' ', pathStart) - pathStart);
        std::string body = headerEnd == std::string::npos ? "" : req.substr(headerEnd + 4);
        int status = 200;
        std::string out;
        if (path == "/json") {
            out = "{\"name\":\"cairn\",\"n\":3}";
        } else if (path == "/text") {
            out = "plain words";
        } else if (path == "/missing") {
            status = 404;
            out = "{\"error\":\"none here\"}";
        } else if (path == "/broken") {
            status = 500;
            out = "oops";
        } else if (path == "/slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            out = "{\"slow\":true}";
        } else if (path == "/echo") {
            out = ext::jsonObject({{"method", method}, {"body", body}});
        } else if (path == "/bad") {
            // None of these bytes can occur in UTF-8 text.
            out = "\xff\xfe\xfd";
        }
        std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            " X\r\nContent-Length: " + std::to_string(out.size()) + "\r\nConnection: close\r\n\r\n" +
                            out;
        // MSG_NOSIGNAL turns a client that has already hung up into an error result. Without it
        // SIGPIPE could end the whole test process.
        send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(c);
    }

    int _fd = -1;
    int _port = 0;
    // Atomic because the test's thread sets it while the accepting thread reads it.
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::vector<std::thread> _workers;
};

class HttpTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The tag tells apart the answers of several requests. A nil method or data leaves its key
        // out of the Lua table altogether, so the helper sees it as not given.
        run("function get(tag, url, method, data)\n"
            "  call('LuaCallFunKit', 'http', {url = url, method = method, data = data,"
            " onSucceeded = cb(tag .. '.ok'), onFailed = cb(tag .. '.fail')})\n"
            "end");
    }
    // Runs one request and waits for its answer on the main thread.
    std::string request(const std::string& url, const std::string& methodAndData = "nil") {
        // methodAndData is pasted in as Lua source, so it can fill one parameter or two: "nil"
        // gives neither, "'POST', 'x'" gives both.
        run("get('r', '" + url + "', " + methodAndData + ")");
        EXPECT_EQ(answerCount(), 0) << "never answered inside the call";
        EXPECT_TRUE(pumpUntil([this] { return answerCount() > 0; })) << url;
        return takeAnswers();
    }
    // The expected text goes through the serialiser too, so the tests need not spell out its key
    // order or spacing.
    std::string okJson(const ValueMap& m) { return "r.ok=" + *ext::toJsonString(m); }
    LoopbackServer server;
};

TEST_F(HttpTest, Answers) {
    EXPECT_EQ(request(server.url("/json")),
              okJson({{"code", Value(200)}, {"data", Value(ValueMap{{"name", Value("cairn")}, {"n", Value(3)}})}}));
    EXPECT_EQ(request(server.url("/text")), okJson({{"code", Value(200)}, {"data", Value("plain words")}}));
    // Error statuses are failures, with their status as the code.
    EXPECT_EQ(request(server.url("/missing")), "r.fail={\"code\":404}");
    // The body "oops" is not passed on; a failure carries the code alone.
    EXPECT_EQ(request(server.url("/broken")), "r.fail={\"code\":500}");
    EXPECT_EQ(request(server.url("/bad")), "r.fail={\"code\":200}") << "a body that is not text still answers";
}

TEST_F(HttpTest, Methods) {
    // Left is the Lua text of the arguments, right the method the server must see. Case does not
    // matter for 'get', and 'PUT' goes out as POST.
    const std::pair<const char*, const char*> cases[] = {
        {"nil", "GET"}, {"'GET'", "GET"}, {"'get'", "GET"}, {"'POST', 'a=1&b=\"2\"'", "POST"}, {"'PUT', 'x'", "POST"}};
    for (const auto& c : cases) {
        std::string answer = request(server.url("/echo"), c.first);
        // Drops the five characters of "r.ok=". A failure starts with "r.fail=" and would leave
        // text that is not JSON.
        auto d = ext::toDict(answer.substr(5));
        ASSERT_TRUE(d.has_value()) << answer;
        const ValueMap& data = (*d)["data"].asValueMap();
        EXPECT_EQ(data.at("method").asString(), c.second) << c.first;
        if (std::string(c.second) == "GET") {
            EXPECT_EQ(data.at("body").asString(), "") << c.first;
        }
    }
    // The separators and quotes of the body must come through unchanged, although /echo wraps them
    // in JSON.
    std::string answer = request(server.url("/echo"), "'POST', 'a=1&b=\"2\"'");
    EXPECT_EQ(ext::toDict(answer.substr(5))->at("data").asValueMap().at("body").asString(), "a=1&b=\"2\"");
}

TEST_F(HttpTest, RefusedAndSlow) {
    // A port nobody listens on.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    // The port was bound but never listened on, so after this close a connection to it is refused.
    close(probe);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    // Without a connection there is no HTTP status, so the failure carries a negative code
    // instead.
    EXPECT_EQ(request(refused), "r.fail={\"code\":-1004}");

    // A slow answer arrives later while frames go on, and only then.
    run("get('slow', '" + server.url("/slow") + "') get('fast', '" + server.url("/json") + "')");
    ASSERT_TRUE(pumpUntil([this] { return answerCount() == 2; }));
    std::string both = takeAnswers();
    // The slow request was made first, yet the fast one must answer first. rfind with position 0
    // tests for a prefix.
    EXPECT_EQ(both.rfind("fast.ok=", 0), 0u) << both;
    EXPECT_NE(both.find("\nslow.ok="), std::string::npos) << both;
    // Pumped for rather than checked at once, as the count need not be back at zero when the last
    // answer is seen.
    EXPECT_TRUE(pumpUntil([] { return LuaCallFunKit::httpRequestsInFlight() == 0; }));
}

TEST_F(HttpTest, IdsAreReleasedAfterTheAnswer) {
    // Each request registers two callbacks and only one is called, so returning to this count
    // means the other was released as well.
    int base = liveIds();
    request(server.url("/json"));
    request(server.url("/missing"));
    EXPECT_EQ(liveIds(), base);
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
