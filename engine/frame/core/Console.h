#pragma once
// The debug console: a small TCP server inside the engine. A developer
// connects with a line-oriented terminal, types commands separated by the
// command separator ("|"), and reads their output; "debugmsg on" mirrors
// the log to every client.
//
// It listens only when asked (listenOnTCP / listenOnFileDescriptor), and
// then on loopback unless the application names another address with
// setBindAddress: it steers the Director, injects touches and writes files,
// so it must not be reachable from the network by accident.
//
// The server has a thread of its own. A command runs there as a copy taken
// under the table's lock, so scripts may edit the table meanwhile; commands
// that touch engine state hand their work to the engine thread. Sends never
// block (a client that stops reading loses bytes), a line that starts must
// be complete within 3 s or its client is dropped, and uploads land only in
// the writable folder, under a name without separators.
#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cairn {

class Scheduler;

class Console : public Ref {
public:
    class Command {
    public:
        using Callback = std::function<void(int fd, const std::string& args)>;

        Command();
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);
        Command(const Command& other);
        Command(Command&& other) noexcept;
        Command& operator=(const Command& other);
        Command& operator=(Command&& other) noexcept;
        ~Command();

        // Stores a copy, replacing a sub-command of the same name.
        void addSubCommand(const Command& subCommand);

        // Runs the command: "help"/"-h" prints help, a first word naming a
        // sub-command runs that sub-command with the whole argument text,
        // anything else goes to the command's own callback.
        void dispatch(int fd, const std::string& args) const;
        void printHelp(int fd) const;

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }

    private:
        friend class Console;
        std::string _name;
        std::string _help;
        Callback _callback;
        std::unordered_map<std::string, Command*> _subCommands;

        void clearSubCommands();
    };

    // Socket helpers shared by the commands.
    struct Utility {
        // Sends in pieces of at most 512 bytes; refuses the prompt itself.
        static ssize_t sendText(int fd, const char* bytes, size_t length);
        static ssize_t sendText(int fd, const std::string& text) { return sendText(fd, text.data(), text.size()); }
        static void sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
        static void sendPrompt(int fd);
        // Byte-wise readers: a newline ends the read and is stored.
        static ssize_t readChunk(int fd, char* buffer, size_t maximum, bool* more);
        static ssize_t readLine(int fd, char* buffer, size_t maximum);
        static std::vector<std::string> split(const std::string& text, char delimiter);
        static std::string& trim(std::string& text);
        static bool isFloat(const std::string& text);
        static const char* prompt();
    };

    Console();
    ~Console() override;

    virtual char getCommandSeparator() const { return _commandSeparator.load(); }
    virtual void setCommandSeparator(char separator) { _commandSeparator.store(separator); }

    bool listenOnTCP(int port);
    // The console owns the descriptor and closes it on stop; 0-2 (the
    // standard streams) and descriptors select cannot watch are refused.
    bool listenOnFileDescriptor(int fd);
    void stop();
    bool isRunning() const { return _running.load(); }

    // Queues the text for the clients while forwarding is on. Any thread.
    void log(const char* text);

    void addCommand(const Command& command);
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    void delCommand(const std::string& commandName);

    // Numeric address for the next listenOnTCP; empty (the default) means
    // loopback only.
    void setBindAddress(const std::string& address);
    bool isIpv6Server() const { return _isIpv6Server; }

    bool isForwarding() const;
    void setForwarding(bool on);

    // Runs, on the engine thread, the Director requests that must work
    // while its Scheduler is held (resume, start, end). The Director calls
    // it at the start of every main-loop pass; `schedulerHeld` says whether
    // its Scheduler is held now (stopped or paused).
    void performQueuedDirectorRequests(const std::function<bool()>& schedulerHeld);

    // Hands a function to the engine thread (the Scheduler's queue); what
    // commands call when their work touches engine or script state. Does
    // nothing before the console listens.
    void runOnEngineThread(std::function<void()> fn);
    // The same for work that the engine cannot take yet in some frames: in
    // a frame where `ready` (asked on the engine thread) says no, the work
    // and the console's work queued after it wait for the next frame. A
    // command's work is taken once the console has answered it, so it is
    // held back, never dropped; `ready` must come true within a few frames.
    void runOnEngineThreadWhen(std::function<bool()> ready, std::function<void()> fn);
    // For Director requests that must run even while the Scheduler is held.
    //
    // The two queues keep the order in which the commands came: a request
    // waits for the engine work queued before it, and engine work for the
    // requests queued before it, so "director stop" then "director start"
    // (or pause then resume) ends running however fast they follow each
    // other. While the Scheduler is held its queue cannot run, so a
    // request does not wait for it then: "touch tap" sent to a stopped
    // Director, then "director start", starts it and the tap follows.
    void runDirectorRequest(std::function<void()> fn);
    // The order of what the console queued for the engine thread, shared
    // with the queued work, which may run after the console is gone.
    struct RequestOrder;

    // Commands that tiers above this one add to every console made after
    // they joined (the Director's: its own, the GL view, the file utilities,
    // the texture cache and the scene graph).
    using CommandProvider = void (*)(Console& console);
    static void addCommandProvider(CommandProvider provider);
    // The id of the touch the touch commands simulate, shared with the
    // engine-thread work they queue.
    const std::shared_ptr<std::atomic<intptr_t>>& getSimulatedTouchId() const { return _touchId; }

private:
    // Shared with the log sink so a line logged by another thread while the
    // console is being destroyed never reaches freed memory.
    struct LogQueue {
        std::mutex mutex;
        std::vector<std::string> texts;
        std::atomic<bool> forwarding{false};
    };

    void loop();
    void acceptClient();
    bool parseClientLine(int fd);
    void performCommand(int fd, const std::string& command);
    void closeClient(int fd);
    void sendForwardedLines();

    void addBuiltinCommands();
    static std::vector<CommandProvider>& commandProviders();
    void commandUpload(int fd);

    std::atomic<char> _commandSeparator{'|'};
    int _listenfd = -1;
    int _maxfd = -1;
    std::vector<int> _fds;
    std::thread _thread;
    fd_set _read_set;
    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};
    bool _isIpv6Server = false;

    mutable std::mutex _commandsMutex;
    std::unordered_map<std::string, Command*> _commands;

    std::shared_ptr<LogQueue> _logQueue;
    int _logSinkId = 0;

    // Shared with the queued touch functions, which may run after the
    // console is gone.
    std::shared_ptr<std::atomic<intptr_t>> _touchId;
    // The engine thread's queue, captured (and retained) on the engine
    // thread when the console starts listening.
    std::atomic<Scheduler*> _scheduler{nullptr};
    // Where uploads go; the file utilities belong to the engine thread, so
    // it is read there when listening starts.
    std::string _writablePath;
    std::string _bindAddress;
    // Clients closed by "exit" during the line being handled.
    std::vector<int> _closedDuringLine;

    std::shared_ptr<RequestOrder> _order;
};

}  // namespace cairn
