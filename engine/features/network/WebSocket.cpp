// The WebSocket client and its worker. One worker thread serves every
// socket of the process: it owns the libwebsockets context, opens the
// connections the sockets ask for, writes their messages in chunks, joins
// incoming fragments and posts every delegate event to the main thread.
//
// The worker answers library events only for sockets on the live list, and
// holds the live-socket mutex while it runs a socket's handler, so a socket
// being destroyed waits for the handler to finish; a socket's destructor
// never holds that mutex while it joins the worker.
#include "network/WebSocket.h"

#include <libwebsockets.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <thread>

#include "base/Log.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/Scheduler.h"
#include "network/Uri.h"
#include "network/WebSocketTesting.h"
#include "files/FileUtils.h"

namespace cairn {
namespace network {

// A socket's sub-protocol entries (names it owns, then a zero terminator).
// The worker keeps a share for as long as the vhost made from it lives,
// which is until the library context ends.
struct WsProtocolTable {
    std::vector<std::string> names;
    std::vector<lws_protocols> entries;
};

namespace websocket_cpp {

static_assert(LWS_PRE == 16, "outgoing frames keep 16 bytes of head-room for the library's frame header");

constexpr int kWorkerLogLevels = 911;
constexpr size_t kRxBufferSize = 65536;
constexpr size_t kReceiveReserve = 4096;
// Message bytes waiting in the main thread's queue past which the worker
// stops reading a connection: a server sends far faster than a busy (or
// stalled, or backgrounded) main loop takes them, and each waits in memory.
constexpr int64_t kInFlightLimit = int64_t(4) << 20;
constexpr auto kRoundSleep = std::chrono::milliseconds(3);
constexpr auto kCloseSignalInterval = std::chrono::milliseconds(1);
constexpr auto kCloseSettle = std::chrono::milliseconds(5);

std::recursive_mutex& liveMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Guarded by liveMutex.
std::vector<WebSocket*>& liveSockets() {
    static std::vector<WebSocket*> sockets;
    return sockets;
}

// Main thread only.
WsThreadHelper* s_helper = nullptr;

std::atomic<uint64_t> s_nextSerial{0};
std::atomic<unsigned int> s_nextProtocolId{0};
std::atomic<size_t> s_maxMessageSize{WebSocket::kDefaultMaxMessageSize};
std::atomic<bool> s_contextFails{false};
std::atomic<bool> s_held{false};
std::atomic<uint64_t> s_workersStarted{0};
std::atomic<uint64_t> s_rounds{0};
std::atomic<bool> s_workerRunning{false};

// The offers are the library's own permessage-deflate; a server that takes
// none of them gets uncompressed frames.
const lws_extension s_clientExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate; client_max_window_bits"},
    {"deflate-frame", lws_extension_callback_pm_deflate, "deflate_frame"},
    {nullptr, nullptr, nullptr},
};

void discardLibraryLog(int, const char*) {}

// The chunk of an outgoing message being written: head-room, then the
// chunk's bytes.
struct OutgoingFrame {
    unsigned char* buffer = nullptr;
    unsigned char* payload = nullptr;
    ssize_t payloadLength = 0;
    ssize_t frameLength = 0;
};

void freeFrame(void* extra) {
    auto* frame = static_cast<OutgoingFrame*>(extra);
    if (!frame) return;
    std::free(frame->buffer);
    delete frame;
}

void freePayload(WebSocket::Data* data) {
    if (!data) return;
    freeFrame(data->extra);
    delete[] data->bytes;
    delete data;
}

// The address and the protocol names go into the handshake's request line
// and headers as they are: a control character or a blank there would end
// a line early and let the rest pass for headers of its own.
bool safeForHandshake(const std::string& text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// Where a server's redirect of the handshake may lead: a path of the same
// server, or a WebSocket or web address. Anything else (a local file,
// another protocol, a host without a scheme) the library would try to
// reach as best it could, until its time-out. (A secure connection stays
// secure: the library keeps TLS across a redirect.)
bool redirectAllowed(const char* location) {
    if (!location) return false;
    const std::string text(location);
    if (!text.empty() && text[0] == '/') return text.size() < 2 || text[1] != '/';
    const size_t colon = text.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = text.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "ws" || scheme == "wss" || scheme == "http" || scheme == "https";
}

bool isLive(WebSocket* socket) {
    auto& sockets = liveSockets();
    return std::find(sockets.begin(), sockets.end(), socket) != sockets.end();
}

}  // namespace websocket_cpp

namespace ws = websocket_cpp;

class WsThreadHelper {
public:
    enum Kind { SEND_TEXT = 0, SEND_BINARY = 1, OPEN_CONNECTION = 2 };
    struct WorkerMessage {
        int kind;
        WebSocket::Data* payload;
        WebSocket* socket;
        uint64_t serial;
    };

