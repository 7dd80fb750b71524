// The HTTP client against the loopback server: header text, bodies, error
// statuses, methods and bodies sent, failures and their texts, the idle
// limit, ordering of deliveries, TLS trust, a hostile server's answers and
// the faults mended (header injection, a thread that cannot start).
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "NetworkTestSupport.h"
#include "network/HttpAsynConnection.h"
#include "network/HttpClient.h"

namespace cairn {
namespace nettest {
namespace {

using network::HttpAsynConnection;
using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;

struct Delivered {
    int calls = 0;
    bool onEngineThread = false;
    bool succeed = false;
    int64_t code = 0;
    std::string header, body, error;
};

class HttpClientTest : public NetworkTest {
protected:
    void TearDown() override {
        HttpClient::getInstance()->setTimeoutForConnect(30);
        NetworkTest::TearDown();
    }

    // Sends and returns the slot the delivery fills.
    std::shared_ptr<Delivered> send(HttpRequest::Type type, const std::string& url,
                                    const std::vector<std::string>& headers = {}, const std::string& data = "") {
        auto out = std::make_shared<Delivered>();
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setHeaders(headers);
        request->setRequestData(data.data(), data.size());
        const auto engine = std::this_thread::get_id();
        request->setResponseCallback([out, engine](HttpClient*, HttpResponse* r) {
            ++out->calls;
            out->onEngineThread = std::this_thread::get_id() == engine;
            out->succeed = r->isSucceed();
            out->code = r->getResponseCode();
            out->header.assign(r->getResponseHeader()->begin(), r->getResponseHeader()->end());
            out->body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
            out->error = r->getErrorBuffer();
        });
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
        return out;
    }

