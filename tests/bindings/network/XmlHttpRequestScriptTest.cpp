// "cc.XMLHttpRequest" against a loopback server of the test's own: the
// properties after each answer, what reaches the server, the handler, abort,
// requests dropped by the script while in flight. The argument errors are
// in tests/bindings/network/xml_http_request.lua.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "LoopbackHttpServer.h"
#include "LuaNetworkTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace nettest {
namespace {

test::LoopbackReply xhrRoute(const test::LoopbackRequest& request) {
    test::LoopbackReply reply;
    const std::string& path = request.path;
    if (path == "/get") {
        reply.headers = {{"X-Kind", "plain"}};
        reply.body = "hello";
    } else if (path == "/data.json") {
        reply.body = "{\"a\":1}";
    } else if (path == "/echo") {
        reply.body = request.method + ":" + request.body;
    } else if (path == "/missing") {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "nope";
    } else if (path == "/made") {
        reply.status = 201;
        reply.reason = "Created";
        reply.body = "made";
    } else if (path == "/bytes") {
        reply.body = std::string("\x01\x00\xff", 3);
    } else if (path == "/cut") {
        reply.body = "never read";
        reply.cutAfter = 24;  // "HTTP/1.1 200 OK\r\nConnec"
    } else if (path == "/endless") {
        reply.chunked = reply.endless = true;
        reply.chunkSize = 1 << 16;
        reply.body.assign(1 << 16, 'x');
    } else if (path == "/hold") {
        reply.delay = std::chrono::milliseconds(800);
        reply.body = "held";
    }
    return reply;
}

const char* kHelpers = R"(
calls = 0
function watch(xhr)
    xhr:registerScriptHandler(function(arg) calls = calls + 1; handlerArg = arg end)
    return xhr
end
)";

class XmlHttpRequestScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        register_xml_http_request(L);
        ASSERT_EQ(run(kHelpers), "");
        ASSERT_EQ(run("URL = '" + server.url("") + "'"), "");
    }
    void TearDown() override {
        run("xhr = nil");
        lua_gc(L, LUA_GCCOLLECT, 0);
        frames(std::chrono::milliseconds(50));
        LuaNetworkTest::TearDown();
    }
    bool answered(int count = 1) { return framesUntil("calls == " + std::to_string(count)); }

    test::LoopbackHttpServer server{xhrRoute};
};

TEST_F(XmlHttpRequestScriptTest, AJsonUrlAnswersTextOnlyWhenDone) {
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new()) xhr:open('GET', URL .. '/data.json')"), "");
    EXPECT_EQ(eval("", "xhr.responseType"), "4");
    EXPECT_EQ(eval("", "xhr.readyState"), "1");
    ASSERT_EQ(run("xhr:send()"), "");
    EXPECT_EQ(eval("", "xhr.response"), "nil");
    ASSERT_TRUE(answered());
    EXPECT_EQ(eval("", "handlerArg"), "");
    EXPECT_EQ(eval("", "xhr.readyState .. '|' .. xhr.status .. '|' .. xhr.statusText"), "4|200|200 OK");
    EXPECT_EQ(eval("", "xhr.response"), "{\"a\":1}");
    EXPECT_EQ(eval("", "xhr:getResponseHeader('Content-Length')"), " 7") << "the value keeps its leading blank";
    EXPECT_EQ(eval("", "xhr:getResponseHeader('content-length')"), "nil") << "names match exactly";
}

TEST_F(XmlHttpRequestScriptTest, EveryAnsweredStatusKeepsItsCodeAndBody) {
    const struct {
        const char* path;
        const char* seen;
    } cases[] = {
        // The reason is the HTTP client's own text for the code.
        {"/missing", "4|404|404 not found|nope"},
        {"/made", "4|201|201 created|made"},
        {"/get", "4|200|200 OK|hello"},
    };
    int calls = 0;
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new())"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(run("xhr:open('GET', URL .. '" + std::string(c.path) + "') xhr:send()"), "");
        ASSERT_TRUE(answered(++calls));
        EXPECT_EQ(eval("", "xhr.readyState .. '|' .. xhr.status .. '|' .. xhr.statusText .. '|' .. xhr.responseText"),
                  c.seen);
    }
    EXPECT_EQ(eval("", "xhr:getResponseHeader('X-Kind')"), " plain");
    EXPECT_NE(eval("", "xhr:getAllResponseHeaders()").find("X-Kind:  plain\n"), std::string::npos);

    // No answer at all: ready state 1, status 0, no status text, error set.
    ASSERT_EQ(run("xhr:open('GET', 'http://127.0.0.1:" + std::to_string(closedPort()) +
                  "/') xhr.responseType = 4 xhr:send()"),
              "");
    ASSERT_TRUE(answered(++calls));
    EXPECT_EQ(eval("", "xhr.readyState .. '|' .. xhr.status .. '|' .. xhr.statusText"), "1|0|");
    EXPECT_EQ(eval("", "xhr.response"), "nil");
}

