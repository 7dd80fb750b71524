// Hot-update events and their listener: the fields an event carries, and
// delivery to the listeners bound to the sending manager only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FileUtilsTestFixture.h"
#include "base/AutoreleasePool.h"
#include "scene2d/EventDispatcher.h"
#include "extension/assets-manager/AssetsManagerEx.h"
#include "extension/assets-manager/EventAssetsManagerEx.h"
#include "extension/assets-manager/EventListenerAssetsManagerEx.h"

namespace cairn {
namespace extension {
namespace {

// Two managers without a manifest: events hold the manager they name, so
// they must be real ones.
struct Managers {
    AssetsManagerEx* a = nullptr;
    AssetsManagerEx* b = nullptr;
    AssetsManagerEx* first() { return a; }
    AssetsManagerEx* second() { return b; }
};

class AssetsManagerEventTest : public test::FileUtilsFixture {
protected:
    void SetUp() override {
        test::FileUtilsFixture::SetUp();
        dispatcher->setEnabled(true);
        managers.a = new AssetsManagerEx("", data.path() + "a/");
        managers.b = new AssetsManagerEx("", data.path() + "b/");
        // Drops what construction left in the autorelease pool, so that the counts checked later
        // (2 while an event lives, 1 in TearDown) build on the single reference from new.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void TearDown() override {
        // Listeners, dispatcher and pool go first, since a reference still held through one of
        // them would raise the count checked below.
        dispatcher->removeAllEventListeners();
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(managers.a->getReferenceCount(), 1u) << "no event keeps the manager";
        managers.a->release();
        managers.b->release();
        test::FileUtilsFixture::TearDown();
    }
    // Sends an event with zero progress figures under the name derived from the manager, which is
    // what picks the listeners. The event lives on the stack, so it is gone when send() returns
    // and a callback must copy what it wants to keep.
    void send(AssetsManagerEx* m, EventAssetsManagerEx::EventCode code, const std::string& assetId = "") {
        EventAssetsManagerEx e(assetsManagerEventName(m), m, code, 0, 0, 0, 0, assetId);
        dispatcher->dispatchEvent(&e);
    }
    EventDispatcher* dispatcher = new EventDispatcher();
    Managers managers;
};

TEST_F(AssetsManagerEventTest, EventCarriesItsFieldsAndDefaults) {
    // The two percentages differ so that a mix-up would show, and 1536.9 has a fraction to show
    // that the size is cut, not rounded.
    EventAssetsManagerEx full("n", managers.first(), EventAssetsManagerEx::FILE_FAILED, 42.5f, 50, 3, 1536.9f,
                              "src/a.lua", "Asset file verification failed after downloaded", 28, 7);
    EXPECT_EQ(full.getEventName(), "n");
    EXPECT_EQ(full.getEventCode(), 7);
    EXPECT_EQ(full.getAssetsManagerEx(), managers.first());
    // One reference from new and one held by the event. The event gives its own back when it
    // leaves scope, which TearDown confirms with a count of 1.
    EXPECT_EQ(managers.first()->getReferenceCount(), 2u) << "the event holds its manager";
    EXPECT_EQ(full.getPercent(), 42.5f);
    EXPECT_EQ(full.getPercentByFile(), 50.0f);
    EXPECT_EQ(full.getTotalCount(), 3);
    EXPECT_EQ(full.getTotalSize(), 1536);
    EXPECT_EQ(full.getAssetId(), "src/a.lua");
    EXPECT_EQ(full.getMessage(), "Asset file verification failed after downloaded");
    EXPECT_EQ(full.getCURLECode(), 28);
    EXPECT_EQ(full.getCURLMCode(), 7);

    // A null manager is accepted, and everything after the code falls back to zero or an empty
    // string.
    EventAssetsManagerEx bare("n", nullptr, EventAssetsManagerEx::PROGRESS);
    EXPECT_EQ(bare.getPercent(), 0.0f);
    EXPECT_EQ(bare.getTotalSize(), 0);
    EXPECT_EQ(bare.getAssetId(), "");
    EXPECT_EQ(bare.getMessage(), "");
    EXPECT_EQ(bare.getCURLECode(), 0);
}

TEST_F(AssetsManagerEventTest, TotalSizeTruncatesAndStaysInRange) {
    // Converting a float outside the range of int is undefined in C++, so the ends are pinned
    // here: too large gives the maximum, too small the minimum, NaN gives 0. 2147483520 is the
    // largest float below 2^31 and must still convert exactly. -2.5 becomes -2, cut towards zero
    // rather than down to -3.
    const std::pair<float, int> cases[] = {
        {1536.9f, 1536},
        {0.99f, 0},
        {-2.5f, -2},
        {2147483520.0f, 2147483520},
        {3.0e9f, std::numeric_limits<int>::max()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
        {-1.0e12f, std::numeric_limits<int>::min()},
        {std::nanf(""), 0},
    };
    for (const auto& [size, expected] : cases) {
        EventAssetsManagerEx e("n", nullptr, EventAssetsManagerEx::PROGRESS, 0, 0, 0, size);
        EXPECT_EQ(e.getTotalSize(), expected) << size;
    }
}

TEST_F(AssetsManagerEventTest, ListenersHearOnlyTheirOwnManager) {
    // Each entry is the event code followed directly by the asset id: FILE_DONE for "x" reads
    // "6x", and FINISHED without an asset reads "8".
    std::vector<std::string> heardA, heardB;
    auto* a = EventListenerAssetsManagerEx::create(managers.first(), [&](EventAssetsManagerEx* e) {
        heardA.push_back(std::to_string(e->getEventCode()) + e->getAssetId());
    });
    auto* b = EventListenerAssetsManagerEx::create(managers.second(), [&](EventAssetsManagerEx* e) {
        heardB.push_back(std::to_string(e->getEventCode()) + e->getAssetId());
    });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::string nameA = assetsManagerEventName(managers.first());
    // rfind from position 0 can match only at the start, which makes this a prefix check. The rest
    // of the name must tell the two managers apart.
    EXPECT_EQ(nameA.rfind("__cc_assets_manager_0x", 0), 0u);
    EXPECT_NE(nameA, assetsManagerEventName(managers.second()));
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithFixedPriority(b, 1);
    EXPECT_TRUE(dispatcher->hasEventListener(nameA));

    send(managers.first(), EventAssetsManagerEx::FILE_DONE, "x");
    send(managers.second(), EventAssetsManagerEx::FILE_DONE, "y");
    send(managers.first(), EventAssetsManagerEx::FINISHED);
    EXPECT_EQ(heardA, (std::vector<std::string>{"6x", "8"}));
    EXPECT_EQ(heardB, (std::vector<std::string>{"6y"}));

    // A plain custom event under the same name is not handed on as one of
    // the manager's events.
    dispatcher->dispatchCustomEvent(assetsManagerEventName(managers.first()));
    // Still the two entries from before: the name matched the listener, but its callback was not
    // run.
    EXPECT_EQ(heardA.size(), 2u);

    // A clone hears the same manager.
    auto* c = a->clone();
    ASSERT_NE(c, nullptr);
    // The clone is taken while the first listener is still registered, as that one may not outlive
    // its removal. Both write to heardA, so with both registered the next event would be recorded
    // twice.
    dispatcher->removeEventListener(a);
    dispatcher->addEventListenerWithFixedPriority(c, 1);
    send(managers.first(), EventAssetsManagerEx::PROGRESS);
    EXPECT_EQ(heardA, (std::vector<std::string>{"6x", "8", "5"}));
}

TEST_F(AssetsManagerEventTest, ListenerWithoutManagerOrCallbackIsNotAvailable) {
    auto callback = [](EventAssetsManagerEx*) {};
    struct Case {
        const char* name;
        AssetsManagerEx* manager;
        bool withCallback;
        bool available;
    };
    // create() returns a listener in all three cases. What is missing shows only in
    // checkAvailable(), and the dispatcher then does not register the listener.
    const Case cases[] = {
        {"both", managers.first(), true, true},
        {"no manager", nullptr, true, false},
        {"no callback", managers.first(), false, false},
    };
    for (const auto& c : cases) {
        auto* l = EventListenerAssetsManagerEx::create(
            c.manager, c.withCallback ? EventListenerAssetsManagerEx::Callback(callback) : nullptr);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->checkAvailable(), c.available) << c.name;
        dispatcher->addEventListenerWithFixedPriority(l, 1);
        EXPECT_EQ(dispatcher->hasEventListener(assetsManagerEventName(c.manager)), c.available) << c.name;
        // "both" and "no callback" share the first manager's event name. Without this the listener
        // of the former would still be found when the latter is checked.
        dispatcher->removeAllEventListeners();
    }
}

}  // namespace
}  // namespace extension
}  // namespace cairn
