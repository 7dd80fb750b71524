// The WebSocket client against the tests' own server on 127.0.0.1: the
// frames it writes, the messages it joins, its states and callbacks, the
// shared worker, closing in every phase, TLS verification, and the faults
// it must not have (an unbounded message, a worker without a context, a
// close that never returns, events of a destroyed socket reaching a new
// one), and a hostile server's frames and silences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "network/WebSocket.h"
#include "network/WebSocketTesting.h"
#include "WsTestServer.h"

using namespace cairn;
using cairn::network::WebSocket;
namespace nettesting = cairn::network::testing;
using nettest::pumpEventsFor;
using nettest::pumpEventsUntil;
using nettest::WsTestServer;

namespace {

// Records every callback as a line: "open", "text <bytes>", "binary <hex>",
// "close <state>", "error <code>".
class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override {
        std::string bytes(data.bytes, static_cast<size_t>(data.length));
        if (data.isBinary) {
            lengths.push_back(data.length);
            if (data.length > 64) {
                events.push_back("binary of " + std::to_string(data.length));
                return;
            }
            static const char* digits = "0123456789abcdef";
            std::string hex;
            for (unsigned char c : bytes) hex += std::string{digits[c >> 4], digits[c & 15]};
            events.push_back("binary " + hex);
        } else {
            // A text is followed by one zero byte.
            EXPECT_EQ(data.bytes[data.length], '\0');
            lengths.push_back(data.length);
            events.push_back("text " + bytes);
        }
    }
    void onClose(WebSocket* ws) override {
        events.push_back("close " + std::to_string(static_cast<int>(ws->getReadyState())));
    }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
        events.push_back("error " + std::to_string(static_cast<int>(code)));
    }

    bool has(const std::string& event) const {
        for (auto& e : events)
            if (e == event) return true;
        return false;
    }
    bool closed() const {
        for (auto& e : events)
            if (e.compare(0, 5, "close") == 0) return true;
        return false;
    }
    std::vector<std::string> events;
    std::vector<ssize_t> lengths;
};

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<WsTestServer>(temp.file("server.log"));
        ASSERT_GT(server->port(), 0) << "the test server did not start";
    }
    void TearDown() override {
        sockets.clear();
        nettesting::setMaxMessageSize(WebSocket::kDefaultMaxMessageSize);
        nettesting::setContextCreationFails(false);
        nettesting::holdWorker(false);
        pumpEventsFor(0.01);
        EXPECT_FALSE(nettesting::workerRunning());
    }

    WebSocket* open(const std::string& path, Recorder& r, const std::vector<std::string>* protocols = nullptr) {
        sockets.push_back(std::make_unique<WebSocket>());
        WebSocket* ws = sockets.back().get();
        EXPECT_TRUE(ws->init(r, server->url(path), protocols));
        return ws;
    }
    bool opened(Recorder& r) {
        return pumpEventsUntil([&] { return r.has("open") || r.closed(); }) && r.has("open");
    }

    test::TempDir temp;
    std::unique_ptr<WsTestServer> server;
    std::vector<std::unique_ptr<WebSocket>> sockets;
};

TEST_F(WebSocketTest, EchoesMessagesInOrderWithTheirKinds) {
    Recorder r;
    WebSocket* ws = open("/echo", r);
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CONNECTING);
    ASSERT_TRUE(opened(r));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::OPEN);
    EXPECT_EQ(ws->getProtocol(), "");

    const unsigned char bytes[] = {0, 1, 2, 255};
    ws->send("first");
    ws->send(bytes, 4);
    ws->send("");
    ws->send(bytes, 0);
    ws->send(std::string("a\0b", 3));
    ASSERT_TRUE(pumpEventsUntil([&] { return r.events.size() >= 6; }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"open", "text first", "binary 000102ff", "text ", "binary ",
                                                  std::string("text a\0b", 8)}));
    EXPECT_EQ(server->log("frame"),
              (std::vector<std::string>{"frame opcode=1 fin=1 len=5", "frame opcode=2 fin=1 len=4",
                                        "frame opcode=1 fin=1 len=0", "frame opcode=2 fin=1 len=0",
                                        "frame opcode=1 fin=1 len=3"}));
    EXPECT_EQ(server->log("handshake"), (std::vector<std::string>{"handshake /echo protocols=-"}));
}

