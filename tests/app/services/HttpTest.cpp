// The HTTP helper against a loopback server of the test's own: success,
// error statuses, a refused connection and a slow answer, each answered on
// the main thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "Ext.h"
#include "LoopbackHttpServer.h"
#include "LuaCallFunKit.h"
#include "ServicesTestSupport.h"
#include "TestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

// Answers by path: /json 200 with a JSON body, /text 200 with plain text,
// /missing 404, /broken 500, /slow 200 after a pause, /echo 200 with the
// method and body it got, /bad 200 with bytes that are not UTF-8.
test::LoopbackReply answerByPath(const test::LoopbackRequest& request) {
    test::LoopbackReply reply;
    reply.reason = "X";
    const std::string& path = request.path;
    if (path == "/json") {
        reply.body = "{\"name\":\"cairn\",\"n\":3}";
    } else if (path == "/text") {
        reply.body = "plain words";
    } else if (path == "/missing") {
        reply.status = 404;
        reply.body = "{\"error\":\"none here\"}";
    } else if (path == "/broken") {
        reply.status = 500;
        reply.body = "oops";
    } else if (path == "/slow") {
        reply.delay = std::chrono::milliseconds(300);
        reply.body = "{\"slow\":true}";
    } else if (path == "/echo") {
        reply.body = ext::jsonObject({{"method", request.method}, {"body", request.body}});
    } else if (path == "/bad") {
        reply.body = "\xff\xfe\xfd";
    } else if (path == "/cut") {
        reply.body = "{}";
        reply.cutAfter = 24;
    } else if (path == "/endless") {
        reply.chunked = reply.endless = true;
        reply.chunkSize = 1 << 16;
        reply.body.assign(1 << 16, ' ');
    } else {
        // A hostile server's answers, byte for byte.
        static const std::map<std::string, std::string> raw = {
            {"/cut-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\":1}"},
            {"/length-2^64", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n{\"a\":1}"},
            {"/two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\n{\"a\":1}"},
            {"/garbage", "SURPRISE\r\n\r\n{}"},
            {"/loop", "HTTP/1.1 302 Found\r\nLocation: /loop\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
            {"/to-file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n"},
            {"/to-ftp", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:9/x\r\nContent-Length: 0\r\n\r\n"},
        };
        auto it = raw.find(path);
        if (it != raw.end()) {
            const std::string bytes = it->second;
            reply.raw = [bytes](test::LoopbackWire& w) { w.send(bytes); };
        }
    }
    return reply;
}

class HttpTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        run("function get(tag, url, method, data)\n"
            "  call('LuaCallFunKit', 'http', {url = url, method = method, data = data,"
            " onSucceeded = cb(tag .. '.ok'), onFailed = cb(tag .. '.fail')})\n"
            "end");
    }
    // Runs one request and waits for its answer on the main thread.
    std::string request(const std::string& url, const std::string& methodAndData = "nil") {
        run("get('r', '" + url + "', " + methodAndData + ")");
        EXPECT_EQ(answerCount(), 0) << "never answered inside the call";
        EXPECT_TRUE(pumpUntil([this] { return answerCount() > 0; })) << url;
        return takeAnswers();
    }
    std::string okJson(const ValueMap& m) { return "r.ok=" + *ext::toJsonString(m); }
    test::LoopbackHttpServer server{answerByPath};
};

TEST_F(HttpTest, Answers) {
    EXPECT_EQ(request(server.url("/json")),
              okJson({{"code", Value(200)}, {"data", Value(ValueMap{{"name", Value("cairn")}, {"n", Value(3)}})}}));
    EXPECT_EQ(request(server.url("/text")), okJson({{"code", Value(200)}, {"data", Value("plain words")}}));
    // Error statuses are failures, with their status as the code.
    EXPECT_EQ(request(server.url("/missing")), "r.fail={\"code\":404}");
    EXPECT_EQ(request(server.url("/broken")), "r.fail={\"code\":500}");
    EXPECT_EQ(request(server.url("/bad")), "r.fail={\"code\":200}") << "a body that is not text still answers";
}

// A head cut short and a body without end fail as a lost connection does.
TEST_F(HttpTest, CutHeadsAndEndlessBodiesFail) {
    test::LogCapture log;
    EXPECT_EQ(request(server.url("/cut")), "r.fail={\"code\":-1005}");
    EXPECT_TRUE(log.contains("http: the connection closed inside the answer's head"));
    EXPECT_EQ(request(server.url("/endless")), "r.fail={\"code\":-1005}");
    EXPECT_TRUE(log.contains("http: the answer is larger than 67108864 bytes"));
}

// Answers no well-behaved server gives fail, each with the code of its
// kind, and never reach the success callback.
TEST_F(HttpTest, HostileAnswersFail) {
    const std::pair<const char*, int> cases[] = {
        {"/cut-body", -1}, {"/length-2^64", -1011}, {"/two-lengths", -1011}, {"/garbage", -1000},
        {"/loop", -1},     {"/to-file", -1000},     {"/to-ftp", -1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(request(server.url(c.first)), "r.fail={\"code\":" + std::to_string(c.second) + "}") << c.first;
    }
}

TEST_F(HttpTest, Methods) {
    const std::pair<const char*, const char*> cases[] = {
        {"nil", "GET"}, {"'GET'", "GET"}, {"'get'", "GET"}, {"'POST', 'a=1&b=\"2\"'", "POST"}, {"'PUT', 'x'", "POST"}};
    for (const auto& c : cases) {
        std::string answer = request(server.url("/echo"), c.first);
        auto d = ext::toDict(answer.substr(5));
        ASSERT_TRUE(d.has_value()) << answer;
        const ValueMap& data = (*d)["data"].asValueMap();
        EXPECT_EQ(data.at("method").asString(), c.second) << c.first;
        if (std::string(c.second) == "GET") {
            EXPECT_EQ(data.at("body").asString(), "") << c.first;
        }
    }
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
    close(probe);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    EXPECT_EQ(request(refused), "r.fail={\"code\":-1004}");

    // A slow answer arrives later while frames go on, and only then.
    run("get('slow', '" + server.url("/slow") + "') get('fast', '" + server.url("/json") + "')");
    ASSERT_TRUE(pumpUntil([this] { return answerCount() == 2; }));
    std::string both = takeAnswers();
    EXPECT_EQ(both.rfind("fast.ok=", 0), 0u) << both;
    EXPECT_NE(both.find("\nslow.ok="), std::string::npos) << both;
    EXPECT_TRUE(pumpUntil([] { return LuaCallFunKit::httpRequestsInFlight() == 0; }));
}

TEST_F(HttpTest, IdsAreReleasedAfterTheAnswer) {
    int base = liveIds();
    request(server.url("/json"));
    request(server.url("/missing"));
    EXPECT_EQ(liveIds(), base);
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
