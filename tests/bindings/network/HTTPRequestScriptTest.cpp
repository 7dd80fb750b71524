// Scripts' libcurl request ("cc.HTTPRequest") against a loopback server of
// the test's own, in tests/bindings/network/http_request.lua: the fixture
// runs the server and hands the scenarios what it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "LuaNetworkTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "network/HttpAsynConnection.h"
#include "script_libs/extensions/HTTPRequest.h"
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
    } else {
        // A hostile server's answers, byte for byte.
        static const std::map<std::string, std::string> raw = {
            {"/cut-head", "HTTP/1.1 200 OK\r\nContent-Le"},
            {"/cut-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
            {"/length-2^64", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\nabc"},
            {"/two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 6\r\n\r\nabcdef"},
            {"/garbage", "SURPRISE\r\n\r\nabc"},
            {"/loop", "HTTP/1.1 302 Found\r\nLocation: /loop\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
            {"/to-file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n"},
            {"/to-ftp", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:" + std::to_string(closedPort()) +
                            "/x\r\nContent-Length: 0\r\n\r\n"},
        };
        auto it = raw.find(path);
        if (it != raw.end()) {
            const std::string bytes = it->second;
            reply.raw = [bytes](test::LoopbackWire& w) { w.send(bytes); };
        }
    }
    return reply;
}

class HTTPRequestScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        register_extra_lua_extensions(L);
        handToScenarios(server);
        test::setLuaFunction(L, "big_body", [](lua_State* state) {
            const std::string body = bigBody();
            lua_pushlstring(state, body.data(), body.size());
            return 1;
        });
        test::setLuaFunction(L, "temp_path", [this](lua_State* state) {
            const std::string path = temp.file(luaL_checkstring(state, 1));
            lua_pushstring(state, path.c_str());
            return 1;
        });
    }
    void TearDown() override {
        // Lets every transfer close and every request go before the Lua
        // state does: a release waits for its worker to close the
        // transfer, however long a loaded machine makes that.
        run("held_by_teardown = {req, final}; req, final = nil, nil");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool gone = false;
        while (!(gone = test::runLua(L,
                                     "for _, r in pairs(held_by_teardown) do\n"
                                     "    if pcall(function() return r:getState() end) then error('alive') end\n"
                                     "end") == "") &&
               std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(gone) << "a request outlived its case";
        run("held_by_teardown = nil");
        LuaNetworkTest::TearDown();
    }

    test::LoopbackHttpServer server{route};
    test::TempDir temp;
};

CAIRN_LUA_SCENARIOS(HTTPRequestScriptTest, "network/http_request.lua");

// The body is held whole: the write callback takes it up to the HTTP
// client's bound and refuses the piece that would pass it, which ends the
// transfer; what it took stays as it was.
TEST_F(HTTPRequestScriptTest, TheBodyStopsAtTheHttpClientsBound) {
    auto* request = extra::HTTPRequest::createWithUrlLua(0, "", 0);
    ASSERT_NE(request, nullptr);
    const size_t bound = network::HttpAsynConnection::kMaxResponseBodyBytes;
    const std::string piece(4u << 20, 'b');
    size_t taken = 0;
    while (taken + piece.size() <= bound) {
        ASSERT_EQ(request->appendResponseData(piece.data(), piece.size()), piece.size());
        taken += piece.size();
    }
    ASSERT_EQ(taken, bound);
    EXPECT_EQ(request->appendResponseData("x", 1), 0u);
    EXPECT_EQ(request->getResponseDataLength(), bound);
    EXPECT_EQ(request->getResponseData()[bound - 1], 'b');
    EXPECT_EQ(request->getResponseData()[bound], '\0');
}

}  // namespace
}  // namespace nettest
}  // namespace cairn