TEST_F(WebSocketTest, LongMessagesLeaveInFramesOf65536) {
    struct Case {
        unsigned int size;
        std::vector<std::string> frames;
    };
    const std::vector<Case> cases = {
        {65536, {"frame opcode=2 fin=1 len=65536"}},
        {65537, {"frame opcode=2 fin=0 len=65536", "frame opcode=0 fin=1 len=1"}},
        {200000,
         {"frame opcode=2 fin=0 len=65536", "frame opcode=0 fin=0 len=65536", "frame opcode=0 fin=0 len=65536",
          "frame opcode=0 fin=1 len=3392"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        server = std::make_unique<WsTestServer>(temp.file("server.log"));
        Recorder r;
        WebSocket* ws = open("/echo", r);
        ASSERT_TRUE(opened(r));
        std::vector<unsigned char> payload(c.size);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<unsigned char>(i * 7);
        ws->send(payload.data(), c.size);
        // The echo comes back as one frame, read by the library in chunks.
        ASSERT_TRUE(pumpEventsUntil([&] { return r.lengths.size() == 1; }));
        EXPECT_EQ(r.lengths[0], static_cast<ssize_t>(c.size));
        EXPECT_EQ(server->log("frame"), c.frames);
        sockets.clear();
    }
}

TEST_F(WebSocketTest, FragmentedReplyArrivesOnceWhole) {
    Recorder r;
    WebSocket* ws = open("/fragments", r);
    ASSERT_TRUE(opened(r));
    ws->send("abcdefghij");
    ASSERT_TRUE(pumpEventsUntil([&] { return r.events.size() >= 2; }));
    pumpEventsFor(0.1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"open", "text abcdefghij"}));
}

TEST_F(WebSocketTest, ProtocolsReachTheHandshakeJoined) {
    Recorder r;
    const std::vector<std::string> protocols{"a", "b"};
    WebSocket* ws = open("/echo", r, &protocols);
    ASSERT_TRUE(opened(r));
    EXPECT_EQ(server->log("handshake"), (std::vector<std::string>{"handshake /echo protocols=a,b"}));
    EXPECT_EQ(ws->getProtocol(), "a");
}

TEST_F(WebSocketTest, FailedConnectionsGiveErrorThenClose) {
    // A port nobody listens on, a refused upgrade, an address the parser
    // rejects (a port past 65535 must not wrap to 4464), and a host name
    // left empty.
    int freePort;
    {
        WsTestServer gone(temp.file("gone.log"));
        freePort = gone.port();
    }
    const std::vector<std::string> urls = {"ws://127.0.0.1:" + std::to_string(freePort) + "/", server->url("/refuse"),
                                           "ws://127.0.0.1:70000/", "ws:///nohost"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Recorder r;
        WebSocket ws;
        ASSERT_TRUE(ws.init(r, url));
        ASSERT_TRUE(pumpEventsUntil([&] { return r.closed(); }));
        pumpEventsFor(0.02);
        EXPECT_EQ(r.events, (std::vector<std::string>{"error 1", "close 3"}));
    }
}

TEST_F(WebSocketTest, CloseWhileConnectingNeverOpens) {
    Recorder r;
    WebSocket* ws = open("/slow", r);
    // The worker has begun: the server holds the handshake for 300 ms.
    ASSERT_TRUE(pumpEventsUntil([&] { return !server->log("handshake").empty(); }));
    ws->close();
    EXPECT_EQ(r.events, (std::vector<std::string>{"close 2"}));
    pumpEventsFor(0.4);
    EXPECT_EQ(r.events, (std::vector<std::string>{"close 2"}));
    ws->close();
    ws->closeAsync();
    pumpEventsFor(0.05);
    EXPECT_EQ(r.events.size(), 1u);
}