// A head cut short and a body without end fail as a refused connection
// does: ready state 1, status 0, no status text, nothing to read.
TEST_F(XmlHttpRequestScriptTest, CutHeadsAndEndlessBodiesAreNetworkErrors) {
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new())"), "");
    int calls = 0;
    for (const char* path : {"/cut", "/endless"}) {
        SCOPED_TRACE(path);
        test::LogCapture log;
        ASSERT_EQ(run("xhr:open('GET', URL .. '" + std::string(path) + "') xhr:send()"), "");
        ASSERT_TRUE(answered(++calls));
        EXPECT_EQ(eval("", "xhr.readyState .. '|' .. xhr.status .. '|' .. xhr.statusText .. '|' .. #xhr.responseText"),
                  "1|0||0");
        EXPECT_TRUE(log.contains(std::string(path) == "/cut" ? "closed inside the response head"
                                                             : "the response body is larger than 67108864 bytes"));
    }
    // The connection is fine for the next request.
    ASSERT_EQ(run("xhr:open('GET', URL .. '/get') xhr:send()"), "");
    ASSERT_TRUE(answered(++calls));
    EXPECT_EQ(eval("", "xhr.status .. '|' .. xhr.responseText"), "200|hello");
}

TEST_F(XmlHttpRequestScriptTest, MethodsBodiesAndHeadersSent) {
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new()) xhr:open('Get', URL .. '/echo') xhr:send('ignored')"), "");
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(server.requests().back().body, "") << "Get is no method this class knows: no body";
    ASSERT_EQ(run("xhr:open('post', URL .. '/echo') xhr:setRequestHeader('X-A', 'a') "
                  "xhr:setRequestHeader('X-A', 'b') xhr:setRequestHeader('X-Token', 't1') xhr:send('pay\\0load')"),
              "");
    ASSERT_TRUE(answered(2));
    test::LoopbackRequest sent = server.requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, std::string("pay\0load", 8));
    ASSERT_EQ(sent.headersNamed("X-A").size(), 1u);
    EXPECT_EQ(sent.header("X-A"), "a,b");
    EXPECT_EQ(eval("", "xhr.responseText"), std::string("POST:pay\0load", 13)) << "zero bytes stay in the text";

    // A new open starts clean: neither the token nor the body travel on.
    ASSERT_EQ(run("xhr:open('POST', URL .. '/echo') xhr:send()"), "");
    ASSERT_TRUE(answered(3));
    sent = server.requests().back();
    EXPECT_EQ(sent.header("X-Token"), "");
    EXPECT_EQ(sent.body, "");
}

TEST_F(XmlHttpRequestScriptTest, ResponseAsBytes) {
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new()) xhr.responseType = 1 xhr:open('GET', URL .. '/bytes')"), "");
    EXPECT_EQ(eval("", "xhr.response"), "nil");
    ASSERT_EQ(run("xhr:send()"), "");
    ASSERT_TRUE(answered());
    EXPECT_EQ(eval("", "table.concat(xhr.response, ',')"), "1,0,255");
}

TEST_F(XmlHttpRequestScriptTest, AbortAndLaterRequestsDropEarlierAnswers) {
    ASSERT_EQ(run("xhr = watch(cc.XMLHttpRequest:new()) xhr:open('GET', URL .. '/get') xhr:send() xhr:abort(1)"), "");
    EXPECT_EQ(eval("", "xhr.readyState"), "1") << "abort with an argument does nothing";
    ASSERT_EQ(run("xhr:abort()"), "");
    frames(std::chrono::milliseconds(400));
    EXPECT_EQ(eval("", "calls .. '|' .. xhr.readyState .. '|' .. xhr.responseText"), "0|0|");

    // A second request while the first is in flight: only its answer counts.
    ASSERT_EQ(run("xhr:open('GET', URL .. '/hold') xhr:send() xhr:open('GET', URL .. '/get') xhr:send()"), "");
    ASSERT_TRUE(answered(1));
    frames(std::chrono::milliseconds(1200));
    EXPECT_EQ(eval("", "calls .. '|' .. xhr.responseText"), "1|hello");
}

TEST_F(XmlHttpRequestScriptTest, ARequestDroppedInFlightLivesUntilAnswered) {
    ASSERT_EQ(run("do local x = watch(cc.XMLHttpRequest:new()) x:open('GET', URL .. '/hold') x:send() end "
                  "collectgarbage() collectgarbage()"),
              "");
    ASSERT_TRUE(answered());
}

CAIRN_LUA_SCENARIOS(XmlHttpRequestScriptTest, "network/xml_http_request.lua");

}  // namespace
}  // namespace nettest
}  // namespace cairn
