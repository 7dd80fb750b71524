// Scripts' libcurl request ("cc.HTTPRequest") against a loopback server of
// the test's own: what reaches the server, what the listener is told and
// when, the response getters, failures with curl's code, cancelling,
// cookies, peer checks, and the request's life as Lua sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "LoopbackHttpServer.h"
#include "LuaNetworkTestSupport.h"
#include "TestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace nettest {
namespace {

std::string bigBody() {
    std::string body(100 * 1024, 'x');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    body[50000] = '\0';
    return body;
}

test::LoopbackReply route(const test::LoopbackRequest& request) {
    test::LoopbackReply reply;
    const std::string& path = request.path;
    if (path == "/get") {
        reply.headers = {{"X-Kind", "plain"}};
        reply.body = "hello";
    } else if (path == "/echo") {
        reply.body = request.body;
    } else if (path == "/missing") {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "nope";
    } else if (path == "/big") {
        reply.body = bigBody();
    } else if (path == "/slow") {
        reply.delay = std::chrono::milliseconds(4000);
        reply.body = "late";
    } else if (path == "/hold") {
        reply.delay = std::chrono::milliseconds(1500);
        reply.body = "held";
    } else if (path == "/chunked") {
        reply.body = std::string(48 * 1024, 'c');
        reply.chunked = true;
        reply.chunkSize = 4096;
        reply.chunkPause = std::chrono::milliseconds(25);
    } else if (path == "/cookie") {
        reply.headers = {{"Set-Cookie", "session=abc123; Path=/"}};
        reply.body = "fed";
    }
    return reply;
}

// The listener records every event: names in order, progress pairs, the
// request it was handed.
const char* kListener = R"(
events, progress = {}, {}
function listener(e)
    events[#events + 1] = e.name
    if e.name == "progress" then
        progress[#progress + 1] = {e.total, e.dltotal}
    else
        final = e.request
    end
end
function finals()
    local out = {}
    for _, n in ipairs(events) do if n ~= "progress" then out[#out + 1] = n end end
    return table.concat(out, ",")
end
)";

class HTTPRequestScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        register_extra_lua_extensions(L);
        ASSERT_EQ(run(kListener), "");
        ASSERT_EQ(run("URL = '" + server.url("") + "'"), "");
    }
    void TearDown() override {
        // Lets every transfer close and every request go before the Lua
        // state does.
        run("req, final = nil, nil");
        for (int i = 0; i < 10; ++i) frame();
        LuaNetworkTest::TearDown();
    }
    bool finished() { return framesUntil("finals() ~= ''"); }

    test::LoopbackHttpServer server{route};
};

TEST_F(HTTPRequestScriptTest, GetReportsProgressThenCompletedWithTheAnswer) {
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(listener, URL .. '/get')"), "");
    EXPECT_EQ(eval("", "req:getRequestUrl()"), server.url("/get"));
    EXPECT_EQ(eval("", "req:getState()"), "0");
    EXPECT_EQ(eval("", "req:start()"), "true");
    EXPECT_EQ(eval("", "req:start()"), "false") << "a request starts once";
    EXPECT_EQ(eval("", "req:getState()"), "2");
    ASSERT_TRUE(finished());
    EXPECT_EQ(eval("", "finals()"), "completed");
    EXPECT_EQ(eval("", "events[1]"), "progress");
    EXPECT_EQ(eval("", "final == req"), "true") << "the event hands the script's own request";
    EXPECT_EQ(eval("", "req:getState()"), "3");
    EXPECT_EQ(eval("", "req:getResponseStatusCode()"), "200");
    EXPECT_EQ(eval("", "req:getResponseString()"), "hello");
    EXPECT_EQ(eval("", "req:getResponseDataLength()"), "5");
    EXPECT_EQ(eval("", "req:getErrorCode() .. '|' .. req:getErrorMessage()"), "0|");
    const std::string head = eval("", "req:getResponseHeadersString()");
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("X-Kind: plain\r\n"), std::string::npos) << head;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "libcurl");
}