TEST_F(WebSocketTest, CloseBeforeTheWorkerBeginsNeverConnects) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync);
        Recorder r;
        nettesting::holdWorker(true);
        WebSocket* ws = open("/echo", r);
        if (sync) {
            // close() waits for the worker, which must be let go first.
            std::thread release([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                nettesting::holdWorker(false);
            });
            ws->close();
            release.join();
        } else {
            ws->closeAsync();
            nettesting::holdWorker(false);
        }
        ASSERT_TRUE(pumpEventsUntil([&] { return r.closed(); }));
        pumpEventsFor(0.2);
        EXPECT_EQ(r.events.size(), 1u);
        EXPECT_FALSE(r.has("open"));
        sockets.clear();
    }
    EXPECT_TRUE(server->log("handshake").empty());
}

TEST_F(WebSocketTest, CloseAfterTheWorkerClosedCallsOnCloseAtOnce) {
    Recorder r;
    WebSocket* ws = open("/close-now", r);
    // Not pumped: the worker's onClose waits in the queue.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ws->getReadyState() != WebSocket::State::CLOSED && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    ws->close();
    EXPECT_EQ(r.events, (std::vector<std::string>{"close 3"}));
    pumpEventsFor(0.05);
    // The posted events follow, unless the socket is gone by then; the
    // posted close is the one already delivered.
    EXPECT_EQ(r.events, (std::vector<std::string>{"close 3", "open"}));
}

TEST_F(WebSocketTest, CloseAsyncClosesTheConnectionWithAHandshake) {
    Recorder r;
    WebSocket* ws = open("/echo", r);
    ASSERT_TRUE(opened(r));
    ws->closeAsync();
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSING);
    ws->send("dropped");
    ASSERT_TRUE(pumpEventsUntil([&] { return r.closed(); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"open", "close 3"}));
    EXPECT_TRUE(pumpEventsUntil([&] { return !server->log("close").empty(); }, 3));
    EXPECT_TRUE(server->log("frame").empty());
}

TEST_F(WebSocketTest, DirectorResetClosesEverySocketAtOnce) {
    Recorder a, b;
    open("/echo", a);
    open("/slow", b);
    ASSERT_TRUE(opened(a));
    // Without a GL view the Director's dispatcher is off.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(Director::EVENT_RESET);
    dispatcher->setEnabled(false);
    // Each close blocked until its connection was gone and called onClose.
    EXPECT_EQ(a.events, (std::vector<std::string>{"open", "close 2"}));
    EXPECT_EQ(b.events, (std::vector<std::string>{"close 2"}));
    pumpEventsFor(0.4);
    EXPECT_EQ(b.events, (std::vector<std::string>{"close 2"}));
}

TEST_F(WebSocketTest, DestructionRightAfterCloseAsyncPostsNothing) {
    Recorder r;
    WebSocket* ws = open("/echo", r);
    ASSERT_TRUE(opened(r));
    ws->send("x");
    ws->closeAsync();
    sockets.clear();
    pumpEventsFor(0.2);
    EXPECT_EQ(r.events, (std::vector<std::string>{"open"}));
}

TEST_F(WebSocketTest, SocketsShareOneWorkerThatTheLastOneJoins) {
    const uint64_t before = nettesting::workersStarted();
    Recorder a, b;
    open("/echo", a);
    open("/echo", b);
    ASSERT_TRUE(opened(a));
    ASSERT_TRUE(opened(b));
    EXPECT_EQ(nettesting::workersStarted(), before + 1);
    sockets.erase(sockets.begin());
    EXPECT_TRUE(nettesting::workerRunning());
    sockets[0]->send("still");
    ASSERT_TRUE(pumpEventsUntil([&] { return b.has("text still"); }));
    sockets.clear();
    EXPECT_FALSE(nettesting::workerRunning());

    Recorder c;
    open("/echo", c);
    ASSERT_TRUE(opened(c));
    EXPECT_EQ(nettesting::workersStarted(), before + 2);
}

