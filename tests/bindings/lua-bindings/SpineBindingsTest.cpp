// The skeleton nodes from Lua over the fixture skeleton: the generated
// classes, the hand-written functions of sp.SkeletonAnimation, the events
// handed to Lua handlers and the shared skeleton-data cache. What calls
// answer and the texts of refused ones are in tests/bindings/lua-bindings/spine.lua.
#include <cstdio>
#include <vector>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_cairn_spine_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace spinebindingstest {

using Kind = ScriptHandlerMgr::HandlerType;
// Drives skeleton nodes from Lua, then looks behind the script at the native track entries, the
// handler manager and the texture cache to see what the calls really did. Nodes come from the
// factories unowned, so a test either retains one or lets dropUnowned() kill it. The tests walk
// this whole list of kinds, so that a handler filed under the wrong kind shows up as well as a
// missing one.
const Kind kSpineKinds[] = {Kind::EVENT_SPINE_ANIMATION_START,    Kind::EVENT_SPINE_ANIMATION_INTERRUPT,
                            Kind::EVENT_SPINE_ANIMATION_END,      Kind::EVENT_SPINE_ANIMATION_DISPOSE,
                            Kind::EVENT_SPINE_ANIMATION_COMPLETE, Kind::EVENT_SPINE_ANIMATION_EVENT};

// The search paths and the skeleton-data cache outlive a single test. The paths are put back
// afterwards, and the cache is emptied at both ends so that a load here cannot be answered by data
// from an earlier test.
class SpineBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_spine_module(L);
        FileUtils* files = FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(test::fixturePath("spine") + "/", true);
        LuaSkeletonAnimation::removeAllCache();
    }
    void TearDown() override {
        LuaSkeletonAnimation::removeAllCache();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    // Gives a borrowed pointer, good only while something holds the node, or null if the global
    // holds no object. The cast is unchecked, so T has to fit what the script created. The whole
    // Lua stack is emptied, so nothing on it may still be needed.
    template <class T = spine::SkeletonAnimation>
    T* global(const char* name) {
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        return object;
    }
    // Ends the frame: whatever no parent holds dies.
    void dropUnowned() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(SpineBindingsTest, "lua-bindings/spine.lua");

// The previous clipper and animation state are freed (the sanitizer build
// reports them otherwise) and the node plays on over the new state.
TEST_F(SpineBindingsTest, InitializeAgainReplacesClipperAndState) {
    run("a = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas') a:retain()\n"
        "a:play('walk', true) a:initialize()");
    auto* node = global("a");
    ASSERT_NE(node->getState(), nullptr);
    // The walk started before initialize() belonged to the old state; the new one begins with
    // empty tracks.
    EXPECT_EQ(node->getCurrent(0), nullptr);
    // The second initialize() in a row replaces a state that has never played anything.
    run("a:play('walk', true) a:update(0.5) a:initialize() a:initialize() a:release()");
}

TEST_F(SpineBindingsTest, PlayAddAndSeekDriveTrackZero) {
    run("a = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas')\n"
        "a:play('walk', true) a:add('jump', false, 0.5) a:seekAnimation(1.5)");
    auto* node = global("a");
    spTrackEntry* entry = node->getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation->name, "walk");
    EXPECT_TRUE(entry->loop);
    // 1.5 and 0.5 are exact in binary, so the times can be compared without a tolerance.
    EXPECT_EQ(entry->trackTime, 1.5f);
    ASSERT_NE(entry->next, nullptr);
    EXPECT_EQ(entry->next->animation->name, "jump");
    EXPECT_EQ(entry->next->delay, 0.5f);
    // Without an argument clearTrack empties track 0. The entry pointer read above must not be
    // used after this.
    run("a:seekAnimation(0.25, 3) a:clearTrack()");
    EXPECT_EQ(node->getCurrent(0), nullptr);
}

// ---------------------------------------------------------------- events

