#include "core/Console.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <set>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/base64.h"
#include "base/cairnVersion.h"
#include "core/FrameHost.h"
#include "core/Scheduler.h"
#include "files/FileUtils.h"

namespace cairn {

namespace {

const char kConsolePrompt[] = "> ";
constexpr size_t kConsolePromptLength = 2;
constexpr size_t kConsoleSendPiece = 512;
// Linux has no per-socket SO_NOSIGPIPE: the per-call flag keeps a vanished
// client from killing the process with SIGPIPE. Sends never wait either: a
// client that stops reading must not stall the console thread, nor the
// engine thread that prints command output; its bytes are lost instead.
constexpr int kConsoleSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;
// A line that starts arriving must finish within this time; otherwise the
// client is dropped, so a half-sent line cannot hold the loop (and stop())
// forever.
constexpr int kConsoleLineTimeoutSeconds = 3;

bool consoleIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The 13 bytes an uploaded file name may not contain: no separators, so
// the file lands in the writable folder and nowhere else.
bool consoleIsBadFileNameByte(char c) { return c == 0 || strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Command

Console::Command::Command() = default;

Console::Command::Command(const std::string& name, const std::string& help) : _name(name), _help(help) {}

Console::Command::Command(const std::string& name, const std::string& help, const Callback& callback)
    : _name(name), _help(help), _callback(callback) {}

Console::Command::Command(const Command& other) : _name(other._name), _help(other._help), _callback(other._callback) {
    for (auto& kv : other._subCommands) _subCommands[kv.first] = new Command(*kv.second);
}

Console::Command::Command(Command&& other) noexcept
    : _name(std::move(other._name)),
      _help(std::move(other._help)),
      _callback(std::move(other._callback)),
      _subCommands(std::move(other._subCommands)) {
    other._subCommands.clear();
}

Console::Command& Console::Command::operator=(const Command& other) {
    if (this == &other) return *this;
    clearSubCommands();
    _name = other._name;
    _help = other._help;
    _callback = other._callback;
    for (auto& kv : other._subCommands) _subCommands[kv.first] = new Command(*kv.second);
    return *this;
}

Console::Command& Console::Command::operator=(Command&& other) noexcept {
    if (this == &other) return *this;
    clearSubCommands();
    _name = std::move(other._name);
    _help = std::move(other._help);
    _callback = std::move(other._callback);
    _subCommands = std::move(other._subCommands);
    other._subCommands.clear();
    return *this;
}

Console::Command::~Command() { clearSubCommands(); }

void Console::Command::clearSubCommands() {
    for (auto& kv : _subCommands) delete kv.second;
    _subCommands.clear();
}

void Console::Command::addSubCommand(const Command& subCommand) {
    Command* copy = new (std::nothrow) Command(subCommand);
    if (!copy) return;
    auto it = _subCommands.find(subCommand._name);
    if (it != _subCommands.end()) {
        delete it->second;
        it->second = copy;
    } else {
        _subCommands[subCommand._name] = copy;
    }
}

void Console::Command::dispatch(int fd, const std::string& args) const {
    std::string key = args;
    size_t space = args.find(' ');
    if (space != std::string::npos && space != 0) key = args.substr(0, space);

    if (key == "help" || key == "-h") {
        printHelp(fd);
        return;
    }
    auto it = _subCommands.find(key);
    if (it != _subCommands.end()) {
        if (it->second->_callback) it->second->_callback(fd, args);
        return;
    }
    if (_callback) _callback(fd, args);
}

static void consoleSendListing(int fd, const std::unordered_map<std::string, Console::Command*>& table,
                               const char* heading) {
    Console::Utility::sendText(fd, heading, strlen(heading));
    for (auto& kv : table) {
        const Console::Command* c = kv.second;
        if (c->getHelp().empty()) continue;
        Console::Utility::sendFormatted(fd, "\t%s", c->getName().c_str());
        size_t length = c->getName().size();
        if (length <= 23) {
            for (size_t i = 0; i < 3 - length / 8; ++i) Console::Utility::sendFormatted(fd, "\t");
        }
        Console::Utility::sendFormatted(fd, "%s\n", c->getHelp().c_str());
    }
}

void Console::Command::printHelp(int fd) const {
    if (!_help.empty()) Utility::sendFormatted(fd, "%s\n", _help.c_str());
    if (!_subCommands.empty()) consoleSendListing(fd, _subCommands, "");
}

// ---------------------------------------------------------------------------
// Utility

const char* Console::Utility::prompt() { return kConsolePrompt; }

ssize_t Console::Utility::sendText(int fd, const char* bytes, size_t length) {
    if (length == kConsolePromptLength && memcmp(bytes, kConsolePrompt, kConsolePromptLength) == 0) {
        cairn::log("bad parameter error: a buffer is the prompt string.");
        return 0;
    }
    ssize_t total = 0;
    for (size_t offset = 0; offset < length; offset += kConsoleSendPiece) {
        size_t piece = length - offset < kConsoleSendPiece ? length - offset : kConsoleSendPiece;
        total += send(fd, bytes + offset, piece, kConsoleSendFlags);
    }
    return total;
}

void Console::Utility::sendFormatted(int fd, const char* format, ...) {
    char buffer[16386];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0) return;
    size_t length = static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1;
    sendText(fd, buffer, length);
}

void Console::Utility::sendPrompt(int fd) { send(fd, kConsolePrompt, kConsolePromptLength, kConsoleSendFlags); }

static int consoleReadByte(int fd, char* c) {
    for (;;) {
        ssize_t r = recv(fd, c, 1, 0);
        if (r == 1) return 1;
        if (r == 0) return 0;
        if (errno == EINTR) continue;
        return -1;
    }
}

ssize_t Console::Utility::readChunk(int fd, char* buffer, size_t maximum, bool* more) {
    *more = false;
    for (size_t n = 0; n < maximum; ++n) {
        char c;
        int r = consoleReadByte(fd, &c);
        if (r <= 0) return r == 0 ? 0 : -1;
        buffer[n] = c;
        if (c == '\n') return static_cast<ssize_t>(n);
    }
    *more = true;
    return static_cast<ssize_t>(maximum);
}

ssize_t Console::Utility::readLine(int fd, char* buffer, size_t maximum) {
    size_t n = 0;
    while (n + 1 < maximum) {
        char c;
        int r = consoleReadByte(fd, &c);
        if (r == 0) {
            buffer[n] = 0;
            return 0;
        }
        if (r < 0) return -1;
        buffer[n++] = c;
        if (c == '\n') {
            buffer[n] = 0;
            return static_cast<ssize_t>(n - 1);
        }
    }
    buffer[n] = 0;
    return static_cast<ssize_t>(n);
}

std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

std::string& Console::Utility::trim(std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && consoleIsSpace(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && consoleIsSpace(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    return text;
}

bool Console::Utility::isFloat(const std::string& text) {
    if (text.empty() || consoleIsSpace(text[0])) return false;
    char* end = nullptr;
    errno = 0;
    strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

// ---------------------------------------------------------------------------
// Console

Console::Console()
    : _logQueue(std::make_shared<LogQueue>()),
      _touchId(std::make_shared<std::atomic<intptr_t>>(0)),
      _order(std::make_shared<RequestOrder>()) {
    FD_ZERO(&_read_set);
    std::shared_ptr<LogQueue> queue = _logQueue;
    _logSinkId = addLogSink([queue](const std::string& line) {
        if (!queue->forwarding.load()) return;
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->texts.push_back(line);
    });
    addBuiltinCommands();
}

Console::~Console() {
    stop();
    removeLogSink(_logSinkId);
    if (Scheduler* scheduler = _scheduler.exchange(nullptr)) scheduler->release();
    std::lock_guard<std::mutex> lock(_commandsMutex);
    for (auto& kv : _commands) delete kv.second;
    _commands.clear();
}

void Console::log(const char* text) {
    if (!text || !_logQueue->forwarding.load()) return;
    std::lock_guard<std::mutex> lock(_logQueue->mutex);
    _logQueue->texts.emplace_back(text);
}

bool Console::isForwarding() const { return _logQueue->forwarding.load(); }

void Console::setForwarding(bool on) { _logQueue->forwarding.store(on); }

void Console::setBindAddress(const std::string& address) { _bindAddress = address; }

void Console::addCommand(const Command& command) {
    Command* copy = new (std::nothrow) Command(command);
    if (!copy) return;
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(command.getName());
    if (it != _commands.end()) {
        delete it->second;
        it->second = copy;
    } else {
        _commands[command.getName()] = copy;
    }
}

void Console::addSubCommand(const std::string& commandName, const Command& subCommand) {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    if (it != _commands.end()) it->second->addSubCommand(subCommand);
}

void Console::delCommand(const std::string& commandName) {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    auto it = _commands.find(commandName);
    if (it != _commands.end()) {
        delete it->second;
        _commands.erase(it);
    }
}

bool Console::listenOnTCP(int port) {
    char service[30];
    snprintf(service, sizeof(service), "%d", port);

    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    // With no host and no AI_PASSIVE the resolver answers the loopback
    // addresses; only an address the application named widens that.
    const char* host = nullptr;
    if (!_bindAddress.empty()) {
        host = _bindAddress.c_str();
        hints.ai_flags |= AI_NUMERICHOST | AI_PASSIVE;
    }
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &list);
    if (rc != 0) {
        cairn::log("net_listen error for %s: %s", service, gai_strerror(rc));
        return false;
    }

    // IPv4 loopback first: it is what terminal clients and "localhost"
    // reach most reliably; ::1 serves hosts without it.
    std::vector<addrinfo*> candidates;
    for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next)
        if (host || ai->ai_family == AF_INET) candidates.push_back(ai);
    if (!host)
        for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next)
            if (ai->ai_family != AF_INET) candidates.push_back(ai);

    int listenfd = -1;
    addrinfo* bound = nullptr;
    for (addrinfo* ai : candidates) {
        int fd = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (fd < 0) continue;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            listenfd = fd;
            bound = ai;
            break;
        }
        close(fd);
    }
    if (listenfd < 0) {
        cairn::log("net_listen: %s", strerror(errno));
        freeaddrinfo(list);
        return false;
    }