TEST_F(HTTPRequestScriptTest, PostBodies) {
    // The bodies the server saw are checked in order below.
    const char* const setups[] = {
        "req:addPOSTValue('b', 'x y') req:addPOSTValue('a', '1')",
        "req:setPOSTData('raw\\0bytes')",
        "req:setPOSTData('raw') req:addPOSTValue('k', 'v&w')",
        "req:addPOSTValue('k', 'old') req:setPOSTData('', 0)",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, URL .. '/echo', "
                      "cc.kCCHTTPRequestMethodPOST) " +
                      std::string(setup) + " req:start()"),
                  "");
        ASSERT_TRUE(finished());
        EXPECT_EQ(server.requests().back().method, "POST");
        run("req = nil");
        for (int i = 0; i < 3; ++i) frame();
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].body, "a=1&b=x%20y&");
    EXPECT_EQ(requests[1].body, std::string("raw\0bytes", 9)) << "the whole length, zero bytes included";
    EXPECT_EQ(requests[2].body, "k=v%26w&") << "fields replace an earlier body";
    EXPECT_EQ(requests[3].body, "") << "an empty body empties the fields and sets none";
}

TEST_F(HTTPRequestScriptTest, HeadersCookiesAndCreateHTTPRequestStarts) {
    ASSERT_EQ(run("req = cc.Network:createHTTPRequest(listener, URL .. '/cookie')"), "");
    EXPECT_EQ(eval("", "req:getState()"), "2") << "createHTTPRequest starts the request";
    ASSERT_TRUE(finished());
    const std::string cookies = eval("", "req:getCookieString()");
    EXPECT_NE(cookies.find("\tsession\tabc123\n"), std::string::npos) << cookies;

    ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, URL .. '/get') "
                  "req:addRequestHeader('X-Token: t1') req:setCookieString('a=b') req:start()"),
              "");
    ASSERT_TRUE(finished());
    const test::LoopbackRequest sent = server.requests().back();
    EXPECT_EQ(sent.header("X-Token"), "t1");
    EXPECT_EQ(sent.header("Cookie"), "a=b");
}

TEST_F(HTTPRequestScriptTest, ErrorStatusesCompleteAndBodiesKeepTheirZeroBytes) {
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(listener, URL .. '/missing') req:start()"), "");
    ASSERT_TRUE(finished());
    EXPECT_EQ(eval("", "finals()"), "completed");
    EXPECT_EQ(eval("", "req:getResponseStatusCode() .. '|' .. req:getResponseString()"), "404|nope");

    test::TempDir temp;
    ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, URL .. '/big') req:start()"), "");
    ASSERT_TRUE(finished());
    const std::string body = bigBody();
    EXPECT_EQ(eval("", "req:getResponseDataLength()"), std::to_string(body.size()));
    EXPECT_EQ(eval("", "#req:getResponseData()"), std::to_string(body.size()));
    EXPECT_EQ(eval("", "#req:getResponseString()"), "50000") << "the text stops at the first zero byte";
    ASSERT_EQ(run("data = req:getResponseData()"), "");
    lua_getglobal(L, "data");
    size_t n = 0;
    const char* got = lua_tolstring(L, -1, &n);
    EXPECT_EQ(std::string(got, n), body);
    lua_settop(L, 0);
    const std::string path = temp.file("saved.bin");
    EXPECT_EQ(eval("", "req:saveResponseData('" + path + "')"), std::to_string(body.size()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), body);
    EXPECT_EQ(eval("", "req:saveResponseData('" + temp.file("no/such/dir/x") + "')"), "0");
}

TEST_F(HTTPRequestScriptTest, FailuresCarryCurlsCodeAndText) {
    const struct {
        std::string url;
        std::string code;
        std::string text;
        int timeout;
    } cases[] = {
        {server.url("/slow"), "28", "Timeout was reached", 1},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", "7", "Couldn't connect to server", 10},
        // The test server's certificate comes from a CA nobody trusts.
        {nettest::server(true).httpsUrl("/ok"), "60", "", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, '" + c.url + "') req:setTimeout(" +
                      std::to_string(c.timeout) + ") req:start()"),
                  "");
        ASSERT_TRUE(finished());
        EXPECT_EQ(eval("", "finals()"), "failed");
        EXPECT_EQ(eval("", "req:getState()"), "5");
        EXPECT_EQ(eval("", "req:getErrorCode()"), c.code);
        const std::string text = eval("", "req:getErrorMessage()");
        if (!c.text.empty())
            EXPECT_EQ(text, c.text);
        else
            EXPECT_FALSE(text.empty());
    }
}

