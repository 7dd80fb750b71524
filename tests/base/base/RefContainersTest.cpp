/*
 * Follows the reference counts of Ref objects through cairn::Vector and cairn::Map, where each
 * slot holding an object owns one reference and gives it back on erase, replacement or
 * destruction. The test keeps its own initial reference, so a count is one more than the number of
 * slots, and the closing releases must destroy both objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Map.h"
#include "base/Vector.h"

namespace {

class Counted : public cairn::Ref {
public:
    explicit Counted(int* deaths) : _deaths(deaths) {}
    // Counting here proves that the last release really deleted the object; the int must outlive
    // it.
    ~Counted() override { ++*_deaths; }

private:
    int* _deaths;
};

TEST(RefVector, RetainsWhileHeld) {
    int deaths = 0;
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    {
        cairn::Vector<Counted*> v;
        v.pushBack(a);
        v.pushBack(b);
        v.pushBack(a);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        {
            cairn::Vector<Counted*> copy(v);
            EXPECT_EQ(a->getReferenceCount(), 5u);
            // A move hands the references over, so the count stays at 5; a copy would make it 7.
            cairn::Vector<Counted*> moved(std::move(copy));
            EXPECT_EQ(a->getReferenceCount(), 5u);
        }
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // With true, both occurrences of a go, taking its count from 3 to 1.
        v.eraseObject(a, true);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(v.size(), 1);
        v.insert(0, a);
        EXPECT_EQ(v.getIndex(a), 0);
        v.replace(0, b);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        v.pushBack(v);  // appending itself doubles the contents
        EXPECT_EQ(v.size(), 4);
        v.popBack();
        // The cast selects the index form, as a bare 0 is also a null pointer constant.
        v.erase(static_cast<ssize_t>(0));
        EXPECT_EQ(v.size(), 2);
        v.insert(99, a);  // out of range: ignored
        EXPECT_EQ(v.size(), 2);
    }
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefMap, RetainsAndReplaces) {
    int deaths = 0;
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    {
        cairn::Map<std::string, Counted*> m;
        m.insert("x", a);
        m.insert("y", a);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // Overwriting a key must release the old value as well as retain the new one.
        m.insert("x", b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(m.at("x"), b);
        EXPECT_EQ(m.at("none"), nullptr);
        EXPECT_EQ(m.keys(a), std::vector<std::string>{"y"});
        cairn::Map<std::string, Counted*> copy(m);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        EXPECT_EQ(copy.erase("x"), 1u);
        EXPECT_EQ(copy.erase("x"), 0u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

}  // namespace