    listen(listenfd, 50);
    if (bound->ai_family == AF_INET6) {
        _isIpv6Server = true;
        char text[46];
        auto* sin6 = reinterpret_cast<sockaddr_in6*>(bound->ai_addr);
        if (inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof(text)))
            cairn::log("Console: IPV6 server is listening on [%s]:%d", text, ntohs(sin6->sin6_port));
        else
            cairn::log("inet_ntop: %s", strerror(errno));
    } else {
        _isIpv6Server = false;
        char text[16];
        auto* sin = reinterpret_cast<sockaddr_in*>(bound->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)))
            cairn::log("Console: IPV4 server is listening on %s:%d", text, ntohs(sin->sin_port));
        else
            cairn::log("inet_ntop: %s", strerror(errno));
    }
    freeaddrinfo(list);
    bool started = listenOnFileDescriptor(listenfd);
    if (!started) close(listenfd);
    return started;
}

bool Console::listenOnFileDescriptor(int fd) {
    if (_running.load()) {
        cairn::log("Console already started. 'stop' it before calling 'listen' again");
        return false;
    }
    // The console closes its descriptor when it stops: the standard streams
    // are never its to close.
    if (fd <= STDERR_FILENO || fd >= FD_SETSIZE) {
        cairn::log("Console: descriptor %d cannot be watched", fd);
        return false;
    }
    if (_thread.joinable()) _thread.join();
    _writablePath = FileUtils::getInstance()->getWritablePath();
    if (!_scheduler.load()) {
        FrameHost* host = FrameHost::get();
        Scheduler* scheduler = host ? host->getScheduler() : nullptr;
        if (scheduler) scheduler->retain();
        _scheduler.store(scheduler);
    }
    _listenfd = fd;
    _endThread.store(false);
    _running.store(true);
    _thread = std::thread(&Console::loop, this);
    return true;
}