    WsThreadHelper() = default;
    ~WsThreadHelper() {
        quitRequested = true;
        wake();
        if (thread.joinable()) thread.join();
        for (WorkerMessage* m : messageList) freeMessage(m);
    }

    void postToWorker(WorkerMessage* message) {
        {
            std::lock_guard<std::mutex> lock(listMutex);
            messageList.push_back(message);
        }
        wake();
    }

    void startThread() {
        ++ws::s_workersStarted;
        ws::s_workerRunning = true;
        thread = std::thread([this] { workerMain(); });
    }

    // The library waits for network events however long they take; a new
    // request or a quit cuts the wait short.
    void wake() {
        std::lock_guard<std::mutex> lock(contextMutex);
        if (context) lws_cancel_service(context);
    }

    // Messages of a socket being destroyed must never be taken for those of
    // a later socket at the same address.
    void removeMessagesOf(WebSocket* socket) {
        std::lock_guard<std::mutex> lock(listMutex);
        for (auto it = messageList.begin(); it != messageList.end();) {
            if ((*it)->socket == socket) {
                freeMessage(*it);
                it = messageList.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void freeMessage(WorkerMessage* message) {
        ws::freePayload(message->payload);
        delete message;
    }

    static int protocolCallback(struct lws* wsi, enum lws_callback_reasons reason, void* /*user*/, void* in,
                                size_t len) {
        if (!wsi) return 0;
        auto* socket = static_cast<WebSocket*>(lws_wsi_user(wsi));
        if (!socket) return 0;
        auto* helper = static_cast<WsThreadHelper*>(lws_context_user(lws_get_context(wsi)));
        if (!helper) return 0;
        std::lock_guard<std::recursive_mutex> lock(ws::liveMutex());
        if (!ws::isLive(socket)) return 0;
        // Events may come while the library is still starting the
        // connection, before it has handed back the handle.
        if (!socket->_connection && helper->opening == socket) socket->_connection = wsi;
        if (socket->_connection != wsi) return 0;
        return socket->onSocketCallback(*helper, wsi, static_cast<int>(reason), in, static_cast<ssize_t>(len));
    }

    void workerMain() {
        lws_set_log_level(ws::kWorkerLogLevels, ws::discardLibraryLog);
        std::memset(defaultProtocols, 0, sizeof defaultProtocols);
        defaultProtocols[0].name = "";
        defaultProtocols[0].callback = protocolCallback;
        defaultProtocols[0].rx_buffer_size = ws::kRxBufferSize;
        defaultProtocols[0].id = UINT_MAX;

        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = defaultProtocols;
        info.gid = -1;
        info.uid = -1;
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
        info.user = this;
        // The library reads at most this much per connection and service
        // call; its default of 4096 would take a round per 4 KB received.
        info.pt_serv_buf_size = ws::kRxBufferSize;
        lws_context* created = ws::s_contextFails ? nullptr : lws_create_context(&info);
        if (!created) log("WebSocket: the network library did not start; every connection fails");
        {
            std::lock_guard<std::mutex> lock(contextMutex);
            context = created;
        }

        while (!quitRequested) {
            ++ws::s_rounds;
            std::vector<WorkerMessage*> opens;
            {
                std::lock_guard<std::mutex> lock(listMutex);
                for (auto it = messageList.begin(); it != messageList.end();) {
                    if ((*it)->kind == OPEN_CONNECTION && !ws::s_held) {
                        opens.push_back(*it);
                        it = messageList.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (!opens.empty()) {
                std::lock_guard<std::recursive_mutex> lock(ws::liveMutex());
                for (WorkerMessage* m : opens) {
                    if (ws::isLive(m->socket) && m->socket->_serial == m->serial) {
                        if (created)
                            openConnection(m->socket);
                        else
                            m->socket->onConnectionError();
                    }
                    freeMessage(m);
                }
            }
            if (created) {
                // No connection is being serviced here, so one can be
                // closed synchronously.
                std::lock_guard<std::recursive_mutex> lock(ws::liveMutex());
                const std::vector<WebSocket*> sockets = ws::liveSockets();
                for (WebSocket* socket : sockets) {
                    if (!ws::isLive(socket)) continue;
                    socket->dropIfClosedWhileConnecting();
                    if (ws::isLive(socket)) socket->resumeReadingIfDrained();
                }
            }
            if (created) lws_service(created, 2);
            std::this_thread::sleep_for(ws::kRoundSleep);
        }

        {
            std::lock_guard<std::mutex> lock(contextMutex);
            context = nullptr;
        }
        if (created) lws_context_destroy(created);
        tablesInUse.clear();
        ws::s_workerRunning = false;
    }

    // Under the live-socket mutex, for a live socket.
    void openConnection(WebSocket* socket) {
        {
            std::unique_lock<std::mutex> lock(socket->_readyStateMutex);
            // A close asked for before the connection began: it never opens.
            if (socket->_readyState == WebSocket::State::CLOSING || socket->_readyState == WebSocket::State::CLOSED) {
                lock.unlock();
                socket->onConnectionClosed();
                return;
            }
            socket->_readyState = WebSocket::State::CONNECTING;
        }
        const Uri uri = Uri::parse(socket->_url);
        const bool tls = uri.isSecure;
        const lws_protocols* table = defaultProtocols;
        if (socket->_protocolTable) {
            table = socket->_protocolTable->entries.data();
            tablesInUse.push_back(socket->_protocolTable);
        }
        const bool usable =
            !uri.hostName.empty() && ws::safeForHandshake(socket->_url) && ws::safeForHandshake(socket->_protocolList);
        if (!usable && !uri.hostName.empty())
            log("WebSocket: refused an address or protocol with blanks or control characters");
        lws_vhost* vhost = usable ? createVhost(socket, table, tls) : nullptr;
        if (!vhost) {
            socket->onConnectionError();
            return;
        }
        const std::string path = uri.pathQueryFragment.empty() ? "/" : uri.pathQueryFragment;

        lws_client_connect_info info;
        std::memset(&info, 0, sizeof info);
        info.context = context;
        info.address = uri.hostName.c_str();
        info.port = uri.port != 0 ? uri.port : (tls ? 443 : 80);
        // Secure peers are always verified: chain and host name.
        info.ssl_connection = tls ? LCCSCF_USE_SSL : 0;
        info.path = path.c_str();
        info.host = uri.hostName.c_str();
        info.origin = uri.authority.c_str();
        info.protocol = socket->_protocolList.empty() ? nullptr : socket->_protocolList.c_str();
        info.ietf_version_or_minus_one = -1;
        info.userdata = socket;
        info.vhost = vhost;

        opening = socket;
        struct lws* wsi = lws_client_connect_via_info(&info);
        opening = nullptr;
        socket->_connection = wsi;
        if (!wsi) socket->onConnectionError();
    }

    lws_vhost* createVhost(WebSocket* socket, const lws_protocols* table, bool tls) {
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = table;
        info.gid = -1;
        info.uid = -1;
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
        info.extensions = ws::s_clientExtensions;
        if (tls && !socket->_caFilePath.empty()) {
            // The CA file is the whole trust: a chain the system's store
            // vouches for does not open a pinned socket.
            info.client_ssl_ca_filepath = socket->_caFilePath.c_str();
            info.options |= LWS_SERVER_OPTION_DISABLE_OS_CA_CERTS;
        }
        return lws_create_vhost(context, &info);
    }

    // Worker only from here on.
    std::list<WorkerMessage*> messageList;
    std::mutex listMutex;
    std::thread thread;
    std::atomic<bool> quitRequested{false};
    std::mutex contextMutex;
    lws_context* context = nullptr;
    lws_protocols defaultProtocols[2];
    std::vector<std::shared_ptr<WsProtocolTable>> tablesInUse;
    WebSocket* opening = nullptr;
};

// ---------------------------------------------------------------- main side

WebSocket::WebSocket()
    : _destroyedFlag(std::make_shared<std::atomic<bool>>(false)),
      _inFlight(std::make_shared<std::atomic<int64_t>>(0)) {
    _receiveBuffer.reserve(ws::kReceiveReserve);
    _serial = ++ws::s_nextSerial;
    {
        std::lock_guard<std::recursive_mutex> lock(ws::liveMutex());
        ws::liveSockets().push_back(this);
    }
    Director* director = Director::getInstance();
    if (director && director->getEventDispatcher()) {
        _resetDispatcher = director->getEventDispatcher();
        _resetDispatcher->retain();
        auto flag = _destroyedFlag;
        _resetListener = _resetDispatcher->addCustomEventListener(Director::EVENT_RESET, [this, flag](EventCustom*) {
            if (!flag->load()) close();
        });
        if (_resetListener) _resetListener->retain();
    }
}

WebSocket::~WebSocket() {
    WsThreadHelper* stopping = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(ws::liveMutex());
        auto& sockets = ws::liveSockets();
        auto it = std::find(sockets.begin(), sockets.end(), this);
        if (it != sockets.end()) sockets.erase(it);
        if (sockets.empty()) std::swap(stopping, ws::s_helper);
    }
    if (stopping) {
        // Joins the worker; the mutex its event lookups take is free.
        delete stopping;
    } else if (ws::s_helper) {
        ws::s_helper->removeMessagesOf(this);
    }
    if (_resetDispatcher) {
        if (_resetListener) {
            _resetDispatcher->removeEventListener(_resetListener);
            _resetListener->release();
        }
        _resetDispatcher->release();
    }
    if (_scheduler) _scheduler->release();
    _destroyedFlag->store(true);
}

bool WebSocket::init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFilePath) {
    if (_connectionRequested) return false;
    _delegate = const_cast<Delegate*>(&delegate);
    _url = url;
    _caFilePath = caFilePath;
    if (!_scheduler) {
        _scheduler = Director::getInstance()->getScheduler();
        if (_scheduler) _scheduler->retain();
    }
    if (url.empty()) return false;

    if (protocols && !protocols->empty()) {
        auto table = std::make_shared<WsProtocolTable>();
        table->names = *protocols;
        for (const std::string& name : table->names) {
            lws_protocols entry;
            std::memset(&entry, 0, sizeof entry);
            entry.name = name.c_str();
            entry.callback = WsThreadHelper::protocolCallback;
            entry.rx_buffer_size = ws::kRxBufferSize;
            entry.id = ++ws::s_nextProtocolId;
            table->entries.push_back(entry);
            if (!_protocolList.empty()) _protocolList += ",";
            _protocolList += name;
        }
        lws_protocols terminator;
        std::memset(&terminator, 0, sizeof terminator);
        table->entries.push_back(terminator);
        _protocolTable = std::move(table);
    }

    // Resolved here, on the main thread, where the file utilities live.
    FileUtils* files = FileUtils::getInstance();
    if (!_caFilePath.empty() && files->isFileExist(_caFilePath))
        _caFilePath = files->fullPathForFilename(_caFilePath);
    else
        _caFilePath.clear();

    bool created = false;
    if (!ws::s_helper) {
        ws::s_helper = new WsThreadHelper();
        created = true;
    }
    _connectionRequested = true;
    ws::s_helper->postToWorker(
        new WsThreadHelper::WorkerMessage{WsThreadHelper::OPEN_CONNECTION, nullptr, this, _serial});
    if (created) ws::s_helper->startThread();
    return true;
}

void WebSocket::send(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState != State::OPEN) return;
    }
    if (!ws::s_helper) return;
    auto* data = new Data();
    data->bytes = new char[message.size() + 1];
    std::memcpy(data->bytes, message.data(), message.size());
    data->bytes[message.size()] = '\0';
    data->length = static_cast<ssize_t>(message.size());
    ws::s_helper->postToWorker(new WsThreadHelper::WorkerMessage{WsThreadHelper::SEND_TEXT, data, this, _serial});
}

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len) {
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState != State::OPEN) return;
    }
    if (!ws::s_helper || (!binaryMsg && len > 0)) return;
    auto* data = new Data();
    if (len == 0) {
        data->bytes = new char[1];
        data->bytes[0] = '\0';
    } else {
        data->bytes = new char[len];
        std::memcpy(data->bytes, binaryMsg, len);
    }
    data->length = static_cast<ssize_t>(len);
    ws::s_helper->postToWorker(new WsThreadHelper::WorkerMessage{WsThreadHelper::SEND_BINARY, data, this, _serial});
}

bool WebSocket::markClosing() {
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    if (_readyState == State::CLOSING || _readyState == State::CLOSED) return false;
    _readyState = State::CLOSING;
    return true;
}

void WebSocket::closeAsync() {
    CloseRequest expected = CloseRequest::NONE;
    if (!_closeRequest.compare_exchange_strong(expected, CloseRequest::ASYNC)) return;
    if (!_connectionRequested) {
        // No worker will ever answer for this socket.
        {
            std::lock_guard<std::mutex> lock(_readyStateMutex);
            if (_readyState == State::CLOSED) return;
            _readyState = State::CLOSED;
        }
        post([](WebSocket* s, Delegate* d) { s->deliverClose(d); });
        return;
    }
    markClosing();
    if (ws::s_helper) ws::s_helper->wake();
}

void WebSocket::closeAsyncFromWorker() {
    CloseRequest expected = CloseRequest::NONE;
    if (!_closeRequest.compare_exchange_strong(expected, CloseRequest::ASYNC)) return;
    markClosing();
}

void WebSocket::close() {
    CloseRequest expected = CloseRequest::NONE;
    if (!_closeRequest.compare_exchange_strong(expected, CloseRequest::SYNC_WAITING)) return;
    {
        std::unique_lock<std::mutex> lock(_readyStateMutex);
        const bool closed = _readyState == State::CLOSED;
        // Without a requested connection nothing would ever wake the wait.
        if (!_connectionRequested) _readyState = State::CLOSED;
        if (closed || !_connectionRequested) {
            lock.unlock();
            deliverClose(_delegate);
            return;
        }
        _readyState = State::CLOSING;
    }
    if (ws::s_helper) ws::s_helper->wake();
    {
        std::unique_lock<std::mutex> lock(_closeMutex);
        _closeCondition.wait(lock, [this] { return _closeSignalled; });
        _closeRequest = CloseRequest::SYNC_DONE;
    }
    // The worker's closing step returns meanwhile.
    std::this_thread::sleep_for(ws::kCloseSettle);
    deliverClose(_delegate);
}

void WebSocket::deliverClose(Delegate* delegate) {
    if (!delegate || _closeDelivered) return;
    _closeDelivered = true;
    delegate->onClose(this);
}

WebSocket::State WebSocket::getReadyState() {
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _readyState;
}

std::string WebSocket::getProtocol() {
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _selectedProtocol;
}

void WebSocket::failWithoutConnection() {
    if (_connectionRequested) return;
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED) return;
        _readyState = State::CLOSED;
    }
    post([](WebSocket* s, Delegate* d) { d->onError(s, ErrorCode::CONNECT_FAILED); });
    post([](WebSocket* s, Delegate* d) { s->deliverClose(d); });
}