    static bool allDone(const std::vector<std::shared_ptr<Delivered>>& list) {
        for (auto& d : list)
            if (d->calls == 0) return false;
        return true;
    }
};

TEST_F(HttpClientTest, HeaderTextStatusAndBodyOfEachAnswer) {
    const TestServer& s = server();
    struct Case {
        std::string path, header, body;
        int64_t code;
    };
    const std::vector<Case> cases = {
        {"/ok",
         "HTTP/1.1 200 OK\nContent-Type: text/plain\nX-Rep: a, b\nX-Tag: one\nContent-Length: 5\nConnection: close",
         "hello", 200},
        {"/bare", "HTTP/1.1 200 OK", "bare body", 200},
        {"/status/404", "HTTP/1.1 404 not found\nContent-Length: 15\nConnection: close", "status 404 body", 404},
        {"/status/500", "HTTP/1.1 500 internal server error\nContent-Length: 15\nConnection: close", "status 500 body",
         500},
        // The redirect's own fields and body are gone.
        {"/redirect",
         "HTTP/1.1 200 OK\nContent-Type: text/plain\nX-Rep: a, b\nX-Tag: one\nContent-Length: 5\nConnection: close",
         "hello", 200},
        {"/chunked", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\nConnection: close", "alpha-beta-gamma", 200},
    };
    std::vector<std::shared_ptr<Delivered>> out;
    for (const Case& c : cases) out.push_back(send(HttpRequest::Type::GET, s.url(c.path)));
    ASSERT_TRUE(pumpUntil([&] { return allDone(out); }));
    pumpFor(std::chrono::milliseconds(50));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(out[i]->calls, 1);
        EXPECT_TRUE(out[i]->onEngineThread);
        EXPECT_TRUE(out[i]->succeed);
        EXPECT_EQ(out[i]->code, cases[i].code);
        EXPECT_EQ(out[i]->header, cases[i].header);
        EXPECT_EQ(out[i]->body, cases[i].body);
        EXPECT_EQ(out[i]->error, "");
    }
}

TEST_F(HttpClientTest, MethodsBodiesAndHeaderFieldsSent) {
    const TestServer& s = server();
    struct Case {
        HttpRequest::Type type;
        std::string data, method, body;
    };
    const std::vector<Case> cases = {
        {HttpRequest::Type::POST, "", "POST", ""},
        {HttpRequest::Type::POST, "a=1&b=2", "POST", "a=1&b=2"},
        {HttpRequest::Type::GET, "ignored", "GET", ""},
        {HttpRequest::Type::PUT, "put body", "PUT", "put body"},
        {HttpRequest::Type::DELETE, "ignored", "DELETE", ""},
        {HttpRequest::Type::UNKNOWN, "", "GET", ""},
    };
    const std::vector<std::string> headers = {"X-Custom: first", "X-Custom: second", "X-Other: kept"};
    std::vector<std::shared_ptr<Delivered>> out;
    for (const Case& c : cases) out.push_back(send(c.type, s.url("/echo"), headers, c.data));
    ASSERT_TRUE(pumpUntil([&] { return allDone(out); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method + " with \"" + cases[i].data + "\"");
        const std::string& echo = out[i]->body;
        EXPECT_EQ(echo.substr(0, echo.find('\n')), "method=" + cases[i].method);
        EXPECT_EQ(echo.substr(echo.rfind('\n') + 1), "body=" + cases[i].body);
        EXPECT_NE(echo.find("header:X-Custom=second"), std::string::npos) << echo;
        EXPECT_EQ(echo.find("first"), std::string::npos) << echo;
        EXPECT_NE(echo.find("header:X-Other=kept"), std::string::npos) << echo;
    }
}

TEST_F(HttpClientTest, HeaderLinesWithLineBreaksAreRefused) {
    const TestServer& s = server();
    test::LogCapture log;
    auto out = send(HttpRequest::Type::GET, s.url("/echo"),
                    {"X-Evil: a\r\nX-Injected: yes", "X-Lf: b\nX-Injected2: yes", "X-Fine: ok"});
    ASSERT_TRUE(pumpUntil([&] { return out->calls > 0; }));
    EXPECT_TRUE(out->succeed);
    EXPECT_EQ(out->body.find("Injected"), std::string::npos) << out->body;
    EXPECT_EQ(out->body.find("X-Evil"), std::string::npos) << out->body;
    EXPECT_NE(out->body.find("header:X-Fine=ok"), std::string::npos) << out->body;
    EXPECT_TRUE(log.contains("header line with a line break refused"));
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithTheTransportText) {
    auto out = send(HttpRequest::Type::GET, "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    ASSERT_TRUE(pumpUntil([&] { return out->calls > 0; }));
    EXPECT_FALSE(out->succeed);
    EXPECT_EQ(out->code, -1);
    EXPECT_EQ(out->header, "");
    EXPECT_EQ(out->body, "");
    EXPECT_FALSE(out->error.empty());
}

TEST_F(HttpClientTest, SilentServerFailsAfterTheIdleLimit) {
    const TestServer& s = server();
    HttpClient::getInstance()->setTimeoutForConnect(1);
    const auto start = std::chrono::steady_clock::now();
    auto out = send(HttpRequest::Type::GET, s.url("/hang"));
    ASSERT_TRUE(pumpUntil([&] { return out->calls > 0; }, std::chrono::seconds(15)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(out->succeed);
    EXPECT_EQ(out->code, -1);
    EXPECT_FALSE(out->error.empty());
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(HttpClientTest, TheFasterAnswerIsDeliveredFirst) {
    const TestServer& s = server();
    std::vector<std::string> order;
    for (const char* path : {"/slow?ms=900", "/slow?ms=20"}) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(s.url(path));
        request->setResponseCallback([&order](HttpClient*, HttpResponse* r) {
            order.emplace_back(r->getResponseData()->data(), r->getResponseData()->size());
        });
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"slow 20", "slow 900"}));
}

class Receiver : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse* response) {
        ++calls;
        code = response->getResponseCode();
    }
    int calls = 0;
    int64_t code = 0;
};

TEST_F(HttpClientTest, TargetAndSelectorGetTheAnswerAndEveryReferenceIsGivenBack) {
    const TestServer& s = server();
    auto* receiver = new Receiver();
    auto* request = new HttpRequest();
    request->setUrl(s.url("/ok"));
    request->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    HttpClient::getInstance()->sendImmediate(request);
    HttpClient::getInstance()->sendImmediate(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return receiver->calls > 0; }));
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->code, 200);
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

TEST_F(HttpClientTest, LongFailureTextIsCutTo255Bytes) {
    HttpAsynConnection::setTransportForTesting(
        [](HttpAsynConnection& c, const HttpAsynConnection::Request&) { c.didFailWithError(std::string(300, 'x')); });
    auto out = send(HttpRequest::Type::GET, "http://name.invalid/");
    const bool delivered = pumpUntil([&] { return out->calls > 0; });
    HttpAsynConnection::setTransportForTesting(nullptr);
    ASSERT_TRUE(delivered);
    EXPECT_FALSE(out->succeed);
    EXPECT_EQ(out->code, -1);
    EXPECT_EQ(out->error, std::string(255, 'x'));
}

TEST_F(HttpClientTest, ThreadThatCannotStartIsDeliveredAsAFailure) {
    test::LogCapture log;
    HttpClient::setThreadStartsFailForTesting(true);
    auto out = send(HttpRequest::Type::GET, "http://127.0.0.1:1/");
    HttpClient::setThreadStartsFailForTesting(false);
    EXPECT_EQ(out->calls, 0);  // later, on the engine thread, as any answer
    ASSERT_TRUE(pumpUntil([&] { return out->calls > 0; }));
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(out->calls, 1);
    EXPECT_FALSE(out->succeed);
    EXPECT_EQ(out->code, -1);
    EXPECT_FALSE(out->error.empty());
    EXPECT_TRUE(log.contains("no thread"));
}

// Trust: a certificate of our test CA is refused until the CA is added; a
// certificate for another name is refused even then.
TEST_F(HttpClientTest, HttpsTrustFollowsTheStoreAndTheHostName) {
    const TestServer& s = server(true);
    ASSERT_NE(s.https, 0);
    auto untrusted = send(HttpRequest::Type::GET, s.httpsUrl("/ok"));
    ASSERT_TRUE(pumpUntil([&] { return untrusted->calls > 0; }));
    EXPECT_FALSE(untrusted->succeed);
    EXPECT_EQ(untrusted->code, -1);
    EXPECT_EQ(untrusted->body, "");
    EXPECT_FALSE(untrusted->error.empty());

    HttpAsynConnection::setExtraCAFile(s.caFile);
    auto trusted = send(HttpRequest::Type::GET, s.httpsUrl("/ok"));
    auto otherName = send(HttpRequest::Type::GET, s.otherUrl("/ok"));
    const bool done = pumpUntil([&] { return trusted->calls > 0 && otherName->calls > 0; });
    HttpAsynConnection::setExtraCAFile("");
    ASSERT_TRUE(done);
    EXPECT_TRUE(trusted->succeed) << trusted->error;
    EXPECT_EQ(trusted->code, 200);
    EXPECT_EQ(trusted->body, "hello");
    EXPECT_FALSE(otherName->succeed);
    EXPECT_EQ(otherName->code, -1);
    EXPECT_EQ(otherName->body, "");
}

// Deflate blocks that each inflate to 1 MiB of zeros and stand alone, so
// that they repeat into a stream that never ends: `head` opens it (with
// the gzip header when `gzip`), `block` follows as often as wanted.
void bombStream(bool gzip, std::string& head, std::string& block) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(1 << 20, '\0');
    std::string out[2];
    for (std::string& o : out) {
        char buf[1 << 16];
        z.next_in = reinterpret_cast<Bytef*>(&zeros[0]);
        z.avail_in = static_cast<uInt>(zeros.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, Z_FULL_FLUSH);
            o.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    head = out[0];
    block = out[1];
}

// What a hostile server (or a man in the middle of plain HTTP) may answer:
// each fails as a failure, once, on the engine thread, or, where HTTP
// gives it a meaning, succeeds with exactly that meaning.
TEST_F(HttpClientTest, HostileAnswersFailOrKeepTheirMeaning) {
    using Wire = test::LoopbackWire;
    struct Case {
        std::string path;
        std::function<void(Wire&)> answer;
        bool succeed;
        std::string body;  // when it succeeds
    };
    const auto bytes = [](std::string text) { return [text](Wire& w) { w.send(text); }; };
    const auto bomb = [](bool gzip) {
        return [gzip](Wire& w) {
            std::string head, block;
            bombStream(gzip, head, block);
            w.send(std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + (gzip ? "gzip" : "deflate") +
                   "\r\nConnection: close\r\n\r\n" + head);
            while (w.send(block)) {
            }
        };
    };
    const std::vector<Case> cases = {
        {"/mid-head", bytes("HTTP/1.1 200 OK\r\nContent-Le"), false, ""},
        {"/mid-body", bytes("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), false, ""},
        {"/short-length", bytes("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"), true, "abc"},
        {"/negative-length", bytes("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabcdef"), false, ""},
        {"/length-2^64", bytes("HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\nabc"), false, ""},
        {"/length-2^63", bytes("HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nabc"), false, ""},
        {"/two-lengths", bytes("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 6\r\n\r\nabcdef"), false, ""},
        {"/chunk-short", bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"), false, ""},
        {"/chunk-garbage", bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"), false,
         ""},
        {"/chunk-huge", bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\nabc"), false,
         ""},
        {"/chunk-no-end", bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"), false, ""},
        {"/garbage-status", bytes("SURPRISE\r\n\r\nabc"), false, ""},
        {"/status-letters", bytes("HTTP/1.1 2x0 OK\r\nContent-Length: 3\r\n\r\nabc"), false, ""},
        {"/status-long", bytes("HTTP/1.1 2000 OK\r\nContent-Length: 3\r\n\r\nabc"), false, ""},
        {"/interim-only", bytes("HTTP/1.1 100 Continue\r\n\r\n"), false, ""},
        {"/endless-head",
         [](Wire& w) {
             w.send("HTTP/1.1 200 OK\r\n");
             for (int i = 0; w.send("X-Field-" + std::to_string(i) + ": " + std::string(64, 'v') + "\r\n"); ++i) {
             }
         },
         false, ""},
        {"/endless-line",
         [](Wire& w) {
             w.send("HTTP/1.1 200 OK\r\nX-Long: ");
             while (w.send(std::string(65536, 'v'))) {
             }
         },
         false, ""},
        // Under a byte a second: the idle limit ends it.
        {"/trickle",
         [](Wire& w) {
             const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
             for (char c : head)
                 if (!w.send(std::string(1, c)) || !w.pause(std::chrono::milliseconds(1500))) return;
         },
         false, ""},
        {"/gzip-bomb", bomb(true), false, ""},
        {"/deflate-bomb", bomb(false), false, ""},
        {"/loop", bytes("HTTP/1.1 302 Found\r\nLocation: /loop\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"), false, ""},
        {"/to-file", bytes("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"), false,
         ""},
        {"/to-ftp", bytes("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n"), false,
         ""},
        {"/to-path", bytes("HTTP/1.1 302 Found\r\nLocation: /etc/passwd\r\nContent-Length: 0\r\n\r\n"), true,
         "no such path"},
    };
    std::map<std::string, std::function<void(Wire&)>> answers;
    for (const Case& c : cases) answers[c.path] = c.answer;
    test::LoopbackHttpServer hostile([&answers](const test::LoopbackRequest& r) {
        test::LoopbackReply reply;
        auto it = answers.find(r.path);
        if (it != answers.end()) {
            reply.raw = it->second;
        } else {
            reply.status = 404;
            reply.body = "no such path";
        }
        return reply;
    });
    HttpClient::getInstance()->setTimeoutForConnect(2);
    std::vector<std::shared_ptr<Delivered>> out;
    for (const Case& c : cases) out.push_back(send(HttpRequest::Type::GET, hostile.url(c.path)));
    ASSERT_TRUE(pumpUntil([&] { return allDone(out); }, std::chrono::seconds(30)));
    pumpFor(std::chrono::milliseconds(50));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(out[i]->calls, 1);
        EXPECT_TRUE(out[i]->onEngineThread);
        EXPECT_EQ(out[i]->succeed, cases[i].succeed) << out[i]->error;
        if (cases[i].succeed) {
            EXPECT_EQ(out[i]->body, cases[i].body);
        } else {
            EXPECT_EQ(out[i]->code, -1);
            EXPECT_EQ(out[i]->body, "");
            EXPECT_FALSE(out[i]->error.empty());
        }
    }
}

}  // namespace
}  // namespace nettest
}  // namespace cairn
