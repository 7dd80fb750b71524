// Scene triggers, handed to a script engine as JSON text or built here from
// test-registered condition and action classes, and the controller's input
// delegate switching its listeners.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "base/JsonDocument.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouch.h"
#include "core/ScriptSupport.h"
#include "director/Director.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/loaders/SceneReader.h"
#include "files/FileUtils.h"
#include "image/Device.h"
#include "platform/DeviceServices.h"
#include "scene2d/EventDispatcher.h"

using namespace cairn;

namespace {

// The factory creates the conditions and actions, so the tests hold no pointers to them and they
// report through this shared list. SetUp empties it, and a test that dispatches several events
// clears it in between, so that each expectation sees the entries of one step.
std::vector<std::string> g_triggerLog;

// Conditions answer by their class; every question and action is logged.
template <bool Answer>
class TriggerTestCondition : public studio::BaseTriggerCondition {
public:
    // Registered with the object factory in SetUp. The instance is autoreleased, so whoever wants
    // to keep it past the current pool has to retain it.
    static Ref* createInstance() {
        auto* c = new TriggerTestCondition();
        c->autorelease();
        return c;
    }
    void serialize(const rapidjson::Value& v) override {
        // HasMember comes first because rapidjson's operator[] asserts on a missing key, and
        // IsString guards GetString in the same way. A condition without a usable tag still logs,
        // as "ask ?".
        _name = v.HasMember("tag") && v["tag"].IsString() ? v["tag"].GetString() : "?";
    }
    bool detect() override {
        // Logged before answering, so a refusal leaves the same trace as a consent and the log
        // shows exactly which conditions were asked.
        g_triggerLog.push_back("ask " + _name);
        return Answer;
    }
    std::string _name;
};

class TriggerTestAction : public studio::BaseTriggerAction {
public:
    static Ref* createInstance() {
        auto* a = new TriggerTestAction();
        a->autorelease();
        return a;
    }
    void serialize(const rapidjson::Value& v) override {
        _name = v.HasMember("tag") && v["tag"].IsString() ? v["tag"].GetString() : "?";
    }
    void done() override { g_triggerLog.push_back("run " + _name); }
    std::string _name;
};

// A script engine whose one working method is parseConfig; the other overrides do nothing and
// return 0 or false so that the class can be instantiated.
class TriggerTestEngine : public ScriptEngineProtocol {
public:
    // Keeps the pointer and copies nothing, so entries appear directly in the test's own vector.
    explicit TriggerTestEngine(std::vector<std::string>* configs) : _configs(configs) {}
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int reallocateScriptHandler(int) override { return 0; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int sendEvent(ScriptEvent*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType type, const char* str) override {
        // Type and text are joined into one string, so a single comparison covers both: type 1
        // with the text [] is stored as "1 []".
        _configs->push_back(std::to_string(int(type)) + " " + str);
        return true;
    }

private:
    std::vector<std::string>* _configs;
};

class TriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_triggerLog.clear();
        studio::SceneReader::destroyInstance();
        auto* f = ObjectFactory::getInstance();
        // The registered string is what "classname" in the JSON refers to. One template is
        // registered under two names, and its argument fixes the answer: YesCondition detects
        // true, NoCondition false.
        f->registerType(ObjectFactory::TypeEntry("YesCondition", &TriggerTestCondition<true>::createInstance));
        f->registerType(ObjectFactory::TypeEntry("NoCondition", &TriggerTestCondition<false>::createInstance));
        f->registerType(ObjectFactory::TypeEntry("LogAction", &TriggerTestAction::createInstance));
    }
    void TearDown() override {
        // With an engine installed, triggers go to its parseConfig and not to TriggerMng, so one
        // left behind would change how the following tests parse.
        ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
        studio::TriggerMng::destroyInstance();
    }
    // A trigger's event id is the name of a custom event in decimal text: {"id":21} is reached by
    // dispatching "21".
    static void dispatch(const char* name) { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name); }
};