void WebSocket::post(void (*deliver)(WebSocket*, Delegate*)) {
    if (!_scheduler) return;
    WebSocket* self = this;
    Delegate* delegate = _delegate;
    auto flag = _destroyedFlag;
    _scheduler->performFunctionInMainThread([self, delegate, flag, deliver] {
        if (flag->load() || !delegate) return;
        deliver(self, delegate);
    });
}

// -------------------------------------------------------------- worker side

int WebSocket::onSocketCallback(WsThreadHelper& helper, struct lws* wsi, int reason, void* in, ssize_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            onConnectionError();
            return 0;
        case LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH: {
            // The library keeps the first offered protocol bound to a client
            // connection whatever the server chose; the answer's header
            // names the choice.
            const int length = lws_hdr_total_length(wsi, WSI_TOKEN_PROTOCOL);
            _serverProtocol.clear();
            if (length > 0) {
                std::vector<char> name(static_cast<size_t>(length) + 1);
                if (lws_hdr_copy(wsi, name.data(), length + 1, WSI_TOKEN_PROTOCOL) > 0) _serverProtocol = name.data();
            }
            return 0;
        }
        case LWS_CALLBACK_CLIENT_HTTP_REDIRECT:
            if (ws::redirectAllowed(static_cast<const char*>(in))) return 0;
            log("WebSocket: the server redirected the handshake to an address that is not a web address; the "
                "connection fails");
            return 1;
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            onConnectionOpened();
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            return onClientReceivedData(in, len);
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            return onConnectionWritable(helper);
        case LWS_CALLBACK_WSI_DESTROY:
            onConnectionClosed();
            if (_connection == wsi) _connection = nullptr;
            return 0;
        default:
            return 0;
    }
}

