// The console's built-in commands against a running Director: engine work
// is queued for the main thread and happens during the next frames.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleClient.h"
#include "NullGLView.h"
#include "TestSupport.h"
#include "core/Console.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

class ConsoleCommands : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        _director = Director::getInstance();
        _view = new test::NullGLView();
        _view->setFrameSize(64, 64);
        _view->setDesignResolutionSize(64, 64, ResolutionPolicy::STRETCH);
        _director->setOpenGLView(_view);
        _scene = Scene::create();
        _director->runWithScene(_scene);
        frames(_framesBeforeListening);

        // Uploads go to the writable folder as it is when listening starts.
        FileUtils::getInstance()->setWritablePath(_writable.path());
        int port = 0;
        int fd = test::listenOnLoopback(&port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(_director->getConsole()->listenOnFileDescriptor(fd));
        ASSERT_TRUE(_client.connectTo("127.0.0.1", port));
        ASSERT_EQ(_client.readPrompts(1), "> ");
    }
    void TearDown() override {
        _director->getConsole()->stop();
        if (_listener) _director->getEventDispatcher()->removeEventListener(_listener);
        _director->end();
        _director->mainLoop(1.0f / 60);
        _view->release();
        test::GLTest::TearDown();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) _director->mainLoop(1.0f / 60);
    }
    // Runs frames until `done` holds (the console thread queues the work
    // at its own pace).
    bool framesUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Sends a line whose answer comes from the engine thread after the
    // console's own prompt.
    std::string engineLine(const std::string& text) {
        _client.send(text);
        // No frame runs before the console's own prompt is in, so the
        // engine thread's output cannot overtake it.
        std::string got = _client.readPrompts(1);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (std::chrono::steady_clock::now() < deadline) {
            frames(1);
            got += _client.readPrompts(1, 20);
            size_t prompts = 0;
            for (size_t at = got.find("> "); at != std::string::npos; at = got.find("> ", at + 2)) ++prompts;
            if (prompts >= 2) break;
        }
        return got;
    }

    struct Seen {
        std::string phase;
        int id;
        float x, y;
    };
    // On `node`'s place in the scene graph, or, without one, before it all.
    void listenToTouches(Node* node = nullptr) {
        _listener = EventListenerTouchOneByOne::create();
        _listener->onTouchBegan = [this](Touch* t, Event*) {
            record("began", t);
            return true;
        };
        _listener->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        _listener->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        if (node)
            _director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, node);
        else
            _director->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    void record(const char* phase, Touch* t) {
        Vec2 p = t->getLocationInView();
        _seen.push_back({phase, t->getID(), p.x, p.y});
    }

    int _framesBeforeListening = 2;
    Director* _director = nullptr;
    test::NullGLView* _view = nullptr;
    Scene* _scene = nullptr;
    test::TempDir _writable;
    test::ConsoleClient _client;
    EventListenerTouchOneByOne* _listener = nullptr;
    std::vector<Seen> _seen;
};

}  // namespace

TEST_F(ConsoleCommands, FpsIsSwitchedOnTheEngineThread) {
    EXPECT_EQ(engineLine("fps\n"), "> FPS is: off\n> ");
    _client.send("fps on\n");
    EXPECT_EQ(_client.readPrompts(1), "> ");
    EXPECT_TRUE(framesUntil([this] { return _director->isDisplayStats(); }));
    EXPECT_EQ(engineLine("fps\n"), "> FPS is: on\n> ");
    // Anything but exactly "on" turns it off.
    _client.send("fps on now\n");
    EXPECT_EQ(_client.readPrompts(1), "> ");
    EXPECT_TRUE(framesUntil([this] { return !_director->isDisplayStats(); }));
    EXPECT_EQ(_client.readPrompts(1, 50), "");

    // The Director's frame-time filter is process-wide and only runs while
    // the statistics show; decay it to what a fresh process has, for the
    // tests that come after this one.
    _director->setDisplayStats(true);
    for (int i = 0; i < 300; ++i) _director->mainLoop(0.0f);
    _director->setDisplayStats(false);
}

