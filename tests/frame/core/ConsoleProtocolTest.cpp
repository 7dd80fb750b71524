// The console's line protocol, dispatch rules and listening socket, driven
// by a real loopback client.
#include <gtest/gtest.h>
#include <ifaddrs.h>

#include <mutex>
#include <string>
#include <vector>

#include "ConsoleClient.h"
#include "BaseSupport.h"
#include "base/Log.h"
#include "core/Console.h"

using namespace cairn;

namespace {

// Gives each test a running console and a client that has already consumed the greeting prompt, so
// the next read holds just the answer to the next line sent. The callbacks run on the console
// thread, which is why _calls is reached through _mutex.
class ConsoleProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        _console = new Console();
        int port = 0;
        int fd = test::listenOnLoopback(&port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(_console->listenOnFileDescriptor(fd));
        ASSERT_TRUE(_client.connectTo("127.0.0.1", port));
        // If the greeting stayed unread, line() would stop at that old prompt and each answer
        // would show up one call late.
        ASSERT_EQ(_client.readPrompts(1), "> ");
        // Records what its callback receives, on the console thread.
        _console->addCommand(Console::Command("echo", "Echo the arguments.", [this](int fd, const std::string& args) {
            {
                // The entry is stored before the reply goes out, so a test that has read the reply
                // will find it in _calls. The inner scope frees the mutex before the socket write.
                std::lock_guard<std::mutex> lock(_mutex);
                _calls.push_back(args);
            }
            Console::Utility::sendFormatted(fd, "[%s]\n", args.c_str());
        }));
    }
    void TearDown() override {
        // The callbacks hold `this`, so the console is stopped and released here, while _mutex and
        // _calls still exist.
        _console->stop();
        _console->release();
    }
    // Sends the text as it stands, so the caller supplies the newline, and returns the answer with
    // its closing prompt. `prompts` is above 1 when the console will treat the text as several
    // lines.
    std::string line(const std::string& text, int prompts = 1) {
        _client.send(text);
        return _client.readPrompts(prompts);
    }

    Console* _console = nullptr;
    test::ConsoleClient _client;
    std::mutex _mutex;
    std::vector<std::string> _calls;
};

}  // namespace

TEST_F(ConsoleProtocol, AnswersCommandsLineByLine) {
    struct Case {
        const char* sent;
        const char* answer;
    };
    // A bar separates commands that share one closing prompt. An empty piece between two bars is
    // an unknown command, yet an empty line merely draws a new prompt. In "  echo   spaced  " the
    // leading and trailing blanks go and one blank ends the command name, so two of the three
    // inner ones reach the callback.
    const Case cases[] = {
        {"version\n", "cairn-3.17\n> "},
        {"\n", "> "},
        {"help\r\n", nullptr},  // only checked for the heading below
        {"nosuch x\n", "Unknown command nosuch x. Type 'help' for options\n> "},
        {"echo a  b\n", "[a  b]\n> "},
        {"echo one|echo two\n", "[one]\n[two]\n> "},
        {"echo one||echo two\n", "[one]\nUnknown command. Type 'help' for options\n> "},
        {"  echo   spaced  \n", "[  spaced]\n> "},
        {"allocator\n",
         "allocator diagnostics not available. CC_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in ccConfig\n> "},
        {"upload\n", "upload: invalid args! Type 'help' for options\n> "},
    };
    for (const Case& c : cases) {
        std::string got = line(c.sent);
        // A null answer means that only the start is compared: rfind with position 0 can match
        // nowhere but at the beginning.
        if (c.answer)
            EXPECT_EQ(got, c.answer) << c.sent;
        else
            EXPECT_EQ(got.rfind("\nAvailable commands:\n", 0), 0u) << got;
    }
}

TEST_F(ConsoleProtocol, HelpListsCommandsWithAlignedTabs) {
    std::string help = line("help\n");
    // Tabs fill the name up to 24 columns: the 7 letters of "version" take three, the 8 of
    // "debugmsg" already fill one stop and take two, and a name of 24 takes none.
    EXPECT_NE(help.find("\tversion\t\t\tprint version string \n"), std::string::npos) << help;
    EXPECT_NE(help.find("\tdebugmsg\t\tWhether or not"), std::string::npos) << help;
    _console->addCommand(Console::Command("a_name_of_twenty_four_ch", "long one"));
    // A command with an empty help text can be registered but is left out of the listing.
    _console->addCommand(Console::Command("hidden", ""));
    help = line("help\n");
    EXPECT_NE(help.find("\ta_name_of_twenty_four_chlong one\n"), std::string::npos) << help;
    EXPECT_EQ(help.find("hidden"), std::string::npos);
}

