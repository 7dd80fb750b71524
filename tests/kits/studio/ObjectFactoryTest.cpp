// The class-name registry: first registration wins, unknown names stay
// open for later registration, teardown empties it.
#include <gtest/gtest.h>

#include "base/Ref.h"
#include "editor-support/studio/ObjectFactory.h"

using namespace cairn;

namespace {

struct Probe : Ref {};

// Holds the reference that came with new, which TearDown gives back, so the next test starts with
// a new probe.
Probe* s_singleton = nullptr;
Ref* singleton() {
    if (!s_singleton) s_singleton = new Probe();
    return s_singleton;
}
// Returns null so that a later registration that replaced the first would be visible as a null
// object.
Ref* other() { return nullptr; }

class ObjectFactoryTest : public ::testing::Test {
protected:
    // Starts from an empty registry, whatever registered itself before this test.
    void SetUp() override { ObjectFactory::destroyInstance(); }
    void TearDown() override {
        ObjectFactory::destroyInstance();
        if (s_singleton) s_singleton->release();
        s_singleton = nullptr;
    }
};

}  // namespace

TEST_F(ObjectFactoryTest, FirstRegistrationWinsAndSingletonIsShared) {
    // Constructing a named entry is what registers it; neither entry is passed to registerType.
    ObjectFactory::TypeEntry a("ButtonReader", &singleton);
    ObjectFactory::TypeEntry b("ButtonReader", &other);
    ObjectFactory* f = ObjectFactory::getInstance();
    Ref* first = f->createObject("ButtonReader");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f->createObject("ButtonReader"), first);
}

TEST_F(ObjectFactoryTest, UnknownNameCanStillBeRegisteredLater) {
    ObjectFactory* f = ObjectFactory::getInstance();
    // The failed lookup must not store anything under the name. As the first registration wins, a
    // leftover would block the real one below.
    EXPECT_EQ(f->createObject("MyWidget"), nullptr);
    EXPECT_FALSE(f->isRegistered("MyWidget"));
    int calls = 0;
    // The creator captures a local by reference and stays in the registry until TearDown, so it
    // may only be called while this test body runs.
    f->registerType(ObjectFactory::TypeEntry("MyWidget", ObjectFactory::InstanceFunc([&]() -> Ref* {
                                                 ++calls;
                                                 return singleton();
                                             })));
    EXPECT_EQ(f->createObject("MyWidget"), s_singleton);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObjectFactoryTest, EntryWithoutCreatorGivesNullAndEntryCopiesAreIndependent) {
    ObjectFactory* f = ObjectFactory::getInstance();
    // An entry made without a name and creator needs the explicit registerType call below.
    ObjectFactory::TypeEntry empty;
    empty._class = "Hollow";
    f->registerType(empty);
    EXPECT_EQ(f->createObject("Hollow"), nullptr);
    { ObjectFactory::TypeEntry scoped("Scoped", &singleton); }
    // The registered copy outlives the entry that made it.
    EXPECT_NE(f->createObject("Scoped"), nullptr);
}

TEST_F(ObjectFactoryTest, DestroyInstanceEmptiesTheRegistry) {
    ObjectFactory::TypeEntry a("NodeReader", &singleton);
    ASSERT_TRUE(ObjectFactory::getInstance()->isRegistered("NodeReader"));
    ObjectFactory::destroyInstance();
    // Asking for the instance again builds a new registry, so this looks at fresh state and not at
    // the destroyed object.
    EXPECT_FALSE(ObjectFactory::getInstance()->isRegistered("NodeReader"));
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("NodeReader"), nullptr);
}