void Console::stop() {
    if (_thread.joinable()) {
        _endThread.store(true);
        _thread.join();
    }
}

void Console::closeClient(int fd) {
    for (auto it = _fds.begin(); it != _fds.end(); ++it) {
        if (*it == fd) {
            _fds.erase(it);
            FD_CLR(fd, &_read_set);
            close(fd);
            _closedDuringLine.push_back(fd);
            return;
        }
    }
}

void Console::acceptClient() {
    sockaddr_storage address;
    socklen_t length = _isIpv6Server ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    int fd = accept(_listenfd, reinterpret_cast<sockaddr*>(&address), &length);
    if (fd < 0) return;
    if (fd >= FD_SETSIZE) {
        // select cannot watch it; refuse the client rather than corrupt the set.
        close(fd);
        return;
    }
    timeval lineTimeout{kConsoleLineTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &lineTimeout, sizeof(lineTimeout));
    // Answers go out as several small sends (text, then the prompt); without
    // this each reply waits for the client's delayed acknowledgement.
    int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    FD_SET(fd, &_read_set);
    _fds.push_back(fd);
    if (fd > _maxfd) _maxfd = fd;
    Utility::sendPrompt(fd);
}

void Console::loop() {
    _running.store(true);
    FD_ZERO(&_read_set);
    FD_SET(_listenfd, &_read_set);
    _maxfd = _listenfd;

    while (!_endThread.load()) {
        fd_set copy = _read_set;
        timeval timeout{0, 16000};
        int ready = select(_maxfd + 1, &copy, nullptr, nullptr, &timeout);
        if (ready == -1) {
            if (errno != EINTR) cairn::log("Abnormal error in select()\n");
            continue;
        }
        if (ready > 0) {
            if (FD_ISSET(_listenfd, &copy)) {
                acceptClient();
                --ready;
            }
            std::vector<int> drop;
            std::vector<int> clients = _fds;
            for (int fd : clients) {
                if (ready <= 0) break;
                if (!FD_ISSET(fd, &copy)) continue;
                --ready;
                int pending = 0;
                ioctl(fd, FIONREAD, &pending);
                // Readable with nothing pending means the peer has gone;
                // keeping it would make select return at once forever.
                if (pending == 0 || !parseClientLine(fd)) drop.push_back(fd);
            }
            for (int fd : drop) closeClient(fd);
            _closedDuringLine.clear();
        }
        sendForwardedLines();
    }

    for (int fd : _fds) close(fd);
    _fds.clear();
    close(_listenfd);
    _listenfd = -1;
    _running.store(false);
}