TEST_F(ConsoleCommands, VersionConfigAndProjection) {
    _client.send("version\n");
    EXPECT_EQ(_client.readPrompts(1), "cairn-3.17\n> ");
    std::string config = engineLine("config\n");
    EXPECT_NE(config.find("cairn.version: cairn-3.17"), std::string::npos) << config;
    EXPECT_NE(config.find("gl.max_texture_size"), std::string::npos) << config;
    EXPECT_EQ(engineLine("projection\n"), "> Current projection: 3d\n> ");
    std::string textures = engineLine("texture\n");
    EXPECT_EQ(textures, "> " + _director->getTextureCache()->getCachedTextureInfo() + "> ");
    _client.send("projection 2d\n");
    _client.readPrompts(1);
    EXPECT_TRUE(framesUntil([this] { return _director->getProjection() == Director::Projection::_2D; }));
}

TEST_F(ConsoleCommands, ATapReachesATouchListener) {
    listenToTouches();
    _client.send("touch tap 10 20\n");
    EXPECT_EQ(_client.readPrompts(1), "> ");
    ASSERT_TRUE(framesUntil([this] { return _seen.size() >= 2; }));
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_EQ(_seen[0].phase, "began");
    EXPECT_EQ(_seen[1].phase, "ended");
    EXPECT_EQ(_seen[0].id, _seen[1].id);
    EXPECT_FLOAT_EQ(_seen[0].x, 10.0f);
    EXPECT_FLOAT_EQ(_seen[0].y, 20.0f);

    for (const char* bad : {"touch tap 10\n", "touch tap a b\n", "touch swipe 0 0 1e30 0\n"}) {
        _client.send(bad);
        EXPECT_EQ(_client.readPrompts(1), "touch: invalid arguments.\n> ") << bad;
    }
}

// The console listens before the first frame: the scene is run, but no
// frame has started it yet.
class ConsoleCommandsBeforeTheFirstFrame : public ConsoleCommands {
protected:
    ConsoleCommandsBeforeTheFirstFrame() { _framesBeforeListening = 0; }
};

// The first frame's update comes before its switch to the scene, whose
// listeners are off until then: a tap the console had taken by then was
// lost. It lands in the scene, and what was sent after it still follows it.
TEST_F(ConsoleCommandsBeforeTheFirstFrame, ATapLandsInTheSceneAboutToStart) {
    ASSERT_EQ(_director->getRunningScene(), nullptr);
    listenToTouches(_scene);
    _client.send("touch tap 10 20\ndirector pause\n");
    EXPECT_EQ(_client.readPrompts(2), "> > ");
    ASSERT_TRUE(framesUntil([this] { return _seen.size() >= 2 || _director->isPaused(); }));
    frames(1);
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_EQ(_seen[0].phase, "began");
    EXPECT_FLOAT_EQ(_seen[0].x, 10.0f);
    EXPECT_EQ(_seen[1].phase, "ended");
    EXPECT_TRUE(_director->isPaused());
    _director->resume();

    // Once the scene runs, a swipe lands move by move as before.
    _seen.clear();
    _client.send("touch swipe 0 0 3 0\n");
    _client.readPrompts(1);
    ASSERT_TRUE(framesUntil([this] { return !_seen.empty() && _seen.back().phase == "ended"; }));
    EXPECT_EQ(_seen.size(), 4u);
}

TEST_F(ConsoleCommands, ASwipeMovesOnePointAtATime) {
    listenToTouches();
    _client.send("touch swipe 0 0 10 0\n");
    _client.readPrompts(1);
    ASSERT_TRUE(framesUntil([this] { return !_seen.empty() && _seen.back().phase == "ended"; }));
    ASSERT_EQ(_seen.size(), 11u);
    EXPECT_EQ(_seen.front().phase, "began");
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(_seen[i].phase, "moved");
        EXPECT_FLOAT_EQ(_seen[i].x, static_cast<float>(i));
        EXPECT_FLOAT_EQ(_seen[i].y, 0.0f);
    }
    EXPECT_FLOAT_EQ(_seen.back().x, 10.0f);
}