void WebSocket::dropIfClosedWhileConnecting() {
    if (!_connection || _established || _dropped) return;
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState != State::CLOSING) return;
    }
    _dropped = true;
    lws_set_timeout(_connection, PENDING_TIMEOUT_AWAITING_SERVER_RESPONSE, LWS_TO_KILL_SYNC);
}

void WebSocket::resumeReadingIfDrained() {
    if (!_readingPaused || !_connection || _inFlight->load() > ws::kInFlightLimit) return;
    _readingPaused = false;
    lws_rx_flow_control(_connection, 1 | LWS_RXFLOW_REASON_FLAG_PROCESS_NOW);
}

void WebSocket::onConnectionOpened() {
    _established = true;
    // Starts the writable events; a close asked for meanwhile takes effect
    // at the first of them.
    if (_connection) lws_callback_on_writable(_connection);
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSING || _readyState == State::CLOSED) return;
        _readyState = State::OPEN;
        _selectedProtocol = _serverProtocol;
    }
    post([](WebSocket* s, Delegate* d) { d->onOpen(s); });
}

void WebSocket::onConnectionError() {
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED) return;
        _readyState = State::CLOSING;
    }
    // A connection dropped on the caller's request failed nobody.
    if (!_dropped) post([](WebSocket* s, Delegate* d) { d->onError(s, ErrorCode::CONNECT_FAILED); });
    onConnectionClosed();
}

