// "cc.XMLHttpRequest" against a loopback server of the test's own, in
// tests/bindings/network/xml_http_request.lua: the fixture runs the server
// and hands the scenarios what it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "LoopbackHttpServer.h"
#include "LuaNetworkTestSupport.h"
#include "LuaScenario.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace nettest {
namespace {

// Chooses a canned reply by path alone, and the fixture's loopback server uses it to answer the
// XMLHttpRequest scenarios. An unlisted path gets the default reply. Setup registers the request
// class on the shared Lua state, then lends the scripts the server's URL and its record of
// requests.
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
        // The explicit length keeps the zero byte; without it the string would stop after the
        // first byte.
        reply.body = std::string("\x01\x00\xff", 3);
    } else if (path == "/cut") {
        reply.body = "never read";
        reply.cutAfter = 24;  // "HTTP/1.1 200 OK\r\nConnec"
    } else if (path == "/endless") {
        reply.chunked = reply.endless = true;
        // Chunk and body are both 65536 bytes, so one chunk holds the whole body.
        reply.chunkSize = 1 << 16;
        reply.body.assign(1 << 16, 'x');
    } else if (path == "/hold") {
        reply.delay = std::chrono::milliseconds(800);
        reply.body = "held";
    }
    return reply;
}

class XmlHttpRequestScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        register_xml_http_request(L);
        handToScenarios(server);
    }
    void TearDown() override {
        // Dropping the global first lets the collection below reclaim the request, unless
        // something else still refers to it.
        run("xhr = nil");
        lua_gc(L, LUA_GCCOLLECT, 0);
        // Gives pending work real time to finish while the engine lives; the base teardown steps
        // only five frames, without sleeping.
        frames(std::chrono::milliseconds(50));
        LuaNetworkTest::TearDown();
    }

    // As a member it exists before SetUp asks for its URL and outlasts TearDown.
    test::LoopbackHttpServer server{xhrRoute};
};

CAIRN_LUA_SCENARIOS(XmlHttpRequestScriptTest, "network/xml_http_request.lua");

}  // namespace
}  // namespace nettest
}  // namespace cairn