TEST_F(ConsoleCommands, DirectorPauseAndResume) {
    _client.send("director\n");
    EXPECT_EQ(_client.readPrompts(1), "> ");
    _client.send("director pause\n");
    _client.readPrompts(1);
    ASSERT_TRUE(framesUntil([this] { return _director->isPaused(); }));
    // The Scheduler is held now; resume still arrives.
    _client.send("director resume\n");
    _client.readPrompts(1);
    EXPECT_TRUE(framesUntil([this] { return !_director->isPaused(); }));
    _client.send("director stop\n");
    _client.readPrompts(1);
    ASSERT_TRUE(framesUntil([this] { return !_director->isValid(); }));
    _client.send("director start\n");
    _client.readPrompts(1);
    EXPECT_TRUE(framesUntil([this] { return _director->isValid(); }));
}

// Commands sent back to back take effect in the order sent, though some are
// the Scheduler's work and the others act at the Director's next pass: a
// start that overtook its stop left the run stopped for good.
TEST_F(ConsoleCommands, DirectorCommandsSentTogetherActInTheirOrder) {
    struct Case {
        const char* lines;
        int prompts;
        bool valid;
        bool paused;
    };
    const Case cases[] = {
        {"director stop\ndirector start\n", 2, true, false},
        {"director pause\ndirector resume\n", 2, true, false},
        {"director stop\ndirector start\ndirector stop\n", 3, false, false},
        {"director pause\ndirector resume\ndirector pause\n", 3, true, true},
        {"director pause\ndirector stop\ndirector resume\ndirector start\n", 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Every line is queued once its prompt is back.
        _client.send(c.lines);
        _client.readPrompts(c.prompts);
        frames(8);
        EXPECT_EQ(_director->isValid(), c.valid);
        EXPECT_EQ(_director->isPaused(), c.paused);
        _director->resume();
        _director->startAnimation();
        frames(2);
    }
    // A stopped Director starts at once, with the tap sent before the
    // start following it.
    _client.send("director stop\n");
    _client.readPrompts(1);
    ASSERT_TRUE(framesUntil([this] { return !_director->isValid(); }));
    _client.send("fps on\ndirector start\n");
    _client.readPrompts(2);
    frames(1);
    EXPECT_TRUE(_director->isValid());
    EXPECT_TRUE(framesUntil([this] { return _director->isDisplayStats(); }));
    _director->setDisplayStats(false);
}

TEST_F(ConsoleCommands, SceneGraphAndResolution) {
    Node* child = Node::create();
    _scene->addChild(child);
    std::string graph = engineLine("scenegraph\n");
    // The scene's own children (its default camera among them) come first.
    std::string expected = "> \n " + _scene->getDescription() + "\n";
    int total = 1;
    for (Node* n : _scene->getChildren()) {
        expected += "- " + n->getDescription() + "\n";
        ++total;
    }
    expected += "Total Nodes: " + std::to_string(total) + "\n> ";
    EXPECT_EQ(graph, expected);
    EXPECT_NE(graph.find("- " + child->getDescription() + "\n"), std::string::npos);

    std::string report = engineLine("resolution\n");
    EXPECT_NE(report.find("Window Size:\n\t64 x 64 (points)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Resolution Policy: 0\n"), std::string::npos) << report;
    _client.send("resolution 32 48 2\n");
    _client.readPrompts(1);
    EXPECT_TRUE(framesUntil([this] { return _view->getDesignResolutionSize().width == 32.0f; }));
    EXPECT_EQ(static_cast<int>(_view->getResolutionPolicy()), 2);
}

TEST_F(ConsoleCommands, UploadWritesOnlyIntoTheWritableFolder) {
    const test::TempDir& writable = _writable;
    _client.send("upload a.txt YWJj\n");
    EXPECT_EQ(_client.readPrompts(1), "> ");
    std::ifstream in(writable.file("a.txt"), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "abc");

    // A separator in the name is refused; the rest of the line is read as
    // the next line.
    _client.send("upload ../b.txt YWJj\n");
    EXPECT_EQ(_client.readPrompts(2),
              "upload: invalid file name!\n> Unknown command b.txt YWJj. Type 'help' for options\n> ");
    EXPECT_FALSE(std::ifstream(writable.path() + "../b.txt").good());
    _client.send("upload .. YWJj\n");
    EXPECT_EQ(_client.readPrompts(2), "can't create file!\n> Unknown command YWJj. Type 'help' for options\n> ");
}