// Sockets made and dropped in every phase while the worker is busy with
// others: each destruction returns, the last one joins.
TEST_F(WebSocketTest, DestructionInEveryPhaseReturns) {
    Recorder keep;
    WebSocket* keeper = open("/echo", keep);
    ASSERT_TRUE(opened(keep));
    for (int i = 0; i < 12; ++i) {
        Recorder r;
        auto ws = std::make_unique<WebSocket>();
        ASSERT_TRUE(ws->init(r, server->url(i % 2 ? "/textnul" : "/big/300000")));
        if (i % 3 == 1) pumpEventsUntil([&] { return r.has("open"); });
        keeper->send("ping");
        ws.reset();
    }
    sockets.clear();
    EXPECT_FALSE(nettesting::workerRunning());
}

// ---------------------------------------------------------------- faults

TEST_F(WebSocketTest, OversizedMessageClosesWithErrorAndALogLine) {
    nettesting::setMaxMessageSize(100000);
    {
        Recorder r;
        open("/big/100000", r);
        ASSERT_TRUE(pumpEventsUntil([&] { return r.lengths.size() == 1; }));
        EXPECT_EQ(r.lengths[0], 100000);
    }
    sockets.clear();
    test::LogCapture logs;
    Recorder r;
    WebSocket* ws = open("/big/100001", r);
    ASSERT_TRUE(pumpEventsUntil([&] { return r.closed(); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"open", "error 1", "close 3"}));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_TRUE(logs.contains("larger than 100000 bytes"));
}