TEST_F(ConsoleProtocol, SubCommandsGetTheWholeArgumentText) {
    Console::Command parent("p", "parent help", [this](int, const std::string& args) {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back("own:" + args);
    });
    // The sub-command's callback receives "go fast", its own name included, not just "fast". A
    // first word that matches no sub-command goes to the parent's callback, and "-h" prints the
    // help without calling either.
    parent.addSubCommand(Console::Command("go", "go help", [this](int, const std::string& args) {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back("go:" + args);
    }));
    _console->addCommand(parent);
    // line() waits for the prompt, so the callback has run before _calls is compared below.
    line("p go fast\n");
    line("p other\n");
    EXPECT_EQ(line("p -h\n"), "parent help\n\tgo\t\t\tgo help\n> ");
    std::lock_guard<std::mutex> lock(_mutex);
    EXPECT_EQ(_calls, (std::vector<std::string>{"go:go fast", "own:other"}));
}

TEST_F(ConsoleProtocol, SplitsOverlongLines) {
    // The text is 600 characters before the newline. The first 511 form one line, "echo " and 506
    // letters; the other 595 - 506 = 89 letters are then run as a command of their own, hence the
    // second prompt.
    std::string longLine = "echo " + std::string(595, 'a') + "\n";
    std::string got = line(longLine, 2);
    EXPECT_EQ(got, "[" + std::string(506, 'a') + "]\n> Unknown command " + std::string(89, 'a') +
                       ". Type 'help' for options\n> ");
}

TEST_F(ConsoleProtocol, ForwardsLogLinesWhileDebugmsgIsOn) {
    EXPECT_EQ(line("debugmsg\n"), "Debug message is: off\n> ");
    EXPECT_EQ(line("debugmsg on\n"), "> ");
    EXPECT_TRUE(_console->isForwarding());
    cairn::log("forwarded %d", 42);
    // A forwarded line is not the answer to a command, so the test waits for its content and not
    // for a prompt.
    EXPECT_NE(_client.readUntil("forwarded 42\n").find("forwarded 42\n"), std::string::npos);
    EXPECT_EQ(line("debugmsg off\n"), "> ");
    EXPECT_FALSE(_console->isForwarding());
}

TEST_F(ConsoleProtocol, ExitClosesTheConnectionAndSkipsTheRest) {
    _client.send("exit|echo never\n");
    // Waiting for the close comes first; looked at earlier, _calls might be empty merely because
    // the line had not been handled yet.
    EXPECT_TRUE(_client.closedByPeer());
    std::lock_guard<std::mutex> lock(_mutex);
    EXPECT_TRUE(_calls.empty());
}

TEST_F(ConsoleProtocol, RefusesASecondLoopAndRestartsAfterStop) {
    test::LogCapture log;
    int port = 0;
    int other = test::listenOnLoopback(&port);
    EXPECT_FALSE(_console->listenOnFileDescriptor(other));
    EXPECT_TRUE(log.contains("Console already started. 'stop' it before calling 'listen' again"));
    close(other);
    // The refused call must leave the running loop and its connected client as they were.
    EXPECT_EQ(line("version\n"), "cairn-3.17\n> ");

    _console->stop();
    EXPECT_FALSE(_console->isRunning());
    int fd = test::listenOnLoopback(&port);
    ASSERT_TRUE(_console->listenOnFileDescriptor(fd));
    // The fixture's client belonged to the stopped loop, so a new one shows that the same console
    // object serves again.
    test::ConsoleClient again;
    ASSERT_TRUE(again.connectTo("127.0.0.1", port));
    EXPECT_EQ(again.readPrompts(1), "> ");
}

