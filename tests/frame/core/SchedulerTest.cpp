/*
 * Drives a Scheduler by hand, one update per frame, and checks what ran, in which order and with
 * what time step. Callbacks and script events append lines to the shared g_schedLog, which the
 * fixture's frame() empties before an update and returns after it. Most timer tests spend a first
 * frame only on starting the clock, because a new timer doesn't fire on the first update it sees.
 * Script tests install an engine that records events and released handlers, and the last tests
 * queue functions from other threads to run inside update().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"

using namespace cairn;

namespace {

std::vector<std::string> g_schedLog;

// Records the script timer events and the handler releases it receives.
class SchedTestEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref*) override {}
    // Keeps the order of releases, which the tests compare along with the handlers themselves.
    void removeScriptHandler(int handler) override { released.push_back(handler); }
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // Logs schedule events and then runs the onSchedule hook, so a test can change the scheduler
    // while its timer is still being dispatched. Other event types are answered with 1 but leave
    // no log line.
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kScheduleEvent) {
            auto* data = static_cast<SchedulerScriptData*>(event->data);
            g_schedLog.push_back("script " + std::to_string(data->handler) + " " + std::to_string(data->elapse));
            if (onSchedule) onSchedule(data->handler);
        }
        return 1;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
    void setCalledFromScript(bool flag) override { calledFromScript = flag; }
    bool isCalledFromScript() override { return calledFromScript; }
    std::vector<int> released;
    std::function<void(int)> onSchedule;
    bool calledFromScript = false;
};

// Answers node and action events, recording the action code it saw.
class SchedTestAnsweringEngine : public SchedTestEngine {
public:
    // The event type decides which struct data points to, so each cast must stay paired with its
    // type. The code is copied out at once because the event holds only a pointer to it. The base
    // class then supplies the answer of 1.
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kNodeEvent)
            lastCode = *static_cast<int*>(static_cast<BasicScriptData*>(event->data)->value);
        else if (event->type == kScriptActionEvent)
            lastCode = *static_cast<ActionObjectScriptData*>(event->data)->eventType;
        return SchedTestEngine::sendEvent(event);
    }
    int lastCode = -1;
};

class Target : public Ref {
public:
    // The scheduler may stay null unless stopSelf is set, as tick() uses it in no other case.
    explicit Target(std::string name, Scheduler* s = nullptr) : name(std::move(name)), scheduler(s) {}
    void update(float dt) { g_schedLog.push_back(name + " update " + std::to_string(dt)); }
    void tick(float dt) {
        g_schedLog.push_back(name + " tick " + std::to_string(dt));
        // Runs after the log line, so the tick that removes the timer still shows up in the log.
        if (stopSelf) scheduler->unschedule(CC_SCHEDULE_SELECTOR(Target::tick), this);
    }
    void tock(float dt) { g_schedLog.push_back(name + " tock " + std::to_string(dt)); }
    std::string name;
    Scheduler* scheduler;
    bool stopSelf = false;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_schedLog.clear();
        scheduler = new Scheduler();
    }
    // The order matters: releasing the scheduler and draining the pool can drop script entries,
    // and those report their handlers to the engine. The engine therefore has to go last.
    void TearDown() override {
        scheduler->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        ScriptEngineManager::destroyInstance();
    }
    // Returns a copy holding just this update's lines, so a later frame doesn't alter a result
    // already taken.
    std::vector<std::string> frame(float dt) {
        g_schedLog.clear();
        scheduler->update(dt);
        return g_schedLog;
    }
    Scheduler* scheduler = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrival) {
    Target a("a"), b("b"), c("c"), d("d"), sys("sys");
    scheduler->scheduleUpdate(&a, 0, false);
    scheduler->scheduleUpdate(&b, 0, false);
    scheduler->scheduleUpdate(&c, 5, false);
    scheduler->scheduleUpdate(&d, -1, false);
    // Scheduled last but expected first, which shows that the system priority comes ahead of -1.
    // The others follow in rising order, with a before b at priority 0 because a was added first.
    scheduler->scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false);
    EXPECT_EQ(frame(0.5f), (Log{"sys update 0.500000", "d update 0.500000", "a update 0.500000", "b update 0.500000",
                                "c update 0.500000"}));

    // Same priority again keeps the old callback; a new one moves it.
    scheduler->schedulePerFrame([](float) { g_schedLog.push_back("replaced"); }, &a, 0, false);
    // Moves b from 0 to 10, behind c at 5. The log line "a update" below, in place of "replaced",
    // shows that the earlier call for a changed nothing.
    scheduler->scheduleUpdate(&b, 10, false);
    scheduler->unscheduleUpdate(&sys);
    EXPECT_EQ(frame(1), (Log{"d update 1.000000", "a update 1.000000", "c update 1.000000", "b update 1.000000"}));

    scheduler->pauseTarget(&a);
    // The scale multiplies the frame time, so a frame of 1 reaches callbacks as 0.5. It stays in
    // force for the rest of the test.
    scheduler->setTimeScale(0.5f);
    EXPECT_EQ(frame(1), (Log{"d update 0.500000", "c update 0.500000", "b update 0.500000"}));
    scheduler->resumeTarget(&a);
    EXPECT_EQ(frame(1).size(), 4u);
}

TEST_F(SchedulerTest, RemovingEntriesDuringTheWalkIsSafe) {
    Target a("a"), b("b"), c("c");
    // Removes both the entry being run and the one the walk would step to next, so the walk has to
    // find its way on to c.
    scheduler->schedulePerFrame(
        [&](float) {
            g_schedLog.push_back("a");
            scheduler->unscheduleUpdate(&a);  // itself
            scheduler->unscheduleUpdate(&b);  // the next one
        },
        &a, 0, false);
    scheduler->scheduleUpdate(&b, 0, false);
    scheduler->schedulePerFrame(
        [&](float) {
            g_schedLog.push_back("c");
            scheduler->scheduleUpdate(&b, 0, false);
        },
        &c, 0, false);
    // c adds b again in this same frame, yet b must wait for the next one, where it runs behind c
    // as the later arrival.
    EXPECT_EQ(frame(1), (Log{"a", "c"}));
    EXPECT_EQ(frame(1), (Log{"c", "b update 1.000000"}));
}

TEST_F(SchedulerTest, TimerIntervalsRepeatsAndDelays) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<float> deltas;
        Log expected;
    };
    // In the first case the opening 0.6 is not counted and the next two add up to 1.2, giving one
    // tick. In the second, 0.35 holds three whole intervals of 0.1, so a single update ticks three
    // times. In the last, 1 + 1 reaches the delay and the tick reports 2, then one more second
    // completes an interval.
    const std::vector<Case> cases = {
        // The first update only starts the clock.
        {1.0f, CC_REPEAT_FOREVER, 0, {0.6f, 0.6f, 0.6f}, {"t tick 1.000000"}},
        // Catching up fires once per whole interval.
        {0.1f, CC_REPEAT_FOREVER, 0, {0, 0.35f}, {"t tick 0.100000", "t tick 0.100000", "t tick 0.100000"}},
        // Interval 0 fires once per frame with the frame's time.
        {0, CC_REPEAT_FOREVER, 0, {0, 0.25f, 0.5f}, {"t tick 0.250000", "t tick 0.500000"}},
        // repeat n fires n + 1 times.
        {0.1f, 0, 0, {0, 0.1f, 0.1f, 0.1f}, {"t tick 0.100000"}},
        {0.1f, 2, 0, {0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {"t tick 0.100000", "t tick 0.100000", "t tick 0.100000"}},
        // The delay comes first, then the interval.
        {1.0f, CC_REPEAT_FOREVER, 2.0f, {0, 1, 1, 1}, {"t tick 2.000000", "t tick 1.000000"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Target t("t", scheduler);
        scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &t, cases[i].interval, cases[i].repeat, cases[i].delay,
                            false);
        g_schedLog.clear();
        for (float d : cases[i].deltas) scheduler->update(d);
        EXPECT_EQ(g_schedLog, cases[i].expected) << "case " << i;
        // The scheduler is shared by all cases while t dies at the end of each pass, so its timer
        // must be gone before then.
        scheduler->unscheduleAllForTarget(&t);
    }
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfLetsTheNextOneRun) {
    Target t("t", scheduler);
    // Both timers belong to one target, so tick removes itself from the list being walked. tock
    // must neither be skipped in that frame nor lost afterwards.
    t.stopSelf = true;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &t, 0, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tock), &t, 0, false);
    frame(0);
    EXPECT_EQ(frame(1), (Log{"t tick 1.000000", "t tock 1.000000"}));
    EXPECT_EQ(frame(1), (Log{"t tock 1.000000"}));
}

TEST_F(SchedulerTest, RescheduleAndPausedArgumentOfKnownTarget) {
    Target t("t", scheduler);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &t, 1.0f, false);
    frame(0);
    // Brings the timer to 0.9 of its 1.0 second, just short of firing.
    frame(0.9f);
    // Same selector: restarted with the new interval; the paused argument
    // of a known target is ignored.
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &t, 0.5f, CC_REPEAT_FOREVER, 0, true);
    // If the old 0.9 were carried over, this frame would tick. Rescheduling restarts the clock
    // instead: this update only starts it and the next 0.5 completes the interval.
    EXPECT_TRUE(frame(0.5f).empty());
    EXPECT_EQ(frame(0.5f), (Log{"t tick 0.500000"}));
}

TEST_F(SchedulerTest, TimerRemovingAnotherTargetDuringTheWalk) {
    Target a("a", scheduler), b("b", scheduler);
    scheduler->schedulePerFrame([](float) {}, &a, 0, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &a, 0, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &b, 0, false);
    // Starts the clocks, so b is ready to fire in the frame checked below.
    frame(0);
    // a's timer takes b's entry away while the walk is about to step onto it.
    struct Killer : Ref {
        Scheduler* s;
        Target* victim;
        void kill(float) {
            g_schedLog.push_back("kill");
            s->unscheduleAllForTarget(victim);
        }
    } killer;
    killer.s = scheduler;
    killer.victim = &b;
    // Dropping a and adding it again after killer makes the walk order b, killer, a. b therefore
    // ticks once before its entry goes, and a must still be reached after the removal.
    scheduler->unscheduleAllForTarget(&a);
    scheduler->schedule(static_cast<SEL_SCHEDULE>(&Killer::kill), &killer, 0, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &a, 0, false);
    frame(0);
    EXPECT_EQ(frame(1), (Log{"b tick 1.000000", "kill", "a tick 1.000000"}));
    EXPECT_EQ(frame(1), (Log{"kill", "a tick 1.000000"}));
}

TEST_F(SchedulerTest, ScriptTimersFireOncePerFrameAndReleaseTheirHandler) {
    auto* engine = new SchedTestEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    unsigned first = scheduler->scheduleScriptFunc(7, 0.1f, false);
    // Scheduled as paused, so handler 8 never shows up in the log, though it still takes an id and
    // must be released in the end.
    unsigned second = scheduler->scheduleScriptFunc(8, 0, true);
    EXPECT_EQ(second, first + 1);
    frame(0.25f);
    // 0.25 covers two whole intervals of 0.1, but a script timer fires once per frame and doesn't
    // catch up as a selector timer would. The time it reports is the interval, not the frame time.
    EXPECT_EQ(frame(0.25f), (Log{"script 7 0.100000"}));
    EXPECT_EQ(frame(0.25f), (Log{"script 7 0.100000"}));

    scheduler->unscheduleScriptEntry(9999);  // unknown id: nothing
    // Unscheduled from inside its own handler: not called again.
    engine->onSchedule = [&](int) { scheduler->unscheduleScriptEntry(first); };
    // The handler removes its own entry during this call, so the event is logged one last time.
    EXPECT_EQ(frame(0.25f), (Log{"script 7 0.100000"}));
    EXPECT_TRUE(frame(0.25f).empty());
    // The pool is drained before released is read, so the check holds whether an entry dies at
    // once or along with the pool.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(engine->released, (std::vector<int>{7}));

    EXPECT_GT(scheduler->scheduleScriptFunc(9, 0, false), second);  // ids are never reused
    // Script entries carry no priority, so the limit spares none of them: the paused 8 and the new
    // 9 both go.
    scheduler->unscheduleAllWithMinPriority(1);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(engine->released, (std::vector<int>{7, 8, 9}));
}

TEST_F(SchedulerTest, HandlerZeroIsNeverSentNorReleased) {
    auto* engine = new SchedTestEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Handler 0 stands for no handler. The entry still gets an id and can be unscheduled, but with
    // interval 0 any other handler would have been sent on the second frame.
    unsigned id = scheduler->scheduleScriptFunc(0, 0, false);
    frame(0);
    EXPECT_TRUE(frame(1).empty());
    scheduler->unscheduleScriptEntry(id);
    // One more update, so that an entry kept until the next walk has also been dropped before the
    // check.
    frame(1);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(engine->released.empty());
}

TEST_F(SchedulerTest, ScriptManagerSendsAndAnswers) {
    // Without an engine nothing is sent and nothing crashes.
    EXPECT_FALSE(cc_assert_script_compatible("x"));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScript(nullptr, 0));
    ScriptEngineManager::sendNodeEventToLua(nullptr, 0);

    auto* engine = new SchedTestAnsweringEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);  // same engine: kept, not deleted
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    // A null node is enough here, because this engine reads just the event code.
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToScript(nullptr, 3));
    EXPECT_EQ(engine->lastCode, 3);
    EXPECT_TRUE(ScriptEngineManager::sendActionEventToScript(nullptr, 7, nullptr));
    EXPECT_EQ(engine->lastCode, 7);

    // Called from script: not sent; the extended form also clears the flag.
    engine->calledFromScript = true;
    // The plain form refuses and leaves the flag set, so later sends would be refused as well. The
    // extended form refuses once and clears the flag, which is why code 2 gets through below.
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScript(nullptr, 4));
    EXPECT_TRUE(engine->calledFromScript);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScriptExtended(nullptr, 4));
    EXPECT_FALSE(engine->calledFromScript);
    // Still the action code from before, so neither refused event reached the engine.
    EXPECT_EQ(engine->lastCode, 7);
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToScriptExtended(nullptr, 2));
    EXPECT_EQ(engine->lastCode, 2);

    // Names longer than the record's fields are cut, not overrun.
    const std::string longName(100, 'n');
    // The 100 characters are cut to 63, and the null pointers passed here leave the class name an
    // empty string.
    CommonScriptData data(5, longName.c_str(), nullptr, nullptr);
    EXPECT_EQ(std::string(data.eventName), std::string(63, 'n'));
    EXPECT_EQ(std::string(data.eventSourceClassName), "");
}

TEST_F(SchedulerTest, MinPriorityKeepsLowerUpdatesButDropsAllTimers) {
    Target n("n", scheduler), z("z", scheduler), p("p", scheduler), t("t", scheduler);
    scheduler->scheduleUpdate(&n, -3, false);
    scheduler->scheduleUpdate(&z, 0, false);
    scheduler->scheduleUpdate(&p, 2, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Target::tick), &t, 0, false);
    // Of the update entries only p, at 2, reaches the limit, while -3 and 0 stay. Timers have no
    // priority to compare, so t's tick is dropped too.
    scheduler->unscheduleAllWithMinPriority(1);
    frame(0);
    EXPECT_EQ(frame(1), (Log{"n update 1.000000", "z update 1.000000"}));
    scheduler->unscheduleAll();
    EXPECT_TRUE(frame(1).empty());
}

TEST_F(SchedulerTest, FunctionsFromWorkerThreadsRunInOrderOnTheNextUpdate) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            scheduler->performFunctionInMainThread([&, i] {
                ran.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    });
    // After the join all 50 functions are queued and no other thread is left, so the empty vector
    // shows that queueing doesn't run them. The loop counter is captured by value because the loop
    // is long over when they do run.
    worker.join();
    EXPECT_TRUE(ran.empty());
    // Queued as the 51st function. It adds no number itself, so the first update leaves exactly 50
    // and the -1 arrives with the second.
    scheduler->performFunctionInMainThread([&] {
        // Queued while the queue runs: waits for the next update.
        scheduler->performFunctionInMainThread([&] { ran.push_back(-1); });
    });
    scheduler->update(0);
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnMain);
    scheduler->update(0);
    EXPECT_EQ(ran.back(), -1);

    scheduler->performFunctionInMainThread([&] { ran.push_back(99); });
    // Discards the queued 99, so the last value seen remains -1.
    scheduler->removeAllFunctionsToBePerformedInMainThread();
    scheduler->update(0);
    EXPECT_EQ(ran.back(), -1);
}

TEST_F(SchedulerTest, ConcurrentProducersWhileFramesRun) {
    std::atomic<bool> go{false};
    // A plain int will do: producers just queue the increments, and they run on the thread that
    // calls update().
    int count = 0;
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 200; ++i) scheduler->performFunctionInMainThread([&] { ++count; });
        });
    // Lets all producers start together, so that their queueing overlaps with the updates below.
    go = true;
    // Three producers with 200 functions each make 600. A lost function would keep this loop from
    // ending.
    while (count < 600) {
        scheduler->update(0.016f);
        std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    // A last update after the joins would expose functions still left in the queue, so the count
    // must be exactly 600 and not merely reach it.
    scheduler->update(0);
    EXPECT_EQ(count, 600);
}

}  // namespace