void Console::sendForwardedLines() {
    std::unique_lock<std::mutex> lock(_logQueue->mutex, std::try_to_lock);
    if (!lock.owns_lock() || _logQueue->texts.empty()) return;
    for (const std::string& text : _logQueue->texts)
        for (int fd : _fds) Utility::sendText(fd, text);
    _logQueue->texts.clear();
}

bool Console::parseClientLine(int fd) {
    char buffer[512];
    bool more = false;
    ssize_t n = Utility::readChunk(fd, buffer, 6, &more);
    if (n == -1) return false;

    if (more && strncmp(buffer, "upload", 6) == 0) {
        char c = 0;
        int r = consoleReadByte(fd, &c);
        if (r == 1 && c == ' ')
            commandUpload(fd);
        else
            Utility::sendText(fd, std::string("upload: invalid args! Type 'help' for options\n"));
        Utility::sendPrompt(fd);
        return true;
    }

    if (!more) {
        buffer[n] = 0;
    } else {
        ssize_t r = Utility::readLine(fd, buffer + 6, sizeof(buffer) - 6);
        if (r == -1) {
            Utility::sendPrompt(fd);
            Utility::sendText(fd, std::string("Unknown error!\n"));
            return false;
        }
    }

    _closedDuringLine.clear();
    std::vector<std::string> commands = Utility::split(buffer, _commandSeparator.load());
    for (std::string& command : commands) {
        Utility::trim(command);
        std::string error;
        std::vector<std::string> words = Utility::split(command, ' ');
        if (words.empty()) {
            error = "Unknown command. Type 'help' for options\n";
        } else {
            std::string name = words[0];
            Utility::trim(name);
            Command found;
            bool exists = false;
            {
                // Run a copy: scripts may change the table while the
                // command runs on this thread.
                std::lock_guard<std::mutex> lock(_commandsMutex);
                auto it = _commands.find(name);
                if (it != _commands.end()) {
                    found = *it->second;
                    exists = true;
                }
            }
            if (!exists) {
                error = "Unknown command " + command + ". Type 'help' for options\n";
            } else {
                std::string args;
                for (size_t i = 1; i < words.size(); ++i) {
                    if (i > 1) args += ' ';
                    args += Utility::trim(words[i]);
                }
                found.dispatch(fd, args);
            }
        }
        if (!error.empty()) {
            Utility::sendText(fd, error);
            break;
        }
        for (int closed : _closedDuringLine)
            if (closed == fd) return true;
    }
    Utility::sendPrompt(fd);
    return true;
}