TEST_F(WebSocketTest, WorkerWithoutContextAnswersEverySocket) {
    nettesting::setContextCreationFails(true);
    test::LogCapture logs;
    const uint64_t rounds = nettesting::workerRounds();
    Recorder a, b;
    open("/echo", a);
    open("/echo", b);
    ASSERT_TRUE(pumpEventsUntil([&] { return a.closed() && b.closed(); }));
    EXPECT_EQ(a.events, (std::vector<std::string>{"error 1", "close 3"}));
    EXPECT_EQ(b.events, a.events);
    // Sleeping rounds, not a spin: about one per 3 ms.
    const auto start = std::chrono::steady_clock::now();
    const uint64_t from = nettesting::workerRounds();
    pumpEventsFor(0.1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(static_cast<double>(nettesting::workerRounds() - from), ms / 3 + 2);
    EXPECT_GT(nettesting::workerRounds(), rounds);
    // A synchronous close of a socket queued meanwhile returns.
    Recorder c;
    WebSocket* ws = open("/echo", c);
    ws->close();
    EXPECT_TRUE(c.closed());
    EXPECT_TRUE(logs.contains("did not start"));
}

TEST_F(WebSocketTest, CloseOfASocketThatNeverConnectedReturns) {
    {
        WebSocket ws;
        ws.close();
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    }
    Recorder r;
    WebSocket ws;
    EXPECT_FALSE(ws.init(r, ""));
    ws.close();
    EXPECT_EQ(r.events, (std::vector<std::string>{"close 3"}));
    Recorder f;
    WebSocket failed;
    EXPECT_FALSE(failed.init(f, ""));
    failed.failWithoutConnection();
    failed.closeAsync();
    pumpEventsFor(0.02);
    EXPECT_EQ(f.events, (std::vector<std::string>{"error 1", "close 3"}));
}

// A socket destroyed with its connection open leaves the connection to the
// library; its events must not reach a socket built later in the same place.
TEST_F(WebSocketTest, EventsOfADestroyedSocketDoNotReachItsSuccessor) {
    Recorder keep;
    open("/echo", keep);
    ASSERT_TRUE(opened(keep));
    alignas(WebSocket) unsigned char storage[sizeof(WebSocket)];
    Recorder first;
    auto* a = new (storage) WebSocket();
    ASSERT_TRUE(a->init(first, server->url("/late")));
    ASSERT_TRUE(pumpEventsUntil([&] { return first.has("open"); }));
    a->~WebSocket();
    Recorder second;
    auto* b = new (storage) WebSocket();
    ASSERT_TRUE(b->init(second, server->url("/slow")));
    ASSERT_TRUE(pumpEventsUntil([&] { return second.has("open"); }));
    pumpEventsFor(0.4);
    // Nothing of the old connection got in: not as a message, not into the
    // message being assembled.
    b->send("x");
    ASSERT_TRUE(pumpEventsUntil([&] { return second.events.size() >= 2; }));
    EXPECT_EQ(second.events, (std::vector<std::string>{"open", "text x"}));
    EXPECT_EQ(first.events, (std::vector<std::string>{"open"}));
    b->~WebSocket();
}

// ------------------------------------------------------------------- TLS

class WebSocketTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new test::TempDir();
        // A CA and a certificate for "localhost" that it signs, and a second
        // pair ("other_"), for pinning.
        const std::string d = dir->path();
        std::string script =
            "cd '" + d + "' && printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf";
        for (const std::string p : {"", "other_"}) {
            const std::string ca = p + "ca", leaf = p + "server";
            script += " && openssl req -x509 -newkey rsa:2048 -nodes -keyout " + ca + ".key -out " + ca +
                      ".pem -days 2 -subj '/CN=cairn test " + ca +
                      "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
                      ">/dev/null 2>&1";
            script += " && openssl req -newkey rsa:2048 -nodes -keyout " + leaf + ".key -out " + leaf +
                      ".csr -subj '/CN=localhost' >/dev/null 2>&1";
            script += " && openssl x509 -req -in " + leaf + ".csr -CA " + ca + ".pem -CAkey " + ca +
                      ".key -CAcreateserial -out " + leaf + ".pem -days 2 -extfile ext.cnf >/dev/null 2>&1";
        }
        made = std::system(script.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(made) << "openssl could not make the certificates";
        server =
            std::make_unique<WsTestServer>(logDir.file("server.log"), dir->file("server.pem"), dir->file("server.key"));
        ASSERT_GT(server->port(), 0);
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        pumpEventsFor(0.01);
    }
    // The callbacks of one secure connection up to its first echo or close.
    std::vector<std::string> connect(const std::string& host, const std::string& caFile, WsTestServer* peer = nullptr,
                                     const std::string& path = "/echo") {
        Recorder r;
        WebSocket ws;
        EXPECT_TRUE(ws.init(r, (peer ? peer : server.get())->url(path, host, true), nullptr, caFile));
        if (!pumpEventsUntil([&] { return r.has("open") || r.closed(); })) return {"timeout"};
        if (r.has("open")) {
            ws.send("secure");
            pumpEventsUntil([&] { return r.events.size() >= 2; });
        } else {
            pumpEventsFor(0.02);
        }
        return r.events;
    }

    static test::TempDir* dir;
    static bool made;
    test::TempDir logDir;
    std::unique_ptr<WsTestServer> server;
};
test::TempDir* WebSocketTlsTest::dir = nullptr;
bool WebSocketTlsTest::made = false;

TEST_F(WebSocketTlsTest, VerifiesChainAndHostName) {
    const std::vector<std::string> opened{"open", "text secure"};
    const std::vector<std::string> failed{"error 1", "close 3"};
    EXPECT_EQ(connect("localhost", dir->file("ca.pem")), opened);
    // Not in the system's trust store.
    EXPECT_EQ(connect("localhost", ""), failed);
    // A CA file that does not exist counts as none.
    EXPECT_EQ(connect("localhost", dir->file("missing.pem")), failed);
    // The certificate names "localhost", not the address.
    EXPECT_EQ(connect("127.0.0.1", dir->file("ca.pem")), failed);
}

