// The timeline cache over buffers made by flatc from the fixtures' JSON
// (tests/fixtures/timeline/make_fixtures.py), the JSON form, the loader's
// entry points and damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "files/FileUtils.h"

namespace cairn {
namespace {

using namespace studio::timeline;

// Every test works on the process-wide cache and destroys it afterwards. Entries are keyed by name
// and stay until removed, so without that an action cached by one test could answer another test's
// request for the same name.
class TimelineCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache = ActionTimelineCache::getInstance(); }
    // The tests never release the actions and nodes they are handed. Clearing the current pool
    // drops the references left in it, so nothing autoreleased here reaches into the next test.
    void TearDown() override {
        ActionTimelineCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    static std::string fixture(const std::string& name) { return test::fixturePath("timeline/" + name); }
    // The bytes have to be copied: most callers pass a temporary string that is gone before the
    // returned Data is used. The length is passed explicitly because a buffer may hold zero bytes
    // anywhere.
    static Data dataOf(const std::string& bytes) {
        Data d;
        d.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        return d;
    }
    // Gives a test a file it may delete without touching the shared fixture. The name is appended
    // to dir.path() as it stands, so that path has to end in a separator. A failed write is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::string copyTo(const std::string& fixtureName, const std::string& as) {
        const std::string path = dir.path() + as;
        EXPECT_TRUE(dir.write(as, test::readFile(fixture(fixtureName))));
        return path;
    }
    ActionTimelineCache* cache = nullptr;
    test::TempDir dir;
};

TEST_F(TimelineCacheTest, AFileIsReadOnceAndEveryRequestGetsItsOwnCopy) {
    const std::string path = copyTo("timeline.csb", "scene.csb");
    ActionTimeline* first = cache->createAction(path);
    ActionTimeline* second = cache->createAction(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The copy has to be deep. Action, timeline and frame are compared level by level, because a
    // shared frame would let one running action change the node or state of another.
    EXPECT_NE(first, second);
    EXPECT_NE(first->getTimelines().at(0), second->getTimelines().at(0));
    EXPECT_NE(first->getTimelines().at(0)->getFrames().at(0), second->getTimelines().at(0)->getFrames().at(0));
    // The load calls hand out the cached master itself, so two calls give the same pointer, while
    // the create calls above give copies of it.
    EXPECT_EQ(cache->loadAnimationActionWithFlatBuffersFile(path), cache->loadAnimationActionWithFlatBuffersFile(path));

    // Gone from disk, still served from the cache: it was read once.
    std::remove(path.c_str());
    EXPECT_NE(cache->createAction(path), nullptr);
    // Dropping the entry sends the next request back to the disk, where the file no longer is. The
    // null that follows also shows that the request before it was answered from memory.
    cache->removeAction(path);
    EXPECT_EQ(cache->createAction(path), nullptr);
}

TEST_F(TimelineCacheTest, TheBufferGivesDurationSpeedClipsAndTimelinesInPropertyOrder) {
    ActionTimeline* action = cache->createActionWithFlatBuffersFile(fixture("timeline.csb"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 20);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1.0f);
    EXPECT_TRUE(action->IsAnimationInfoExists("walk"));
    EXPECT_EQ(action->getAnimationInfo("idle").startIndex, 12);
    EXPECT_EQ(action->getAnimationInfo("idle").endIndex, 20);

    // Listed Scale, Position, Alpha, an unknown property and an empty one:
    // sorted by name, the unknown one empty, the empty one left out.
    const auto& timelines = action->getTimelines();
    ASSERT_EQ(timelines.size(), 4);
    EXPECT_NE(dynamic_cast<AlphaFrame*>(timelines.at(0)->getFrames().at(0)), nullptr);
    EXPECT_TRUE(timelines.at(1)->getFrames().empty());
    EXPECT_NE(dynamic_cast<PositionFrame*>(timelines.at(2)->getFrames().at(0)), nullptr);
    EXPECT_NE(dynamic_cast<ScaleFrame*>(timelines.at(3)->getFrames().at(0)), nullptr);
    // The tag is set on all four timelines, the empty one included, so a timeline of an unknown
    // property still belongs to its node.
    for (Timeline* t : timelines) EXPECT_EQ(t->getActionTag(), 7);

    auto* alpha = static_cast<AlphaFrame*>(timelines.at(0)->getFrames().at(0));
    EXPECT_EQ(alpha->getAlpha(), 44);                     // 300, low byte
    EXPECT_EQ(alpha->getTweenType(), tweenfunc::Linear);  // its easing data is not read

    auto* position = static_cast<PositionFrame*>(timelines.at(2)->getFrames().at(0));
    EXPECT_EQ(position->getTweenType(), tweenfunc::CustomEasing);
    // The easing points arrive as one flat list of x, y pairs: (0, 0), (0.25, 0), (0.75, 1), (1,
    // 1).
    EXPECT_EQ(position->getEasingParams(), (std::vector<float>{0, 0, 0.25f, 0, 0.75f, 1, 1, 1}));
    auto* later = static_cast<PositionFrame*>(timelines.at(2)->getFrames().at(1));
    EXPECT_EQ(later->getFrameIndex(), 10u);
    EXPECT_EQ(later->getPosition(), Vec2(100, 50));
    // Easing belongs to the single frame. The first position frame has a custom curve, and the
    // second one on the same timeline is linear.
    EXPECT_EQ(later->getTweenType(), tweenfunc::Linear);
    auto* scale = static_cast<ScaleFrame*>(timelines.at(3)->getFrames().at(1));
    EXPECT_FLOAT_EQ(scale->getScaleX(), 3);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 5);
}