// Every function queued for the engine thread takes a number in the order
// the console queued it; engine work still in the Scheduler's queue and the
// Director requests not yet run are known by their numbers.
struct Console::RequestOrder {
    std::mutex mutex;
    uint64_t next = 1;
    std::set<uint64_t> engineWork;
    std::deque<std::pair<uint64_t, std::function<void()>>> directorRequests;
    // Passes the first Director request has waited for earlier engine
    // work. That work runs in the update of the pass that finds it, so a
    // wait past a few passes means no update runs that Scheduler any more
    // (the Director was given another): the request goes ahead.
    int firstRequestWaits = 0;
};

namespace console_cpp {

constexpr int kConsoleRequestWaits = 3;

// Engine work as the Scheduler runs it: it goes back to the queue, for the
// next update, while a Director request or engine work queued before it
// has not run, or while the engine is not ready for it.
struct OrderedEngineWork {
    std::shared_ptr<Console::RequestOrder> order;
    Scheduler* scheduler;
    uint64_t number;
    std::shared_ptr<std::function<void()>> work;
    std::shared_ptr<std::function<bool()>> ready;  // null: always

    void operator()() const {
        {
            std::lock_guard<std::mutex> lock(order->mutex);
            const bool requestFirst =
                !order->directorRequests.empty() && order->directorRequests.front().first < number;
            // The set holds this work's own number too: anything smaller is
            // work queued earlier that has gone back to wait.
            const bool workFirst = !order->engineWork.empty() && *order->engineWork.begin() < number;
            if (requestFirst || workFirst) {
                scheduler->performFunctionInMainThread(*this);
                return;
            }
        }
        if (ready && !(*ready)()) {
            scheduler->performFunctionInMainThread(*this);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(order->mutex);
            order->engineWork.erase(number);
        }
        (*work)();
    }
};

}  // namespace console_cpp

void Console::runDirectorRequest(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_order->mutex);
    _order->directorRequests.emplace_back(_order->next++, std::move(fn));
}

void Console::performQueuedDirectorRequests(const std::function<bool()>& schedulerHeld) {
    for (;;) {
        std::function<void()> request;
        {
            std::lock_guard<std::mutex> lock(_order->mutex);
            if (_order->directorRequests.empty()) return;
            const uint64_t number = _order->directorRequests.front().first;
            // Engine work queued before it runs first, in this pass's
            // update, unless the Scheduler is held and cannot run it.
            const bool earlierWork = !_order->engineWork.empty() && *_order->engineWork.begin() < number;
            if (earlierWork && !(schedulerHeld && schedulerHeld()) &&
                _order->firstRequestWaits < console_cpp::kConsoleRequestWaits) {
                ++_order->firstRequestWaits;
                return;
            }
            request = std::move(_order->directorRequests.front().second);
            _order->directorRequests.pop_front();
            _order->firstRequestWaits = 0;
        }
        request();
    }
}