// Trigger 1 has no conditions and runs unconditionally. Triggers 2 and 3 share event 22 and differ
// in whether a condition of theirs answers true.
TEST_F(TriggersTest, NativeTriggersAskTheirConditionsAndRunTheirActions) {
    cairn::JsonDocument doc;
    doc.Parse<0>(R"({"Triggers":[
        {"id":1,"actions":[{"classname":"LogAction","tag":"always"}],"events":[{"id":21},{"id":-1}]},
        {"id":2,"conditions":[{"classname":"YesCondition","tag":"yes"},{"classname":"NoCondition","tag":"later"}],
         "actions":[{"classname":"LogAction","tag":"allowed"}],"events":[{"id":22}]},
        {"id":3,"conditions":[{"classname":"NoCondition","tag":"no"},{"tag":"nameless"}],
         "actions":[{"classname":"LogAction","tag":"refused"}],"events":[{"id":22}]}
    ]})");
    auto* mng = studio::TriggerMng::getInstance();
    mng->parse(doc);
    ASSERT_EQ(mng->triggerCount(), 3u);
    // The negative event id registers nothing.
    EXPECT_EQ(mng->getTriggerObj(1)->listenerCount(), 1u);
    // Two dispatches give two runs, so a trigger stays registered after it has fired.
    dispatch("21");
    dispatch("21");
    EXPECT_EQ(g_triggerLog, (std::vector<std::string>{"run always", "run always"}));
    g_triggerLog.clear();
    // Trigger 2 asks "yes", gets true and runs "allowed" without asking "later": one true
    // condition is enough. Trigger 3 asks "no" and gets false; its other condition has no
    // classname, so it never becomes an object or logs, and "refused" does not run.
    dispatch("22");
    // The first true condition stops the asking.
    std::sort(g_triggerLog.begin(), g_triggerLog.end());
    EXPECT_EQ(g_triggerLog, (std::vector<std::string>{"ask no", "ask yes", "run allowed"}));
    g_triggerLog.clear();
    // Removing the triggers must also take their listeners off the dispatcher, otherwise the two
    // dispatches below would still fill the log.
    mng->removeAll();
    dispatch("21");
    dispatch("22");
    EXPECT_TRUE(g_triggerLog.empty());
}

// A registered name of the wrong kind counts as unusable too: LogAction stands here among the
// conditions and YesCondition among the actions. For the repeated id 4 the first definition wins.
TEST_F(TriggersTest, UnusableClassesAndRepeatedIdsAreDroppedWithALogLine) {
    cairn::JsonDocument doc;
    doc.Parse<0>(R"({"Triggers":[
        {"id":4,"conditions":[{"classname":"NoSuchClass"},{"classname":"LogAction"}],
         "actions":[{"classname":"YesCondition"},{"classname":"LogAction","tag":"first"}],"events":[{"id":23}]},
        {"id":4,"actions":[{"classname":"LogAction","tag":"repeat"}],"events":[{"id":23}]}
    ]})");
    // Has to exist before parse, because the messages are written while parsing.
    test::LogCapture log;
    studio::TriggerMng::getInstance()->parse(doc);
    EXPECT_TRUE(log.contains("NoSuchClass"));
    EXPECT_TRUE(log.contains("defined twice"));
    EXPECT_EQ(studio::TriggerMng::getInstance()->triggerCount(), 1u);
    dispatch("23");
    // No usable condition is left, so the first trigger runs; the repeat never does.
    EXPECT_EQ(g_triggerLog, (std::vector<std::string>{"run first"}));
}

TEST_F(TriggersTest, AScriptEngineGetsTheTriggersAsCompactJsonOnce) {
    std::vector<std::string> configs;
    ScriptEngineManager::getInstance()->setScriptEngine(new TriggerTestEngine(&configs));
    auto* files = FileUtils::getInstance();
    // A copy taken before the fixture path is added, so the last line of the test can put the old
    // list back.
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(test::fixturePath(""), true);
    // The return value is the engine in use so far, kept so that it can be reinstalled at the end.
    auto* previousAudio = SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(nullptr);
    class Silent : public SimpleAudio::SimpleAudioEngine {
    } silent;
    SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(&silent);

    // The same loader call takes the JSON and the binary form of a scene, and each load is
    // expected to hand its triggers to the engine.
    ASSERT_NE(studio::SceneReader::getInstance()->createNodeWithSceneFile("studio_scene/scene.json"), nullptr);
    ASSERT_NE(studio::SceneReader::getInstance()->createNodeWithSceneFile("studio_scene/scene.csb"), nullptr);
    // One entry per load, in load order. Keys absent from the source stay absent, as with trigger
    // 2, which has no "conditions", while empty arrays are kept as [].
    const std::vector<std::string> want = {
        R"(1 [{"id":1,"events":[{"id":3}],"conditions":[],"actions":[]},{"id":2,"events":[{"id":4}]},)"
        R"({"id":3,"events":[{"id":5}]}])",
        // The binary triggers as converted: whole numbers become integers,
        // string nodes stay strings.
        R"(1 [{"id":9,"conditions":[{"classname":"TestCondition","dataitems":[{"key":"whole","value":2},)"
        R"({"key":"half","value":2.5},{"key":"text","value":"2"}]}],)"
        R"("actions":[{"classname":"TestAction","dataitems":[]}],"events":[{"id":3},{"id":7}]}])"};
    // Comparing the whole vector also proves that each load called parseConfig exactly once.
    EXPECT_EQ(configs, want);
    // The engine took the triggers over, so none were registered natively as well.
    EXPECT_EQ(studio::TriggerMng::getInstance()->triggerCount(), 0u);

    // The silent engine is a local of this test, so the global pointer has to leave it before the
    // function returns.
    SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(previousAudio);
    files->setSearchPaths(paths);
}