void WebSocket::onConnectionClosed() {
    std::unique_lock<std::mutex> lock(_readyStateMutex);
    if (_readyState == State::CLOSED) return;
    if (_readyState == State::CLOSING && _closeRequest == CloseRequest::SYNC_WAITING) {
        // close() is waiting and calls onClose itself. The signal repeats
        // until it has been seen, so one given before the wait began is not
        // lost.
        while (true) {
            std::unique_lock<std::mutex> closeLock(_closeMutex);
            _closeSignalled = true;
            _closeCondition.notify_all();
            if (_closeRequest == CloseRequest::SYNC_DONE) break;
            closeLock.unlock();
            std::this_thread::sleep_for(ws::kCloseSignalInterval);
        }
        return;
    }
    _readyState = State::CLOSED;
    lock.unlock();
    post([](WebSocket* s, Delegate* d) { s->deliverClose(d); });
}

int WebSocket::onClientReceivedData(void* in, ssize_t len) {
    const bool ends =
        _connection && lws_remaining_packet_payload(_connection) == 0 && lws_is_final_fragment(_connection);
    return receivePiece(in, len, ends, ends && lws_frame_is_binary(_connection) != 0);
}

int WebSocket::receivePiece(const void* in, ssize_t len, bool messageEnds, bool isBinary) {
    if (in && len > 0) {
        const size_t limit = ws::s_maxMessageSize;
        if (_receiveBuffer.size() + static_cast<size_t>(len) > limit) {
            log("WebSocket: an incoming message is larger than %zu bytes; the connection is closed", limit);
            std::vector<char>().swap(_receiveBuffer);
            _receiveBuffer.reserve(ws::kReceiveReserve);
            onConnectionError();
            return -1;
        }
        const char* bytes = static_cast<const char*>(in);
        _receiveBuffer.insert(_receiveBuffer.end(), bytes, bytes + len);
    }
    if (!messageEnds) return 0;

    auto message = std::make_shared<std::vector<char>>(std::move(_receiveBuffer));
    _receiveBuffer = std::vector<char>();
    _receiveBuffer.reserve(ws::kReceiveReserve);
    const auto length = static_cast<ssize_t>(message->size());
    // A text is followed by a zero byte; a binary message gets one too, so
    // that even an empty one has a buffer.
    message->push_back('\0');

    if (!_scheduler) return 0;
    WebSocket* self = this;
    Delegate* delegate = _delegate;
    auto flag = _destroyedFlag;
    auto inFlight = _inFlight;
    *inFlight += static_cast<int64_t>(message->size());
    _scheduler->performFunctionInMainThread([self, delegate, flag, message, length, isBinary, inFlight] {
        *inFlight -= static_cast<int64_t>(message->size());
        if (flag->load() || !delegate) return;
        Data data;
        data.bytes = message->data();
        data.length = length;
        data.isBinary = isBinary;
        delegate->onMessage(self, data);
    });
    if (_connection && !_readingPaused && inFlight->load() > ws::kInFlightLimit) {
        _readingPaused = true;
        lws_rx_flow_control(_connection, 0);
    }
    return 0;
}