TEST_F(SpineBindingsTest, RegisterAndUnregisterByKind) {
    run("a = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas') a:retain()\n"
        "calls = 0 f = function() calls = calls + 1 end");
    auto* node = global("a");
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    auto registered = [&](Kind kind) { return mgr->getObjectHandler(node, kind) != 0; };
    // The manager's entry and the node's native listener are separate things: kinds checks the
    // first, calls the second. They can disagree, as in the last case, where the start kind stays
    // registered but its function is called 0 times.
    struct Case {
        const char* what;
        const char* code;
        std::vector<Kind> kinds;  // registered afterwards
        int calls;                // after playing walk then jump
    } cases[] = {
        {"start", "a:registerStart(f)", {Kind::EVENT_SPINE_ANIMATION_START}, 2},
        {"complete is kind 68", "a:registerComplete(f)", {Kind::EVENT_SPINE_ANIMATION_COMPLETE}, 0},
        {"dispose is kind 67", "a:registerDispose(f)", {Kind::EVENT_SPINE_ANIMATION_DISPOSE}, 1},
        {"by type", "a:registerSpineEventHandler(f, 1)", {Kind::EVENT_SPINE_ANIMATION_INTERRUPT}, 1},
        {"type 6 registers nothing", "a:registerSpineEventHandler(f, 6)", {}, 0},
        {"interrupt unregistered keeps a listener that calls nothing",
         "a:registerInterrupt(f) a:unregisterInterrupt()",
         {},
         0},
        {"type 7 removes the start kind", "a:registerStart(f) a:unregisterSpineEventHandler(7)", {}, 0},
        {"unregister by type", "a:registerEnd(f) a:unregisterSpineEventHandler(2)", {}, 0},
        {"a plain setter clears a registered handler",
         "a:registerStart(f) a:setStartListener(function() end)",
         {Kind::EVENT_SPINE_ANIMATION_START},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearTracks the jump left by the previous case would still be playing, and
        // starting walk would interrupt it, giving the interrupt case 2 calls instead of 1.
        run(std::string("calls = 0 a:clearTracks()\n") + c.code);
        // walk is applied once more under jump, and ends in the update after
        run("a:play('walk', false) a:update(0.1) a:play('jump', false) a:update(0.1) a:update(0.1)");
        // Two plays give two starts. Only walk is interrupted and then disposed of, one call each,
        // while jump is still playing. Complete stays at 0 because neither animation reaches its
        // end in these updates.
        EXPECT_EQ(eval("", "calls"), std::to_string(c.calls));
        for (Kind kind : kSpineKinds) {
            bool expected = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(registered(kind), expected) << static_cast<int>(kind);
        }
        for (Kind kind : kSpineKinds) mgr->removeObjectHandler(node, kind);
        // Removing the manager's entries leaves the native listeners in place. A plain setter
        // clears the listener and does not install f, as the last case shows, so the next case
        // starts without these three.
        run("a:setStartListener(f) a:setInterruptListener(f) a:setEndListener(f)");
    }
    run("a:release()");
}

TEST_F(SpineBindingsTest, DestroyingTheNodeReleasesEveryHandler) {
    for (const char* factory : {"create('hero.json', 'hero.atlas')", "createWithData('hero.skel', 'hero.atlas')"}) {
        SCOPED_TRACE(factory);
        run(std::string("a = sp.SkeletonAnimation:") + factory +
            "\nf = function() end\n"
            "a:registerStart(f) a:registerEnd(f) a:registerEvent(f) a:registerComplete(f)\n"
            "a:registerInterrupt(f) a:registerDispose(f)");
        auto* node = global<LuaSkeletonAnimation>("a");
        ASSERT_NE(node, nullptr);
        for (Kind kind : kSpineKinds) EXPECT_NE(ScriptHandlerMgr::getInstance()->getObjectHandler(node, kind), 0);
        // Kept only as a key for the lookups after the node is dead; it must not be dereferenced.
        // A handler left under it could be taken for that of a later object at the same address.
        void* address = node;
        dropUnowned();
        for (Kind kind : kSpineKinds) EXPECT_EQ(ScriptHandlerMgr::getInstance()->getObjectHandler(address, kind), 0);
    }
}

TEST_F(SpineBindingsTest, LoopCountOfAnAnimationWithoutLengthIsZero) {
    run("a = sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas') a:retain()\n"
        "function h(t) seen = t end");
    auto* node = global("a");
    lua_getglobal(L, "h");
    // Index 1 is h only because the stack was empty before the push.
    const int handler = toluafix_ref_function(L, 1, 0);
    lua_settop(L, 0);
    spAnimation empty;
    empty.name = "empty";
    // The count is trackTime divided by the animation's end, rounded down: 2.5 / 1 gives 2. 1e20 /
    // 1e-5 is far beyond an int and is held at 2147483647, and an end of zero or NaN gives 0.
    struct Case {
        float trackTime, end;
        std::string loops;
    } cases[] = {{5, 0, "0"}, {2.5f, 1, "2"}, {1e20f, 1e-5f, "2147483647"}, {0.5f, NAN, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        spTrackEntry entry;
        entry.animation = &empty;
        entry.trackTime = c.trackTime;
        entry.animationEnd = c.end;
        dispatchSpineEvent(node, handler, 3, &entry, nullptr);
        EXPECT_EQ(eval("", "seen.loopCount"), c.loops);
    }
    // An unknown event type with neither entry nor event has to be survived.
    dispatchSpineEvent(node, handler, 9, nullptr, nullptr);
    run("a:release()");
}

// ---------------------------------------------------------------- the cache

TEST_F(SpineBindingsTest, CachedDataIsReadOnceAndOutlivesTheCache) {
    test::TempDir dir;
    for (const char* name : {"hero.skel", "hero.atlas", "hero.png"})
        ASSERT_TRUE(dir.write(name, test::readFile(test::fixturePath(std::string("spine/") + name))));
    const std::string skel = dir.file("hero.skel"), atlas = dir.file("hero.atlas");
    run("a = sp.SkeletonAnimation:createWithData('" + skel + "', '" + atlas + "') a:retain()");
    // The files are gone: the second node can only come from the cache,
    // and the atlas path is no part of the key.
    std::remove(skel.c_str());
    std::remove(atlas.c_str());
    run("b = sp.SkeletonAnimation:createWithData('" + skel + "', 'other.atlas') b:retain()");
    auto* a = global<LuaSkeletonAnimation>("a");
    auto* b = global<LuaSkeletonAnimation>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // One shared data object, not two equal copies.
    EXPECT_EQ(a->getSkeleton()->data, b->getSkeleton()->data);
    EXPECT_EQ(a->getPngFilePath(), dir.file("hero.png"));

    run("sp.SkeletonAnimation:removeAllCache()");
    EXPECT_EQ(LuaSkeletonAnimation::findSkeletonData(skel.c_str()), nullptr);
    // With the cache emptied and the files removed there is nothing left to load from, so nil
    // proves that removeAllCache really dropped the entry.
    EXPECT_EQ(eval("", "sp.SkeletonAnimation:createWithData('" + skel + "', '" + atlas + "')"), "nil");
    // Earlier nodes keep their data and go on playing.
    run("a:play('walk', true) b:play('jump', false) a:update(0.5) b:update(0.25)");
    EXPECT_NEAR(a->findBone("b1")->rotation, 75, 1e-3);

    TextureCache* textures = director->getTextureCache();
    const std::string png = FileUtils::getInstance()->fullPathForFilename(dir.file("hero.png"));
    // Finding the texture here shows the key is right; otherwise the null check at the end would
    // pass for any misspelt path.
    EXPECT_NE(textures->getTextureForKey(png), nullptr);
    run("a:release() b:release()");
    // The release calls undo only the scripts' retains. The pool still holds a reference to each
    // node, and the shared data and its texture go when both nodes are dead.
    dropUnowned();
    EXPECT_EQ(textures->getTextureForKey(png), nullptr);
}

TEST_F(SpineBindingsTest, AFailedLoadIsReportedAndNotCached) {
    struct Case {
        const char* skeleton;
        const char* atlas;
        std::string line;
    } cases[] = {
        {"hero.skel", "none.atlas", "Assert failed: loadSkeletonData atlasFile none.atlas not be NULL - KwoCrash"},
        {"none.skel", "hero.atlas",
         "Assert failed: loadSkeletonData skeletonDataFile none.skel not be NULL - KwoCrash"},
        // JSON is not the cached form
        {"hero.json", "hero.atlas", "loadSkeletonData skeletonDataFile hero.json not be NULL - KwoCrash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        test::LogCapture log;
        const std::string call =
            std::string("sp.SkeletonAnimation:createWithData('") + c.skeleton + "', '" + c.atlas + "')";
        EXPECT_EQ(eval("", call), "nil");
        EXPECT_TRUE(log.contains(c.line));
        // The key is the skeleton path alone, so an entry left by the missing atlas would also
        // answer a later call that names the right one.
        EXPECT_EQ(LuaSkeletonAnimation::findSkeletonData(c.skeleton), nullptr);
    }
}

}  // namespace spinebindingstest
}  // namespace bindingstest
}  // namespace cairn