TEST_F(HTTPRequestScriptTest, CancelSendsOneCancelledAndTheStateEndsFailed) {
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(listener, URL .. '/hold') req:retain() req:start()"), "");
    frame();
    ASSERT_EQ(run("req:cancel()"), "");
    EXPECT_EQ(eval("", "req:getState()"), "4");
    ASSERT_TRUE(finished());
    // The worker closes the aborted transfer afterwards.
    ASSERT_TRUE(framesUntil("req:getState() == 5"));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(eval("", "finals()"), "cancelled") << "exactly one final event, and no failed";
    EXPECT_EQ(eval("", "req:getErrorCode()"), "42") << "aborted by the callback";
    ASSERT_EQ(run("req:release()"), "");

    // Cancelled before it started: no event; start still runs it.
    ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, URL .. '/get') req:cancel()"), "");
    EXPECT_EQ(eval("", "req:getState()"), "4");
    EXPECT_EQ(eval("", "req:start()"), "true");
    ASSERT_TRUE(finished());
    EXPECT_EQ(eval("", "finals()"), "completed");
}

TEST_F(HTTPRequestScriptTest, ProgressTotalStaysZeroWhileTheLengthIsUnknown) {
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(listener, URL .. '/chunked') req:start()"), "");
    ASSERT_TRUE(finished());
    EXPECT_EQ(eval("", "finals()"), "completed");
    EXPECT_EQ(eval("", "req:getResponseDataLength()"), std::to_string(48 * 1024));
    EXPECT_EQ(eval("",
                   "(function() for _, p in ipairs(progress) do if p[1] ~= 0 then return false end end "
                   "return true end)()"),
              "true");
    EXPECT_EQ(eval("",
                   "(function() for _, p in ipairs(progress) do if p[2] > 0 then return true end end "
                   "return false end)()"),
              "true")
        << "some frame saw bytes arrive";
}

TEST_F(HTTPRequestScriptTest, SettersAreRefusedWhileTheTransferRuns) {
    test::LogCapture log;
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(listener, URL .. '/hold', cc.kCCHTTPRequestMethodPOST) "
                  "req:addPOSTValue('a', '1') req:start()"),
              "");
    // Each of these would touch what the worker is reading.
    ASSERT_EQ(run("req:setRequestUrl(URL .. '/get') req:addRequestHeader('X-Late: 1') req:addPOSTValue('b', '2') "
                  "req:setPOSTData('late body') req:addFormContents('f', 'v') req:addFormFile('f', '/etc/hostname') "
                  "req:setCookieString('c=d') req:setAcceptEncoding(1) req:setTimeout(1)"),
              "");
    EXPECT_TRUE(log.contains("HTTPRequest: setRequestUrl refused: the transfer is running"));
    EXPECT_TRUE(log.contains("HTTPRequest: setTimeout refused: the transfer is running"));
    EXPECT_EQ(eval("", "req:getRequestUrl()"), server.url("/hold"));
    EXPECT_EQ(eval("", "req:getResponseDataLength()"), "0") << "results are the worker's until it closes";
    ASSERT_TRUE(finished());
    EXPECT_EQ(eval("", "finals()"), "completed") << "the 1 s limit came too late to apply";
    const test::LoopbackRequest sent = server.requests().back();
    EXPECT_EQ(sent.path, "/hold");
    EXPECT_EQ(sent.body, "a=1&");
    EXPECT_EQ(sent.header("X-Late"), "");
}

TEST_F(HTTPRequestScriptTest, ARequestGoneRaisesTheReceiverError) {
    // Not started and not retained: gone with the frame that made it.
    ASSERT_EQ(run("req = cc.HTTPRequest:createWithUrl(nil, URL .. '/get')"), "");
    frame();
    EXPECT_EQ(run("req:getState()"), "invalid 'cobj' in function 'HTTPRequest:getState'");

    // Started: alive through its final event, gone after the release check.
    ASSERT_EQ(run("events = {} req = cc.HTTPRequest:createWithUrl(listener, URL .. '/get') req:start()"), "");
    ASSERT_TRUE(finished());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(run("req:getResponseString()"), "invalid 'cobj' in function 'HTTPRequest:getResponseString'");
    EXPECT_EQ(run("cc.HTTPRequest.getState(nil)"), "invalid 'cobj' in function 'HTTPRequest:getState'");
}

}  // namespace
}  // namespace nettest
}  // namespace cairn