int WebSocket::onConnectionWritable(WsThreadHelper& helper) {
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSING || _readyState == State::CLOSED) {
            // The peer is told with a close frame; the library waits for its
            // answer before it lets the connection go.
            lws_close_reason(_connection, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
            return -1;
        }
    }
    bool failedWrite = false;
    {
        std::lock_guard<std::mutex> lock(helper.listMutex);
        auto& list = helper.messageList;
        auto it = std::find_if(list.begin(), list.end(), [this](const WsThreadHelper::WorkerMessage* m) {
            return m->socket == this && m->serial == _serial && m->kind != WsThreadHelper::OPEN_CONNECTION;
        });
        if (it != list.end()) {
            WsThreadHelper::WorkerMessage* message = *it;
            Data* data = message->payload;
            const ssize_t remaining = data->length - data->issued;
            const ssize_t chunk = std::min<ssize_t>(remaining, static_cast<ssize_t>(kFrameChunkSize));
            auto* frame = static_cast<ws::OutgoingFrame*>(data->extra);
            if (!frame) {
                frame = new (std::nothrow) ws::OutgoingFrame();
                unsigned char* buffer =
                    frame ? static_cast<unsigned char*>(std::malloc(LWS_PRE + static_cast<size_t>(chunk))) : nullptr;
                if (!buffer) {
                    delete frame;
                    WsThreadHelper::freeMessage(message);
                    list.erase(it);
                    it = list.end();
                    frame = nullptr;
                } else {
                    std::memset(buffer, 0, LWS_PRE);
                    if (chunk > 0)
                        std::memcpy(buffer + LWS_PRE, data->bytes + data->issued, static_cast<size_t>(chunk));
                    frame->buffer = buffer;
                    frame->payload = buffer + LWS_PRE;
                    frame->payloadLength = chunk;
                    frame->frameLength = chunk;
                    data->extra = frame;
                }
            }
            if (frame) {
                const ssize_t limit = static_cast<ssize_t>(kFrameChunkSize);
                int mode;
                if (data->issued == 0) {
                    mode = message->kind == WsThreadHelper::SEND_TEXT ? LWS_WRITE_TEXT : LWS_WRITE_BINARY;
                    if (data->length > limit) mode |= LWS_WRITE_NO_FIN;
                } else {
                    mode = LWS_WRITE_CONTINUATION;
                    if (remaining > limit) mode |= LWS_WRITE_NO_FIN;
                }
                const int written = lws_write(_connection, frame->payload, static_cast<size_t>(frame->payloadLength),
                                              static_cast<lws_write_protocol>(mode));
                if (written < 0) {
                    WsThreadHelper::freeMessage(message);
                    list.erase(it);
                    failedWrite = true;
                } else if (written < frame->payloadLength) {
                    frame->payload += written;
                    frame->payloadLength -= written;
                } else if (remaining > frame->frameLength) {
                    data->issued += frame->frameLength;
                    ws::freeFrame(frame);
                    data->extra = nullptr;
                } else {
                    WsThreadHelper::freeMessage(message);
                    list.erase(it);
                }
            }
        }
        if (failedWrite) closeAsyncFromWorker();
    }
    if (_connection) lws_callback_on_writable(_connection);
    return 0;
}

// -------------------------------------------------------------------- hooks

namespace testing {

void setMaxMessageSize(size_t bytes) { ws::s_maxMessageSize = bytes; }
size_t maxMessageSize() { return ws::s_maxMessageSize; }
void setContextCreationFails(bool fails) { ws::s_contextFails = fails; }
void holdWorker(bool held) {
    ws::s_held = held;
    if (!held && ws::s_helper) ws::s_helper->wake();
}
uint64_t workersStarted() { return ws::s_workersStarted; }
bool workerRunning() { return ws::s_workerRunning; }
uint64_t workerRounds() { return ws::s_rounds; }
int receiveForTesting(WebSocket& socket, const void* bytes, size_t length, bool messageEnds, bool binary) {
    return socket.receivePiece(bytes, static_cast<ssize_t>(length), messageEnds, binary);
}

}  // namespace testing

}  // namespace network
}  // namespace cairn