// ---- input delegate ----------------------------------------------------------

// Reads a listener's fixed priority, which only the dispatcher's side sees.
struct InputDelegatePriority : EventListener {
    static int of(const EventListener* l) {
        // Naming the member through the derived struct satisfies protected access, while the
        // pointer's type still belongs to EventListener. It can therefore be applied to any
        // listener, and no InputDelegatePriority object is ever needed.
        int (EventListener::*get)() const = &InputDelegatePriority::getFixedPriority;
        return (l->*get)();
    }
};

class InputDelegateProbe : public studio::ComController {
public:
    // Not autoreleased: the tests end it with their release.
    static InputDelegateProbe* make() {
        auto* p = new InputDelegateProbe();
        p->init();
        return p;
    }
};

TEST(InputDelegateTest, SwitchingRegistersOneListenerOfTheModeAndPriority) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* probe = InputDelegateProbe::make();
    EXPECT_FALSE(probe->isTouchEnabled());
    EXPECT_FALSE(probe->isKeypadEnabled());
    EXPECT_FALSE(probe->isAccelerometerEnabled());
    EXPECT_EQ(probe->getTouchMode(), Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_EQ(probe->getTouchPriority(), -1);

    probe->setTouchEnabled(true);
    auto* all = dynamic_cast<EventListenerTouchAllAtOnce*>(probe->touchListener());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(InputDelegatePriority::of(all), -1);
    // Changing the mode while touch is on replaces the listener at once: the same accessor now
    // yields the other class, with the priority carried over.
    probe->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    auto* one = dynamic_cast<EventListenerTouchOneByOne*>(probe->touchListener());
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->isSwallowTouches());
    EXPECT_EQ(InputDelegatePriority::of(one), -1);
    // Both arguments are null, so the default handler has to accept the touch without looking at
    // either.
    EXPECT_TRUE(one->onTouchBegan(nullptr, nullptr));

    // Switched off, the field lets go of the listener the dispatcher dropped.
    probe->setTouchEnabled(false);
    EXPECT_EQ(probe->touchListener(), nullptr);
    // While touch is off a new priority is merely stored. No listener appears until the next
    // enabling, which then uses 5.
    probe->setTouchPriority(5);
    EXPECT_EQ(probe->touchListener(), nullptr);
    probe->setTouchEnabled(true);
    EXPECT_EQ(InputDelegatePriority::of(probe->touchListener()), 5);

    probe->setKeypadEnabled(true);
    // Enabling twice must keep the same listener; a second registration would outlive the
    // disabling and be caught by the hasEventListener check below.
    EventListener* keys = probe->keyboardListener();
    probe->setKeypadEnabled(true);
    EXPECT_EQ(probe->keyboardListener(), keys);
    probe->setKeypadEnabled(false);
    EXPECT_EQ(probe->keyboardListener(), nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    // Touch is still on, in ONE_BY_ONE mode, so the probe's destruction has to take that listener
    // off the dispatcher.
    probe->release();
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
}

}  // namespace

namespace {

// The sensor is shared, so a probe's destruction may stop it only if that probe had switched it
// on. The two halves cover a probe that did not and one that did.
TEST(InputDelegateTest, OnlyTheDelegateThatStartedTheSensorStopsIt) {
    auto& sensor = os::MotionSensor::shared();
    Device::setAccelerometerEnabled(true);  // someone else's use of the sensor
    InputDelegateProbe::make()->release();
    // A probe that never switched the accelerometer on leaves it running.
    EXPECT_TRUE(sensor.isActive());
    // Stopped again, so that the activity seen below can come only from the probe.
    Device::setAccelerometerEnabled(false);

    auto* probe = InputDelegateProbe::make();
    probe->setAccelerometerEnabled(true);
    EXPECT_TRUE(sensor.isActive());
    ASSERT_NE(probe->accelerometerListener(), nullptr);
    EXPECT_EQ(InputDelegatePriority::of(probe->accelerometerListener()), -1);
    // Released without being disabled first: the destructor itself has to stop the sensor.
    probe->release();
    EXPECT_FALSE(sensor.isActive());
}

}  // namespace
