/*
 * Pins down the behaviour of the older container, string, notification and matrix interfaces. The
 * container tests follow ownership through reference counts: an object from a create function
 * starts with one reference, which belongs to the autorelease pool, and a container holding it
 * adds another, so 2 means pool plus one container. Objects made with new belong to the test until
 * it releases them. The matrix test stands outside the fixture and works on the Director's
 * modelview stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/Value.h"
#include "base/ccCArray.h"
#include "core/CCArray.h"
#include "core/CCDictionary.h"
#include "core/CCString.h"
#include "director/Director.h"
#include "core/NotificationCenter.h"
#include "director/ccDeprecated.h"
#include "files/FileUtils.h"
#include "TestSupport.h"

using cairn::__Array;
using cairn::__Dictionary;
using cairn::__String;

namespace {

// A bare Ref with no text and no way to be cloned, used where a container or comparison must cope
// with a foreign object.
class Plain : public cairn::Ref {};

class LegacyContainers : public ::testing::Test {
protected:
    // Autoreleased objects die with this pool at the end of each test.
    cairn::AutoreleasePool pool{"legacy-containers"};
};

TEST_F(LegacyContainers, CArrayGrowthRules) {
    // A capacity of 0 still gives 7 slots. Eight objects follow, so the last append finds the
    // array full and doubles it to 14.
    cairn::ccArray* arr = cairn::ccArrayNew(0);
    EXPECT_EQ(arr->max, 7);
    Plain* objs[8];
    for (auto*& o : objs) {
        o = new Plain();
        cairn::ccArrayAppendObjectWithResize(arr, o);
    }
    EXPECT_EQ(arr->num, 8);
    EXPECT_EQ(arr->max, 14);
    // One reference from new and one from the array.
    EXPECT_EQ(objs[0]->getReferenceCount(), 2u);
    // The array now holds objs[7] twice, at 0 and at 8, with nine entries in all.
    cairn::ccArrayInsertObjectAtIndex(arr, objs[7], 0);
    EXPECT_EQ(cairn::ccArrayGetIndexOfObject(arr, objs[7]), 0);
    cairn::ccArrayFastRemoveObjectAtIndex(arr, 0);  // last moves into the hole
    EXPECT_EQ(arr->arr[0], objs[7]);
    EXPECT_EQ(arr->num, 8);
    // Leaves seven entries, but the array's reference to objs[7] stays behind, which is why the
    // test releases it by hand on the way to a count of 1.
    cairn::ccArrayRemoveObjectAtIndex(arr, 0, false);  // dropped, not released
    EXPECT_EQ(objs[7]->getReferenceCount(), 2u);
    objs[7]->release();
    // Capacity drops to the seven entries in use, so the next append has no free slot.
    cairn::ccArrayShrink(arr);
    EXPECT_EQ(arr->max, 7);
    // A plain append without room grows rather than writing past the slots.
    cairn::ccArrayAppendObject(arr, objs[7]);
    EXPECT_EQ(arr->num, 8);
    EXPECT_GE(arr->max, 8);
    // Takes the pointer by reference and nulls it, after giving up one reference for each entry.
    cairn::ccArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    for (auto* o : objs) {
        EXPECT_EQ(o->getReferenceCount(), 1u);
        o->release();
    }

    // This variant stores bare pointers and counts no references, so small integers can stand in
    // for objects. Inserting 1, 2, 3 at the front gives 3, 2, 1; the 9 goes to the end, and
    // removing index 0 leaves 2, 1, 9.
    cairn::ccCArray* values = cairn::ccCArrayNew(4);
    for (intptr_t v = 1; v <= 3; ++v) cairn::ccCArrayInsertValueAtIndex(values, reinterpret_cast<void*>(v), 0);
    EXPECT_EQ(values->max, 4);
    cairn::ccCArrayInsertValueAtIndex(values, reinterpret_cast<void*>(intptr_t(9)), 3);
    EXPECT_EQ(values->max, 8);  // doubled one slot before full
    cairn::ccCArrayRemoveValueAtIndex(values, 0);
    EXPECT_EQ(values->num, 3);
    EXPECT_EQ(values->arr[0], reinterpret_cast<void*>(intptr_t(2)));
    EXPECT_EQ(values->arr[2], reinterpret_cast<void*>(intptr_t(9)));
    cairn::ccCArrayFree(values);
}

TEST_F(LegacyContainers, StringConversions) {
    struct Case {
        const char* text;
        bool b;
        int i;
        float f;
    };
    // Only the empty string, "0" and exactly "false" count as false, so "False" and "00" are true.
    // Number parsing skips leading space and stops at the first character that does not fit: "
    // -12x" gives -12.
    const Case cases[] = {
        {"false", false, 0, 0}, {"False", true, 0, 0},     {"0", false, 0, 0},     {"00", true, 0, 0},
        {"", false, 0, 0},      {" -12x", true, -12, -12}, {"2.5", true, 2, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        __String* s = __String::create(c.text);
        EXPECT_EQ(s->boolValue(), c.b);
        EXPECT_EQ(s->intValue(), c.i);
        EXPECT_FLOAT_EQ(s->floatValue(), c.f);
    }
    // The negative number wraps to 2^32 - 1.
    EXPECT_EQ(__String::create("-1")->uintValue(), 4294967295u);

    const unsigned char bytes[] = {'A', 0, 'B'};
    // The comparison ends at the embedded zero, so it sees just the "A".
    EXPECT_STREQ(__String::createWithData(bytes, 3)->getCString(), "A");
    EXPECT_EQ(__String::createWithData(nullptr, 3), nullptr);
    EXPECT_EQ(__String::createWithFormat("%d-%s", 4, "x")->getString(), "4-x");
    // Long output is cut, not refused: 200000 characters come back as 102399.
    EXPECT_EQ(__String::createWithFormat("%s", std::string(200000, 'y').c_str())->length(), 102399);

    __String* a = __String::create("abc");
    EXPECT_TRUE(a->isEqual(__String::create("abc")));
    EXPECT_FALSE(a->isEqual(__String::create("abd")));
    EXPECT_FALSE(a->isEqual(nullptr));
    // Lives on the stack, so nothing may keep a reference to it; isEqual only looks at its type.
    Plain other;
    EXPECT_FALSE(a->isEqual(&other));
    EXPECT_LT(a->compare("abd"), 0);
    EXPECT_EQ(a->clone()->getString(), "abc");
}

TEST_F(LegacyContainers, ArrayOperations) {
    __Array* arr = __Array::create();
    EXPECT_EQ(arr->capacity(), 7);
    auto* x = __String::create("x");
    auto* y = __String::create("y");
    auto* z = __String::create("z");
    arr->addObject(x);
    arr->addObject(y);
    arr->addObject(z);
    EXPECT_EQ(x->getReferenceCount(), 2u);

    // The order goes from x, y, z to z, y, x, and the exchange below makes it x, y, z again.
    arr->reverseObjects();
    EXPECT_EQ(arr->objectAtIndex(0), z);
    arr->exchangeObject(z, x);
    EXPECT_EQ(arr->objectAtIndex(0), x);
    arr->exchangeObject(x, __String::create("absent"));  // not present: nothing
    EXPECT_EQ(arr->objectAtIndex(0), x);

    // The array becomes x, z, z: the same object may be held twice, and y falls back to the pool's
    // reference.
    arr->replaceObjectAtIndex(1, z);
    EXPECT_EQ(arr->objectAtIndex(1), z);
    EXPECT_EQ(y->getReferenceCount(), 1u);
    EXPECT_EQ(arr->count(), 3);

    __Array* prefix = __Array::createWithObject(x);
    // Only the receiver's own entries are compared, so the relation is not symmetric and an empty
    // array equals any other.
    EXPECT_TRUE(prefix->isEqualToArray(arr));  // the other may hold more
    EXPECT_FALSE(arr->isEqualToArray(prefix));
    EXPECT_TRUE(__Array::create()->isEqualToArray(arr));

    arr->removeObjectAtIndex(0, true);
    EXPECT_EQ(x->getReferenceCount(), 2u);  // still held by `prefix`
    // Two entries are left, z and z, so the third call meets an empty array.
    arr->removeLastObject();
    arr->removeLastObject();
    arr->removeLastObject();  // on an empty array: nothing
    EXPECT_EQ(arr->count(), 0);
    EXPECT_EQ(arr->randomObject(), nullptr);
    EXPECT_EQ(arr->lastObject(), nullptr);

    __Array* withCap = __Array::createWithCapacity(0);
    EXPECT_EQ(withCap->capacity(), 7);
    for (int i = 0; i < 10; ++i) withCap->addObject(__String::create(std::to_string(i)));
    withCap->addObject(new Plain());  // not clonable: left out of the copy
    // Gives up the reference from new, reached through the array because no pointer was kept; the
    // array is then the sole owner.
    static_cast<Plain*>(withCap->lastObject())->release();
    // The copy holds clones: other objects with the same text, ten out of eleven entries.
    __Array* copy = __Array::createWithArray(withCap);
    EXPECT_EQ(copy->count(), 10);
    EXPECT_NE(copy->objectAtIndex(3), withCap->objectAtIndex(3));
    EXPECT_EQ(static_cast<__String*>(copy->objectAtIndex(3))->getString(), "3");
    EXPECT_NE(withCap->randomObject(), nullptr);
    // Trims the capacity to the eleven entries held, the Plain included.
    withCap->reduceMemoryFootprint();
    EXPECT_EQ(withCap->capacity(), 11);
}

TEST_F(LegacyContainers, DictionaryKeysAndRetention) {
    __Dictionary* d = __Dictionary::create();
    auto* a = __String::create("a");
    auto* b = __String::create("b");
    EXPECT_EQ(d->objectForKey("k"), nullptr);  // key kind undecided
    // The first insertion fixes the key kind as string for this dictionary, which is why the
    // integer key further down is refused.
    d->setObject(a, "k");
    EXPECT_EQ(a->getReferenceCount(), 2u);
    d->setObject(a, "k");  // the same object: unchanged
    EXPECT_EQ(a->getReferenceCount(), 2u);
    // Replacing a value releases the old one, so a is back to the pool's reference.
    d->setObject(b, "k");
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(d->objectForKey("k"), b);
    d->setObject(a, intptr_t(5));  // wrong key kind: refused
    EXPECT_EQ(d->count(), 1u);

    // Long keys that share their last 256 characters stay distinct.
    std::string tail(256, 't');
    d->setObject(a, "first-" + tail);
    d->setObject(b, "second-" + tail);
    EXPECT_EQ(d->objectForKey("first-" + tail), a);
    EXPECT_EQ(d->objectForKey("second-" + tail), b);
    // The shared ending alone is no key: lookups compare the whole text.
    EXPECT_EQ(d->objectForKey(tail), nullptr);

    // Values are cloned along with the keys, so the copy adds no reference to a or b and the
    // counts of 1 below hold while it is alive.
    __Dictionary* copy = d->clone();
    EXPECT_EQ(copy->count(), 3u);
    EXPECT_NE(copy->objectForKey("k"), b);
    EXPECT_EQ(static_cast<__String*>(copy->objectForKey("k"))->getString(), "b");

    d->removeObjectForKey("k");
    d->removeObjectForKey("absent");
    EXPECT_EQ(d->count(), 2u);
    d->removeAllObjects();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);

    __Dictionary* ints = __Dictionary::create();
    ints->setObject(a, intptr_t(-7));
    // This key needs a 64-bit intptr_t; cut to 32 bits it would become 0.
    ints->setObject(b, intptr_t(1) << 40);
    EXPECT_EQ(ints->objectForKey(intptr_t(-7)), a);
    EXPECT_EQ(ints->objectForKey(intptr_t(1) << 40), b);
    EXPECT_EQ(ints->objectForKey("x"), nullptr);
    EXPECT_EQ(ints->clone()->count(), 2u);
}

TEST_F(LegacyContainers, FromFiles) {
    cairn::test::TempDir dir;
    ASSERT_TRUE(dir.write("note.txt", "hello file"));
    EXPECT_EQ(__String::createWithContentsOfFile(dir.file("note.txt"))->getString(), "hello file");
    // A missing file gives an empty string object, not null.
    EXPECT_EQ(__String::createWithContentsOfFile(dir.file("missing.txt"))->length(), 0);

    cairn::ValueVector items{cairn::Value("one"), cairn::Value(2), cairn::Value(true)};
    ASSERT_TRUE(cairn::FileUtils::getInstance()->writeValueVectorToFile(items, dir.file("list.plist")));
    // Each element arrives as a string object whatever its type was, so 2 reads as "2" and true as
    // "true".
    __Array* arr = __Array::createWithContentsOfFile(dir.file("list.plist"));
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->count(), 3);
    EXPECT_EQ(static_cast<__String*>(arr->objectAtIndex(0))->getString(), "one");
    EXPECT_EQ(static_cast<__String*>(arr->objectAtIndex(1))->getString(), "2");
    EXPECT_EQ(static_cast<__String*>(arr->objectAtIndex(2))->getString(), "true");
    // Unlike the call above, the result is not in the pool: its single reference belongs to the
    // caller, who must release it.
    __Array* owned = __Array::createWithContentsOfFileThreadSafe(dir.file("list.plist"));
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    owned->release();
}

TEST_F(LegacyContainers, ObserverHandlerLookup) {
    auto* center = cairn::NotificationCenter::getInstance();
    auto* first = new cairn::NotificationObserver("ping", 11);
    auto* second = new cairn::NotificationObserver("ping", 22);
    center->addObserver(first);
    center->addObserver(second);
    // The test drops its references from new; the center holds its own, so the lookups below still
    // find both observers.
    first->release();
    second->release();
    // With two observers of one name, the one added first answers; an unknown or empty name gives
    // 0.
    EXPECT_EQ(center->getObserverHandlerByName("ping"), 11);
    EXPECT_EQ(center->getObserverHandlerByName("pong"), 0);
    EXPECT_EQ(center->getObserverHandlerByName(""), 0);
    // Drops the shared instance, so these observers do not carry over into a later test.
    cairn::NotificationCenter::destroyInstance();
}

}  // namespace

namespace {

TEST(MatrixShims, ActOnTheModelviewStack) {
    using cairn::Director;
    using cairn::MATRIX_STACK_TYPE;
    Director* director = Director::getInstance();
    cairn::Mat4 scale;
    cairn::Mat4::createScale(2.0f, 2.0f, 2.0f, &scale);
    // Saves the current top, so loading the scale overwrites only the copy and the last pop brings
    // the earlier matrix back.
    cairn::kmGLPushMatrix();
    cairn::kmGLLoadMatrix(&scale);
    cairn::kmGLPushMatrix();
    // Multiplies on the right: (1, 2, 3) becomes (2, 4, 6) under the scale of 2. The other order
    // would leave it as 1, 2, 3.
    cairn::kmGLTranslatef(1.0f, 2.0f, 3.0f);
    const cairn::Mat4& top = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // scale × translation: the translation is scaled.
    EXPECT_FLOAT_EQ(top.m[12], 2.0f);
    EXPECT_FLOAT_EQ(top.m[13], 4.0f);
    EXPECT_FLOAT_EQ(top.m[14], 6.0f);
    EXPECT_FLOAT_EQ(top.m[0], 2.0f);
    // The translation was applied to the upper copy only, so the plain scale shows again: no
    // offset, and 2 on the diagonal.
    cairn::kmGLPopMatrix();
    EXPECT_FLOAT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[12], 0.0f);
    EXPECT_FLOAT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[5], 2.0f);
    cairn::kmGLPopMatrix();
    cairn::kmGLLoadMatrix(nullptr);
}

}  // namespace
