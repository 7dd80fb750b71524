/*
 * Exercises reference counting, autorelease pools and the script engine's removal notice through
 * objects that log their own destruction. Probe destructors append to g_events, so a test learns
 * when and in what order objects die by comparing that vector after a release or a pool drain. The
 * fixture empties the log before each test. Its tear-down destroys the pool manager before the
 * script engine manager, so objects still waiting in a pool die while a test's engine is still
 * installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "core/ScriptSupport.h"

using namespace cairn;

namespace {

std::vector<std::string> g_events;

class Probe : public Ref {
public:
    explicit Probe(std::string name) : _name(std::move(name)) {}
    ~Probe() override { g_events.push_back("destroyed " + _name); }
    // The object starts with a count of 1, and autorelease() hands that one reference to the
    // current pool. Callers therefore get a pointer they don't own, and must retain() it to keep
    // it past the next drain.
    static Probe* create(const std::string& name) { return static_cast<Probe*>((new Probe(name))->autorelease()); }

private:
    std::string _name;
};

// Autoreleases a fresh object from its destructor, as destructors that build
// temporaries do.
class Spawner : public Ref {
public:
    ~Spawner() override { Probe::create("spawned"); }
};

class RecordingEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    // Counts the notice without touching the object it is about.
    void removeScriptObjectByObject(Ref*) override { ++removals; }
    void removeScriptHandler(int) override {}
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int sendEvent(ScriptEvent*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
    int removals = 0;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override {
        PoolManager::destroyInstance();
        ScriptEngineManager::destroyInstance();
    }
};

TEST_F(RefTest, IdsGrowByOnePerObject) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    // Compared with a's id rather than a fixed number, since other tests in the same process may
    // have used up ids already.
    EXPECT_EQ(b->_ID, a->_ID + 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(a->_luaID, 0);
    EXPECT_EQ(a->_scriptObject, nullptr);
    a->release();
    b->release();
    EXPECT_EQ(g_events, (std::vector<std::string>{"destroyed a", "destroyed b"}));
}

TEST_F(RefTest, AutoreleasedObjectLivesUntilDrain) {
    Probe* p = Probe::create("p");
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(p));
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed p"});
}

TEST_F(RefTest, RetainedObjectSurvivesDrain) {
    Probe* p = Probe::create("kept");
    // Takes the count from 1 to 2. The drain gives back the pool's reference, leaving the 1 that
    // the explicit release below drops.
    p->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(RefTest, AutoreleaseTwiceReleasesTwice) {
    Probe* p = new Probe("twice");
    // Each pool entry costs one release, so two entries need a count of 2. The drain then goes 2,
    // 1, 0 and the object is destroyed once.
    p->retain();
    p->autorelease();
    p->autorelease();
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->size(), 2u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed twice"});
}

TEST_F(RefTest, ObjectsAutoreleasedDuringDrainWaitForNextDrain) {
    (new Spawner())->autorelease();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    // Destroys the Spawner, whose destructor puts a Probe into this same pool in mid-drain. The
    // new entry must be kept for the next clear(), hence an empty log and a size of 1.
    pool->clear();
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(pool->size(), 1u);
    pool->clear();
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed spawned"});
    pool->clear();  // draining an empty pool does nothing
    EXPECT_EQ(pool->size(), 0u);
}

TEST_F(RefTest, ReleaseOrderIsInsertionOrder) {
    Probe::create("first");
    Probe::create("second");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(g_events, (std::vector<std::string>{"destroyed first", "destroyed second"}));
}

TEST_F(RefTest, DestroyInstanceStartsAfresh) {
    Probe::create("drained-by-destroy");
    PoolManager::destroyInstance();
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed drained-by-destroy"});
    // Using the pool after destroyInstance() must bring up a new manager with its default pool
    // already in place.
    Probe::create("new");
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getName(), "cairn autorelease pool");
}

TEST_F(RefTest, NestedPoolCollectsUntilDestroyed) {
    {
        // Construction alone makes this the current pool. Leaving the block drains it and makes
        // the default pool current again.
        AutoreleasePool inner("inner");
        Probe::create("in-inner");
        EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), &inner);
    }
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed in-inner"});
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getName(), "cairn autorelease pool");
}

TEST_F(RefTest, ScriptEngineHearsOnlyOfPushedObjects) {
    auto* engine = new RecordingEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    (new Probe("never pushed"))->release();
    EXPECT_EQ(engine->removals, 0);
    Probe* pushed = new Probe("pushed");
    // The first probe kept _luaID at 0 and died unannounced. A nonzero value is what makes this
    // one's destruction reach the engine.
    pushed->_luaID = 7;
    pushed->release();
    EXPECT_EQ(engine->removals, 1);
}

TEST_F(RefTest, SettingSameEngineKeepsIt) {
    auto* engine = new RecordingEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // The manager owns the engine, so replacing it with itself must not delete it, or the calls
    // below would use a dead object.
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    EXPECT_FALSE(cc_assert_script_compatible("x"));
}

}  // namespace