// In the buffer form a missing speed reads as 0, not as 1 as in the JSON form, so the action plays
// but its counter never leaves frame 0, whatever time is stepped in.
TEST_F(TimelineCacheTest, ABufferWithoutSpeedStandsStill) {
    ActionTimeline* action = cache->createActionWithFlatBuffersFile(fixture("no_speed.csb"));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.0f);
    Node* root = Node::create();
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0);
    for (int i = 0; i < 5; ++i) action->step(1 / 60.0f);
    EXPECT_EQ(action->getCurrentFrame(), 0);
}

// The JSON form yields no timelines here, only duration and speed. A file that leaves the speed
// out gets 1, so it runs at normal pace where a buffer without speed would stand still.
TEST_F(TimelineCacheTest, TheJsonFormGivesDurationAndSpeed) {
    ActionTimeline* action = cache->createAction(fixture("action.json"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 30);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.5f);
    EXPECT_TRUE(action->getTimelines().empty());
    ActionTimeline* plain = cache->createAction(fixture("no_speed_action.json"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getTimeSpeed(), 1.0f);
    EXPECT_EQ(plain->getDuration(), 12);
}

// What does not parse is an empty action, cached and unreported: a caller
// that goes on to run it finds an action, and the file is not read again.
TEST_F(TimelineCacheTest, AJsonTextThatDoesNotParseIsAnEmptyCachedAction) {
    // The capture opens before the first bad text and stays open past the missing files, so the
    // check on its lines further down covers every failure in between.
    test::LogCapture logs;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut.json", "{\"action\": {"},
        {"empty.json", ""},
        {"words.json", "not json at all"},
        {"list.json", "[1, 2, 3]"},
    };
    // The texts fail in different ways: one is cut short, one is empty, one is no JSON, and the
    // list is valid JSON whose root is not an object. All must end as the same empty action with
    // duration 0 and speed 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionTimeline* action = cache->createActionFromContent(c.name, c.text);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getDuration(), 0);
        EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1.0f);
        EXPECT_TRUE(action->getTimelines().empty());
        // The same name now comes with good text. A duration of 4 would mean that the text had
        // been parsed; 0 shows that the name was found in the cache and the new text ignored.
        ActionTimeline* master = cache->loadAnimationActionWithContent(c.name, "{\"action\": {\"duration\": 4}}");
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->getDuration(), 0) << "the empty action is the one cached";
        EXPECT_NE(master, action);
    }
    // A missing file reads as the empty text.
    ActionTimeline* missing = cache->createActionFromJson("no/such/file.json");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getDuration(), 0);
    // Equal pointers show that the empty action of a missing file is cached like any other, so the
    // second call does not build a new one.
    EXPECT_EQ(cache->loadAnimationActionWithFile("no/such/file.json"),
              cache->loadAnimationActionWithFile("no/such/file.json"));
    ASSERT_NE(cache->createAction("no/such/other.json"), nullptr);
    // The streamed part runs only when the expectation fails, and then there is at least one line,
    // so front() is not called on an empty list.
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();

    // Removing the name is what lets a corrected text through. The same call that gave an empty
    // action above now parses its text and gives a duration of 4.
    cache->removeAction("cut.json");
    ActionTimeline* fixed = cache->createActionFromContent("cut.json", "{\"action\": {\"duration\": 4}}");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getDuration(), 4);
}