void Console::addBuiltinCommands() {
    addCommand(Command("allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                       [](int fd, const std::string&) {
                           Utility::sendText(fd, std::string("allocator diagnostics not available. "
                                                             "CC_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                                                             "ccConfig\n"));
                       }));

    Command debugmsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     [this](int fd, const std::string&) {
                         Utility::sendFormatted(fd, "Debug message is: %s\n", isForwarding() ? "on" : "off");
                     });
    auto setForwardingFromArgs = [this](int, const std::string& args) { setForwarding(args == "on"); };
    debugmsg.addSubCommand(Command("on", "enable debug logging", setForwardingFromArgs));
    debugmsg.addSubCommand(Command("off", "disable debug logging", setForwardingFromArgs));
    addCommand(debugmsg);

    addCommand(Command("exit", "Close connection to the console. Args: [-h | help | ]",
                       [this](int fd, const std::string&) { closeClient(fd); }));

    addCommand(Command("help", "Print this message. Args: [ ]", [this](int fd, const std::string&) {
        // List a copy: a client that reads slowly must not hold the table
        // (and with it the engine thread's addCommand) while we send.
        std::unordered_map<std::string, Command*> table;
        {
            std::lock_guard<std::mutex> lock(_commandsMutex);
            for (auto& kv : _commands) table[kv.first] = new Command(kv.second->getName(), kv.second->getHelp());
        }
        consoleSendListing(fd, table, "\nAvailable commands:\n");
        for (auto& kv : table) delete kv.second;
    }));

    addCommand(Command("upload", "upload file. Args: [filename base64_encoded_data]",
                       [this](int fd, const std::string&) { commandUpload(fd); }));

    addCommand(Command("version", "print version string ",
                       [](int fd, const std::string&) { Utility::sendFormatted(fd, "%s\n", cairnVersion()); }));

    for (CommandProvider provider : commandProviders()) provider(*this);
}

void Console::runOnEngineThread(std::function<void()> fn) { runOnEngineThreadWhen(nullptr, std::move(fn)); }

void Console::runOnEngineThreadWhen(std::function<bool()> ready, std::function<void()> fn) {
    Scheduler* scheduler = _scheduler.load();
    if (!scheduler) return;
    console_cpp::OrderedEngineWork work{_order, scheduler, 0, std::make_shared<std::function<void()>>(std::move(fn)),
                                        ready ? std::make_shared<std::function<bool()>>(std::move(ready)) : nullptr};
    {
        std::lock_guard<std::mutex> lock(_order->mutex);
        work.number = _order->next++;
        _order->engineWork.insert(work.number);
    }
    scheduler->performFunctionInMainThread(work);
}

void Console::commandUpload(int fd) {
    char name[512];
    size_t length = 0;
    while (length < sizeof(name) - 1) {
        char c;
        ssize_t r = recv(fd, &c, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || c == ' ') break;
        if (consoleIsBadFileNameByte(c)) {
            Utility::sendText(fd, std::string("upload: invalid file name!\n"));
            return;
        }
        name[length++] = c;
    }
    name[length] = 0;

    // "." and ".." name folders, not files; refuse them like any other
    // name that cannot be created.
    FILE* fp = nullptr;
    if (length > 0 && strcmp(name, ".") != 0 && strcmp(name, "..") != 0) {
        std::string full = _writablePath + name;
        fp = os::fopenForWriting(FileUtils::getInstance()->getSuitableFOpen(full), "Console");
    }
    if (!fp) {
        Utility::sendText(fd, std::string("can't create file!\n"));
        return;
    }
    for (;;) {
        char group[4];
        bool more = false;
        ssize_t n = Utility::readChunk(fd, group, 4, &more);
        if (!more || n != 4) break;
        unsigned char* decoded = nullptr;
        int count = base64Decode(reinterpret_cast<const unsigned char*>(group), 4, &decoded);
        if (decoded && count > 0) fwrite(decoded, 1, static_cast<size_t>(count), fp);
        free(decoded);
    }
    fclose(fp);
}

std::vector<Console::CommandProvider>& Console::commandProviders() {
    static std::vector<CommandProvider> providers;
    return providers;
}

void Console::addCommandProvider(CommandProvider provider) {
    if (provider) commandProviders().push_back(provider);
}

}  // namespace cairn
