// The HTTP and WebSocket clients fed by a peer on 127.0.0.1 that answers
// with the fuzzed bytes: the response head reaches the HTTP client through
// libcurl and the head parser, then the reader of cc.XMLHttpRequest, and the WebSocket client reads its upgrade
// answer and the frames after it through libwebsockets and its worker, as
// from any server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sha1.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FuzzTarget.h"
#include "LoopbackPeer.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "network/WebSocket.h"
#include "scripting/lua-bindings/manual/XmlHttpResponseHead.h"

using namespace cairn;

namespace networkpeertargets {

using fuzz::LoopbackPeer;
using fuzz::ready;

LoopbackPeer& peer() {
    static LoopbackPeer* p = [] {
        // The client follows redirects: one to any host but this one goes
        // to a proxy that is not there, so no input reaches the network.
        setenv("http_proxy", "http://127.0.0.1:9", 1);
        setenv("https_proxy", "http://127.0.0.1:9", 1);
        setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
        setenv("no_proxy", "127.0.0.1", 1);
        return new LoopbackPeer();
    }();
    return *p;
}

// The upgrade answer's proof that the server read the client's key.
std::string acceptFor(const std::string& request) {
    static const char kField[] = "Sec-WebSocket-Key:";
    std::string key;
    for (size_t at = 0; at < request.size();) {
        size_t end = request.find("\r\n", at);
        if (end == std::string::npos) end = request.size();
        const std::string line = request.substr(at, end - at);
        if (line.size() > sizeof(kField) - 1 && strncasecmp(line.c_str(), kField, sizeof(kField) - 1) == 0) {
            key = line.substr(sizeof(kField) - 1);
            key.erase(0, key.find_first_not_of(' '));
        }
        at = end + 2;
    }
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    uint8_t digest[SHA1_DIGEST_LENGTH];
    SHA1Final(digest, &context);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < sizeof(digest); i += 3) {
        uint32_t v = uint32_t(digest[i]) << 16;
        if (i + 1 < sizeof(digest)) v |= uint32_t(digest[i + 1]) << 8;
        if (i + 2 < sizeof(digest)) v |= digest[i + 2];
        encoded += kAlphabet[(v >> 18) & 63];
        encoded += kAlphabet[(v >> 12) & 63];
        encoded += i + 1 < sizeof(digest) ? kAlphabet[(v >> 6) & 63] : '=';
        encoded += i + 2 < sizeof(digest) ? kAlphabet[v & 63] : '=';
    }
    return encoded;
}

class CountingDelegate : public network::WebSocket::Delegate {
public:
    void onOpen(network::WebSocket*) override { ++opened; }
    void onMessage(network::WebSocket*, const network::WebSocket::Data& data) override {
        // A text message carries one zero byte after its length.
        if (data.length < 0 || (!data.isBinary && data.bytes && data.bytes[data.length] != '\0')) __builtin_trap();
        received += static_cast<size_t>(data.length);
    }
    void onClose(network::WebSocket*) override { ++closed; }
    void onError(network::WebSocket*, const network::WebSocket::ErrorCode&) override { ++errors; }

    int opened = 0, closed = 0, errors = 0;
    size_t received = 0;
};

}  // namespace networkpeertargets

// The whole answer of an HTTP server, head and body, as the bytes of the
// input: through the HTTP client's request thread and its delivery on the
// engine thread, then the head text read as cc.XMLHttpRequest reads it.
CAIRN_FUZZ_TARGET(http_response_peer) {
    fuzz::setUpEngine();
    using namespace networkpeertargets;
    static const bool once = [] {
        network::HttpClient::getInstance()->setTimeoutForConnect(3);
        return true;
    }();
    (void)once;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    peer().serve([&answer](const std::string&) { return answer; });
    int deliveries = 0;
    auto* request = new network::HttpRequest();
    request->setUrl("http://127.0.0.1:" + std::to_string(peer().port()) + "/fuzz");
    request->setRequestType(network::HttpRequest::Type::GET);
    request->setResponseCallback([&deliveries](network::HttpClient*, network::HttpResponse* response) {
        ++deliveries;
        if (!response->isSucceed()) {
            if (response->getResponseCode() != -1) __builtin_trap();
            return;
        }
        const std::vector<char>& head = *response->getResponseHeader();
        std::unordered_map<std::string, std::string> fields;
        std::string statusText;
        xhr::parseResponseHead(std::string(head.begin(), head.end()), &fields, &statusText);
        for (const auto& field : fields)
            if (field.first.find_first_of(":\n") != std::string::npos || field.second.find('\n') != std::string::npos)
                __builtin_trap();
    });
    network::HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // The client's idle limit ends every transfer well inside this.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deliveries == 0 && std::chrono::steady_clock::now() < end) {
        Director::getInstance()->getScheduler()->update(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peer().join();
    // Exactly one delivery per request.
    if (deliveries != 1) __builtin_trap();
}

// A WebSocket server's upgrade answer and what follows it. The first byte
// is the length of the input's own header lines, which join the upgrade
// answer after its proof of the key; the rest is sent once the head ends,
// frames from the server.
CAIRN_FUZZ_TARGET(websocket_peer) {
    fuzz::setUpEngine();
    using namespace networkpeertargets;
    if (size < 1) return;
    const size_t headLength = std::min<size_t>(data[0], size - 1);
    const std::string lines(reinterpret_cast<const char*>(data) + 1, headLength);
    const std::string after(reinterpret_cast<const char*>(data) + 1 + headLength, size - 1 - headLength);
    peer().serve([&](const std::string& request) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               acceptFor(request) + "\r\n" + lines + "\r\n" + after;
    });
    // A socket that never connects keeps the worker, and its library
    // context, from one input to the next: starting them is most of the
    // time an input takes otherwise.
    static network::WebSocket* keepsTheWorker = new network::WebSocket();
    (void)keepsTheWorker;
    CountingDelegate delegate;
    {
        network::WebSocket socket;
        if (socket.init(delegate, "ws://127.0.0.1:" + std::to_string(peer().port()) + "/fuzz")) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            while (delegate.closed == 0 && std::chrono::steady_clock::now() < end) {
                Director::getInstance()->getScheduler()->update(1.0f / 60);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (delegate.closed == 0) socket.close();
        }
        peer().join();
    }
    // Events posted before the socket went are delivered to nobody.
    Director::getInstance()->getScheduler()->update(1.0f / 60);
    if (delegate.closed > 1 || delegate.opened > 1) __builtin_trap();
}