// Every file written here holds good content for one of the two forms, so a null can only come
// from the name. The suffix is matched with its case: a.CSB holds the same bytes as a.csb and is
// still refused.
TEST_F(TimelineCacheTest, CreateActionChoosesByTheLastSuffix) {
    const std::string csb = test::readFile(fixture("timeline.csb"));
    const std::string json = test::readFile(fixture("action.json"));
    ASSERT_TRUE(dir.write("a.csb", csb));
    ASSERT_TRUE(dir.write("a.CSB", csb));
    // A name without a dot counts as its own suffix, so a file called just "csb" is read as a
    // buffer.
    ASSERT_TRUE(dir.write("csb", csb));
    ASSERT_TRUE(dir.write("a.ExportJson", json));
    ASSERT_TRUE(dir.write("a.json", json));
    ASSERT_TRUE(dir.write("a.txt", json));
    FileUtils* files = FileUtils::getInstance();
    // FileUtils is shared by the whole process, so its search paths are saved here and put back at
    // the end. The temporary directory has to be among them because the cases below use bare file
    // names.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(dir.path(), true);
    struct Case {
        const char* name;
        int duration;  // -1: null
    } cases[] = {{"a.csb", 20}, {"csb", 20}, {"a.ExportJson", 30}, {"a.json", 30}, {"a.CSB", -1}, {"a.txt", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionTimeline* action = cache->createAction(c.name);
        if (c.duration < 0) {
            EXPECT_EQ(action, nullptr);
        } else {
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->getDuration(), c.duration);
        }
        // The loader's entry point has to make the same choice as the cache: an action for the
        // first four names and null for the last two.
        ActionTimeline* viaLoader = CSLoader::createTimeline(c.name);
        EXPECT_EQ(viaLoader != nullptr, c.duration >= 0);
    }
    files->setSearchPaths(saved);
}

// Here the name is only a label, but its suffix still picks the parser. The same good bytes load
// as memory.csb and give null as memory.png. Empty data under a .json name gives the empty action,
// as an empty text does.
TEST_F(TimelineCacheTest, TheLoaderBuildsFromBytesInMemory) {
    const Data csb = dataOf(test::readFile(fixture("timeline.csb")));
    ActionTimeline* fromBytes = CSLoader::createTimeline(csb, "memory.csb");
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->getTimelines().size(), 4);
    ActionTimeline* fromText = CSLoader::createTimeline(dataOf("{\"action\": {\"duration\": 9}}"), "memory.json");
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->getDuration(), 9);
    EXPECT_EQ(CSLoader::createTimeline(csb, "memory.png"), nullptr);
    ActionTimeline* fromNothing = CSLoader::createTimeline(Data(), "empty.json");
    ASSERT_NE(fromNothing, nullptr);
    EXPECT_EQ(fromNothing->getDuration(), 0);
}

// `timelines` visibility timelines of `frames` frames each: every frame and
// timeline a table of its own, or one frame and one timeline named over and
// over by reference.
std::string timelineCacheTestVisibility(int timelines, int frames, bool shared) {
    flatbuffers::FlatBufferBuilder b;
    // The inner table is an argument, so it is finished before the frame table is started.
    // FlatBuffers needs that order, as a table cannot be built while another one is open.
    auto oneFrame = [&b] { return CreateCSBFrameTable(b, 0, 0, 0, 0, 0, 0, CreateCSBBoolFrameTable(b)); };
    auto oneTimeline = [&] {
        std::vector<flatbuffers::Offset<CSBFrameTable>> list;
        const auto sharedFrame = shared ? oneFrame() : flatbuffers::Offset<CSBFrameTable>();
        // In shared mode the list repeats a single offset, so each further frame costs only one
        // 4-byte entry. Otherwise every pass builds a new table. The null offset assigned above
        // for the second mode is never pushed.
        for (int i = 0; i < frames; ++i) list.push_back(shared ? sharedFrame : oneFrame());
        return CreateCSBTimelineTable(b, b.CreateString("VisibleForFrame"), 0, b.CreateVector(list));
    };
    std::vector<flatbuffers::Offset<CSBTimelineTable>> lines;
    const auto sharedLine = shared ? oneTimeline() : flatbuffers::Offset<CSBTimelineTable>();
    for (int i = 0; i < timelines; ++i) lines.push_back(shared ? sharedLine : oneTimeline());
    const auto action = CreateCSBNodeActionTable(b, 10, 1.0f, b.CreateVector(lines));
    b.Finish(CreateCSBRootTable(b, 0, 0, 0, 0, action,
                                b.CreateVector(std::vector<flatbuffers::Offset<CSBAnimationInfoTable>>())));
    // The builder owns the finished bytes and is destroyed on return, so they are copied out, with
    // their size given because they contain zeros.
    return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
}