// A socket's CA file replaces the trust store: the peer whose CA the store
// holds is refused by a socket pinned to the other CA, and the other peer
// opens it.
TEST_F(WebSocketTlsTest, ACaFileIsTheWholeTrust) {
    WsTestServer other(logDir.file("other.log"), dir->file("other_server.pem"), dir->file("other_server.key"));
    ASSERT_GT(other.port(), 0);
    setenv("SSL_CERT_FILE", dir->file("ca.pem").c_str(), 1);
    const std::vector<std::string> opened{"open", "text secure"};
    const std::vector<std::string> failed{"error 1", "close 3"};
    EXPECT_EQ(connect("localhost", ""), opened) << "the store vouches for the first peer";
    EXPECT_EQ(connect("localhost", dir->file("other_ca.pem")), failed) << "pinned to the other CA";
    EXPECT_EQ(connect("localhost", dir->file("other_ca.pem"), &other), opened);
    EXPECT_EQ(connect("localhost", dir->file("ca.pem"), &other), failed);
}

// A secure handshake redirected goes on only over TLS, verified as the
// first connection was: never in the clear.
TEST_F(WebSocketTlsTest, ARedirectNeverLeavesTls) {
    WsTestServer plain(logDir.file("plain.log"));
    ASSERT_GT(plain.port(), 0);
    const std::vector<std::string> opened{"open", "text secure"};
    const std::vector<std::string> failed{"error 1", "close 3"};
    const std::string secure = "localhost:" + std::to_string(server->port());
    EXPECT_EQ(connect("localhost", dir->file("ca.pem"), nullptr, "/hostile/to?wss://" + secure + "/echo"), opened);
    EXPECT_EQ(connect("localhost", dir->file("ca.pem"), nullptr, "/hostile/to?/echo"), opened);
    for (const char* scheme : {"ws", "http"}) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(connect("localhost", dir->file("ca.pem"), nullptr,
                          std::string("/hostile/to?") + scheme + "://localhost:" + std::to_string(plain.port()) +
                              "/echo"),
                  failed);
    }
    EXPECT_TRUE(plain.log("handshake").empty());
}

TEST_F(WebSocketTlsTest, WithoutACaFileTheDefaultStoreDecides) {
    setenv("SSL_CERT_FILE", dir->file("ca.pem").c_str(), 1);
    EXPECT_EQ(connect("localhost", ""), (std::vector<std::string>{"open", "text secure"}));
}


// Frames no server may send close the socket once, with onClose last (and
// onError first where the client itself gave up), bounded in time and
// memory; a flood of pings leaves the socket open and answering.
TEST_F(WebSocketTest, HostileFramesCloseTheSocketOnce) {
    nettesting::setMaxMessageSize(1 << 20);
    struct Case {
        const char* path;
        std::vector<std::string> events;
    };
    const std::vector<std::string> closes = {"open", "close 3"};
    const std::vector<Case> cases = {
        {"huge-length", {"open", "error 1", "close 3"}},
        {"length-msb", closes},
        {"fragmented-ping", closes},
        {"long-ping", closes},
        {"bad-close-code", closes},
        {"close-1005", closes},
        {"close-one-byte", closes},
        {"reserved-opcode", closes},
        {"rsv-bits", closes},
        {"lone-continuation", closes},
    };
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (const Case& c : cases) {
        recorders.push_back(std::make_unique<Recorder>());
        open(std::string("/hostile/") + c.path, *recorders.back());
    }
    const bool closed = pumpEventsUntil([&] {
        for (auto& r : recorders)
            if (!r->closed()) return false;
        return true;
    });
    pumpEventsFor(0.05);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(recorders[i]->events, cases[i].events);
    }
    ASSERT_TRUE(closed);

    Recorder flood;
    WebSocket* ws = open("/hostile/ping-flood", flood);
    ASSERT_TRUE(pumpEventsUntil([&] { return flood.has("text after") || flood.closed(); }));
    ws->send("still here");
    ASSERT_TRUE(pumpEventsUntil([&] { return flood.has("text still here") || flood.closed(); }));
    EXPECT_EQ(flood.events, (std::vector<std::string>{"open", "text after", "text still here"}));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::OPEN);
}