TEST_F(ConsoleProtocol, AHalfSentLineCannotHoldTheConsole) {
    _client.send("vers");  // and nothing more
    test::ConsoleClient other;
    int port = 0;
    {
        // The fixture's port: connect a second client to the same console.
        sockaddr_in a{};
        // SetUp keeps the port in a local variable, so it is read back from the peer address of
        // the connected client.
        socklen_t len = sizeof(a);
        getpeername(_client.fd(), reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ASSERT_TRUE(other.connectTo("127.0.0.1", port));
    other.send("version\n");
    // The stalled client is dropped after the line time-out; then the
    // other one is served.
    std::string got = other.readUntil("cairn-3.17\n", 8000);
    EXPECT_NE(got.find("cairn-3.17\n"), std::string::npos) << got;
    EXPECT_TRUE(_client.closedByPeer(1000));
}

TEST(ConsoleUtility, SplitTrimAndIsFloat) {
    using U = Console::Utility;
    // A leading or doubled separator yields an empty piece, a trailing one does not, and empty
    // text yields no pieces at all.
    EXPECT_EQ(U::split("a||b|", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(U::split("|a", '|'), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(U::split("", '|').empty());
    std::string t = " \t x y\r\n\v\f";
    EXPECT_EQ(U::trim(t), "x y");
    for (const char* yes : {"1", "-2.5", "1e3", ".5"}) EXPECT_TRUE(U::isFloat(yes)) << yes;
    // The whole text has to be the number: a blank on either side or a trailing letter is enough
    // to refuse it.
    for (const char* no : {"", " 1", "1 ", "a", "1x"}) EXPECT_FALSE(U::isFloat(no)) << no;
}

namespace {

// Has the kernel choose a port, then closes the socket so that listenOnTCP can bind that number
// itself.
int consoleFreeTcpPort() {
    int port = 0;
    int fd = test::listenOnLoopback(&port);
    close(fd);
    return port;
}

// A local address that is not loopback, or empty when the host has none.
std::string consoleNonLoopbackIpv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, and the list also holds other families, so both
        // are skipped before the cast.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        auto* sin = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        // The top byte is compared because all of 127.x.x.x is loopback, not just 127.0.0.1.
        if ((ntohl(sin->sin_addr.s_addr) >> 24) == 127) continue;
        char text[16];
        inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text));
        found = text;
        break;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

TEST(ConsoleListen, TcpListensOnLoopbackUnlessAskedOtherwise) {
    Console* console = new Console();
    int port = consoleFreeTcpPort();
    test::LogCapture log;
    ASSERT_TRUE(console->listenOnTCP(port));
    EXPECT_TRUE(log.contains("server is listening on"));
    EXPECT_TRUE(log.contains("::1") || log.contains("127.0.0.1")) << log.lines().back();
    {
        test::ConsoleClient client;
        // The console may have bound either loopback family, so the client has to dial the one it
        // reports.
        ASSERT_TRUE(client.connectTo(console->isIpv6Server() ? "::1" : "127.0.0.1", port));
        EXPECT_EQ(client.readPrompts(1), "> ");
    }
    std::string outside = consoleNonLoopbackIpv4();
    // A host without an outside address cannot run this check, so it is left out there instead of
    // failing.
    if (!outside.empty()) {
        test::ConsoleClient stranger;
        EXPECT_FALSE(stranger.connectTo(outside, port)) << outside;
    }
    console->stop();

    // An explicit address is honoured.
    console->setBindAddress("127.0.0.1");
    port = consoleFreeTcpPort();
    ASSERT_TRUE(console->listenOnTCP(port));
    EXPECT_FALSE(console->isIpv6Server());
    test::ConsoleClient client;
    ASSERT_TRUE(client.connectTo("127.0.0.1", port));
    EXPECT_EQ(client.readPrompts(1), "> ");
    console->release();
}

TEST(ConsoleListen, ReportsAnAddressItCannotUse) {
    Console* console = new Console();
    console->setBindAddress("not-an-address");
    test::LogCapture log;
    EXPECT_FALSE(console->listenOnTCP(consoleFreeTcpPort()));
    EXPECT_TRUE(log.contains("net_listen error for"));
    // A failed listen leaves the console stopped, so it can be released without a stop() first.
    EXPECT_FALSE(console->isRunning());
    console->release();
}