// A frame named by reference is built once per reference: 40,000 frames
// from under 2 KB must be refused, the same count of tables of their own
// still loads.
TEST_F(TimelineCacheTest, FramesSharedByReferenceAreRefused) {
    const std::string shared = timelineCacheTestVisibility(200, 200, true);
    // Guards the test's own premise. The lists take about 200 * 4 + 200 * 4 = 1600 bytes, while
    // 40,000 separate frames would need 160,000 bytes for their list entries alone.
    ASSERT_LT(shared.size(), 2048u);
    {
        test::LogCapture logs;
        EXPECT_EQ(cache->createActionFromBuffer(dataOf(shared), "shared.csb"), nullptr);
        EXPECT_TRUE(logs.contains("shared.csb cannot be loaded: not a scene buffer"));
    }
    // The counterpart has 20 * 20 = 400 frames, with each table named once. It must load in full,
    // so the last timeline is checked for all its 20 frames.
    ActionTimeline* action =
        cache->createActionFromBuffer(dataOf(timelineCacheTestVisibility(20, 20, false)), "own.csb");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getTimelines().size(), 20u);
    EXPECT_EQ(action->getTimelines().at(19)->getFrames().size(), 20u);
}

TEST_F(TimelineCacheTest, DamagedBuffersGiveNullALogLineAndNoCacheEntry) {
    const std::string good = test::readFile(fixture("timeline.csb"));
    // The fixed seed makes the noise the same on every run, so a failure can be repeated. It is as
    // long as the good file, so its length cannot be what gets it refused.
    std::mt19937 random(73);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty", "", "no data"},
        {"truncated", good.substr(0, good.size() / 2), "not a scene buffer"},
        {"random bytes", noise, "not a scene buffer"},
        {"a timeline without its frame list", test::readFile(fixture("no_frames.csb")),
         "a \"Position\" timeline has no frame list"},
        {"a frame without the table its property needs", test::readFile(fixture("wrong_frame.csb")),
         "a \"Position\" frame has no point frame"},
        {"no action table", test::readFile(fixture("no_action.csb")), "no action table"},
    };
    // Each case reuses the name bad.csb on purpose. If one refused buffer left an entry behind,
    // the next request would be answered from the cache instead of giving null. The last three
    // cases are fixtures that lack one required part, and their messages name that part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture logs;
        EXPECT_EQ(cache->createActionFromBuffer(dataOf(c.bytes), "bad.csb"), nullptr);
        EXPECT_TRUE(logs.contains(std::string("bad.csb cannot be loaded: ") + c.logged));
    }
    // Nothing was cached under the name: good bytes load under it now.
    EXPECT_NE(cache->createActionFromBuffer(dataOf(good), "bad.csb"), nullptr);

    test::LogCapture logs;
    EXPECT_EQ(cache->createActionWithFlatBuffersFile(dir.path() + "missing.csb"), nullptr);
    EXPECT_TRUE(logs.contains("missing.csb cannot be loaded"));
}

// This path takes the editor's own .csd file and converts it before building the action. A
// finished .csb is not valid input for that conversion and gives null.
TEST_F(TimelineCacheTest, TheSimulatorPathConvertsTheEditorFile) {
    ActionTimeline* action = cache->createActionWithFlatBuffersForSimulator(test::fixturePath("studio/scenes/ui.csd"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 20);
    EXPECT_FALSE(action->getTimelines().empty());
    EXPECT_EQ(cache->createActionWithFlatBuffersForSimulator(fixture("timeline.csb")), nullptr);
}

}  // namespace
}  // namespace cairn