// Every message waits in the main thread's queue until a frame takes it:
// while the frames stall, the worker stops reading instead of queueing all
// a fast server sends; afterwards the messages come again.
TEST_F(WebSocketTest, AFloodWaitsForAStalledMainThread) {
    Recorder r;
    WebSocket* ws = open("/hostile/message-flood", r);
    ASSERT_TRUE(opened(r));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    r.lengths.clear();
    Director::getInstance()->getScheduler()->update(1.0f / 60);
    ssize_t queued = 0;
    for (ssize_t n : r.lengths) queued += n;
    EXPECT_GT(queued, 0);
    // A few MiB wait; the worker reads on at over 10 MiB a second.
    EXPECT_LT(queued, ssize_t(8) << 20) << "the worker read on while nothing was delivered";
    r.lengths.clear();
    ASSERT_TRUE(pumpEventsUntil([&] { return r.lengths.size() > 1000; }));
    EXPECT_FALSE(r.closed());
    ws->close();
}

// A server that never answers the handshake, or never answers the close
// frame: both ways of closing end at once, with onClose alone.
TEST_F(WebSocketTest, ClosingNeverWaitsForAServerThatDoesNotAnswer) {
    for (const char* path : {"/hostile/silent", "/hostile/deaf"}) {
        for (bool sync : {true, false}) {
            SCOPED_TRACE(std::string(path) + (sync ? " close" : " closeAsync"));
            Recorder r;
            WebSocket* ws = open(path, r);
            ASSERT_TRUE(pumpEventsUntil([&] { return !server->log(std::string("handshake ") + path).empty(); }));
            const bool deaf = std::string(path) == "/hostile/deaf";
            if (deaf) {
                ASSERT_TRUE(opened(r));
            }
            const auto start = std::chrono::steady_clock::now();
            if (sync) {
                ws->close();
            } else {
                ws->closeAsync();
                ASSERT_TRUE(pumpEventsUntil([&] { return r.closed(); }));
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            pumpEventsFor(0.2);
            std::vector<std::string> want;
            if (deaf) want.push_back("open");
            want.push_back(sync ? "close 2" : "close 3");
            EXPECT_EQ(r.events, want);
            sockets.clear();
        }
    }
}

// The handshake answered with a redirect: to a path or another WebSocket
// or web address it goes on; to itself it gives up after a few rounds; to
// a file or another protocol it fails at once.
TEST_F(WebSocketTest, RedirectsOfTheHandshakeLeadToWebSocketsOnly) {
    struct Case {
        std::string path;
        std::vector<std::string> events;
    };
    const std::string here = "127.0.0.1:" + std::to_string(server->port());
    const std::vector<std::string> failed = {"error 1", "close 3"};
    const std::vector<Case> cases = {
        {"/hostile/to?/echo", {"open", "text on"}},
        {"/hostile/to?ws://" + here + "/echo", {"open", "text on"}},
        {"/hostile/to?http://" + here + "/echo", {"open", "text on"}},
        {"/hostile/loop", failed},
        {"/hostile/to?file:///etc/hostname", failed},
        {"/hostile/to?ftp://" + here + "/echo", failed},
        {"/hostile/to?//" + here + "/echo", failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder r;
        WebSocket* ws = open(c.path, r);
        const auto start = std::chrono::steady_clock::now();
        if (opened(r)) {
            ws->send("on");
            pumpEventsUntil([&] { return r.events.size() >= 2; });
        } else {
            pumpEventsFor(0.02);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(r.events, c.events);
        sockets.clear();
    }
}

}  // namespace
