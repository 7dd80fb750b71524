#pragma once
// The engine's WebSocket client. A socket records what its caller asked
// for and queues the work; one worker thread shared by every socket of the
// process runs the connections over libwebsockets (network/WebSocket.cpp)
// and hands every event back to the main thread, where the delegate hears
// it. All calls below are made on the main thread.
//
// Locks: a socket's readyStateMutex may be taken while the worker holds the
// live-socket mutex or its message-list mutex; closeMutex may be taken
// while readyStateMutex is held. The main thread never holds two of them.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct lws;

namespace cairn {
class EventDispatcher;
class EventListenerCustom;
class Scheduler;

namespace network {

class WsThreadHelper;
struct WsProtocolTable;
class WebSocket;

namespace testing {
int receiveForTesting(WebSocket& socket, const void* bytes, size_t length, bool messageEnds, bool binary);
}  // namespace testing

class WebSocket {
public:
    enum class State : int { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
    enum class CloseRequest : int { NONE = 0, SYNC_WAITING = 1, SYNC_DONE = 2, ASYNC = 3 };
    enum class ErrorCode : int { CONNECT_FAILED = 1 };

    // A message. Delivered ones are valid only during onMessage; a text
    // message has one zero byte after its `length` bytes.
    struct Data {
        char* bytes = nullptr;
        ssize_t length = 0;
        // Bytes of an outgoing message already handed to the library.
        ssize_t issued = 0;
        bool isBinary = false;
        // The worker's frame under construction (outgoing only).
        void* extra = nullptr;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        // Always the last event of a socket; also follows every onError.
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // Largest message the worker assembles from a server's frames; a longer
    // one closes the socket with onError and onClose, so that a server
    // cannot exhaust memory. For the same reason the worker stops reading
    // a connection while about 4 MiB of its messages wait for the main
    // thread, and reads on once the frames have taken them.
    static constexpr size_t kDefaultMaxMessageSize = 32u * 1024 * 1024;
    // Outgoing messages leave in frames of at most this many bytes.
    static constexpr size_t kFrameChunkSize = 65536;

    WebSocket();
    // Does not close the connection: the worker ignores its events from now
    // on. The last live socket stops and joins the worker.
    virtual ~WebSocket();

    // Once per socket. False for an empty URL (nothing is requested). The
    // URL is parsed on the worker, so a malformed one is reported as
    // onError and onClose. A CA file that does not exist counts as none;
    // secure peers are verified against the CA file alone (the chain must
    // lead to one of its certificates, whatever the system trusts), or
    // without one against the system's trust store (OpenSSL's default,
    // which honours SSL_CERT_FILE). A redirect of the handshake is followed
    // to a path or a ws, wss, http or https address only; one elsewhere
    // fails the connection (onError, onClose).
    bool init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFilePath = "");

    // Only while OPEN; otherwise ignored.
    void send(const std::string& message);
    void send(const unsigned char* binaryMsg, unsigned int len);

    // The worker closes the connection at its next chance to write;
    // onClose follows. A second close request of either kind does nothing.
    void closeAsync();
    // Blocks until the worker has seen the connection close, then calls
    // onClose directly. A socket that never requested a connection counts
    // as closed at once; one still in its handshake is dropped at the
    // worker's next round, without waiting for the server's answer.
    void close();

    State getReadyState();
    const std::string& getUrl() const { return _url; }
    // The sub-protocol the server chose, set when the connection opens.
    std::string getProtocol();

    // Reports a socket whose init failed as failed: CLOSED at once, and
    // onError then onClose posted to the main thread (for callers that hand
    // out the socket whatever init answered).
    void failWithoutConnection();

private:
    friend class WsThreadHelper;
    friend int testing::receiveForTesting(WebSocket&, const void*, size_t, bool, bool);

    void closeAsyncFromWorker();
    bool markClosing();
    void post(void (*deliver)(WebSocket*, Delegate*));
    // Main thread. Every close path (the worker's posted one, close, the
    // reset listener's close) ends here, so the delegate hears it once.
    void deliverClose(Delegate* delegate);

    // Worker side (network/WebSocket.cpp).
    int onSocketCallback(WsThreadHelper& helper, struct lws* wsi, int reason, void* in, ssize_t len);
    void onConnectionOpened();
    void onConnectionError();
    void onConnectionClosed();
    int onClientReceivedData(void* in, ssize_t len);
    // Joins one piece of an incoming message to those before it; at the
    // message's end hands the whole to the main thread. -1 (the connection
    // closes) past the size cap.
    int receivePiece(const void* in, ssize_t len, bool messageEnds, bool isBinary);
    int onConnectionWritable(WsThreadHelper& helper);
    // Between the library's service calls: a close asked for before the
    // handshake ended drops the connection at once, where it would
    // otherwise wait for the server's answer (close() blocking the main
    // thread meanwhile) or for the library's time-out.
    void dropIfClosedWhileConnecting();
    // Between the library's service calls too: reading, paused while the
    // messages posted to the main thread and not yet delivered pass a
    // limit, goes on once the frames have taken them.
    void resumeReadingIfDrained();

    std::mutex _readyStateMutex;
    State _readyState = State::CONNECTING;
    std::string _url;
    std::vector<char> _receiveBuffer;
    // Worker only.
    struct lws* _connection = nullptr;
    std::shared_ptr<WsProtocolTable> _protocolTable;
    std::string _protocolList;
    std::shared_ptr<std::atomic<bool>> _destroyedFlag;
    Delegate* _delegate = nullptr;
    std::mutex _closeMutex;
    std::condition_variable _closeCondition;
    bool _closeSignalled = false;
    std::atomic<CloseRequest> _closeRequest{CloseRequest::NONE};
    // Full path of an existing CA file, or empty.
    std::string _caFilePath;
    std::string _selectedProtocol;
    // Worker only: the protocol named in the server's handshake answer,
    // copied before the library drops the headers.
    std::string _serverProtocol;
    // Worker only: the handshake ended; the connection was dropped by
    // dropIfClosedWhileConnecting.
    bool _established = false;
    bool _dropped = false;
    // Bytes of messages posted to the main thread and not yet delivered
    // (the main thread takes them off); worker only: reading is paused.
    std::shared_ptr<std::atomic<int64_t>> _inFlight;
    bool _readingPaused = false;
    // Main thread only.
    bool _closeDelivered = false;
    EventListenerCustom* _resetListener = nullptr;
    EventDispatcher* _resetDispatcher = nullptr;
    // Where posted events go; kept from init so that the worker never
    // reaches for the Director.
    Scheduler* _scheduler = nullptr;
    // init queued a connection request.
    bool _connectionRequested = false;
    // Tells this socket from a later one built at the same address.
    uint64_t _serial = 0;
};

}  // namespace network
}  // namespace cairn
