/*
 * Wraps a ccArray in a reference-counted object and passes most operations straight to the ccArray
 * functions. The constructor leaves data null, so one of the init methods must succeed before the
 * array is used; the create functions do this and return null on failure. Apart from the
 * ThreadSafe loader, they hand out autoreleased arrays, which a caller must retain to keep.
 */
#include "core/CCArray.h"

#include <cstdlib>

#include "base/Value.h"
#include "core/CCString.h"
#include "core/DataVisitor.h"
#include "files/FileUtils.h"
#include "base/MathBase.h"

namespace cairn {

__Array::__Array() : data(nullptr) {}

__Array::~__Array() { ccArrayFree(data); }

__Array* __Array::create() {
    auto* a = new __Array();
    if (a->init()) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

__Array* __Array::createWithObject(Ref* object) {
    auto* a = new __Array();
    if (a->initWithObject(object)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

// The result holds clones of the elements, while initWithArray() shares the same objects between
// both arrays.
__Array* __Array::createWithArray(__Array* otherArray) { return otherArray ? otherArray->clone() : nullptr; }

__Array* __Array::createWithCapacity(ssize_t capacity) {
    auto* a = new __Array();
    if (a->initWithCapacity(capacity)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

__Array* __Array::createWithContentsOfFile(const std::string& fileName) {
    __Array* ret = createWithContentsOfFileThreadSafe(fileName);
    if (ret) ret->autorelease();
    return ret;
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& fileName) {
    ValueVector items = FileUtils::getInstance()->getValueVectorFromFile(fileName);
    auto* ret = new __Array();
    if (!ret->initWithCapacity(static_cast<ssize_t>(items.size()))) {
        delete ret;
        return nullptr;
    }
    for (const auto& v : items) {
        auto* str = new __String(v.asString());
        ret->addObject(str);
        // The array holds its own reference, so giving up this one leaves the array as the
        // string's only owner.
        str->release();
    }
    return ret;
}

// The capacity is only a starting size, as addObject() makes room when the array is full.
bool __Array::init() { return initWithCapacity(7); }

bool __Array::initWithObject(Ref* object) {
    if (!initWithCapacity(7)) return false;
    addObject(object);
    return true;
}

bool __Array::initWithCapacity(ssize_t capacity) {
    // A second call fails and leaves the existing storage and its elements untouched.
    if (data) return false;  // initialised twice
    if (capacity < 0) return false;
    data = ccArrayNew(capacity);
    return data != nullptr && data->arr != nullptr;
}

bool __Array::initWithArray(__Array* otherArray) {
    if (!otherArray || !initWithCapacity(otherArray->data->num)) return false;
    addObjectsFromArray(otherArray);
    return true;
}

// Gives -1 when the object is not in the array, which exchangeObject() relies on.
ssize_t __Array::indexOfObject(Ref* object) const { return ccArrayGetIndexOfObject(data, object); }

Ref* __Array::objectAtIndex(ssize_t index) const {
    if (index < 0 || index >= data->num) return nullptr;
    return data->arr[index];
}

Ref* __Array::lastObject() const { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }

Ref* __Array::randomObject() const {
    if (data->num == 0) return nullptr;
    float r = static_cast<float>(rand()) * (1.0f / 2147483648.0f);
    // A rand() result close to 2147483647 rounds up to 2147483648 as a float and makes r exactly
    // 1, which would index one past the end. With 4 elements, an r of 0.5 gives index 2.
    if (r == 1.0f) r = 0.0f;
    ssize_t index = saturatingCast<ssize_t>(static_cast<float>(data->num) * r);
    // Float rounding can still bring the product up to the element count in a large array, so the
    // index is limited once more.
    if (index >= data->num) index = data->num - 1;
    return data->arr[index];
}

bool __Array::containsObject(Ref* object) const { return ccArrayContainsObject(data, object); }

// Elements are compared by pointer, not by content, and a null array matches only an empty one.
bool __Array::isEqualToArray(__Array* otherArray) const {
    if (!otherArray) return data->num == 0;
    for (ssize_t i = 0; i < data->num; ++i) {
        if (i >= otherArray->data->num || data->arr[i] != otherArray->data->arr[i]) return false;
    }
    return true;
}

void __Array::addObject(Ref* object) { ccArrayAppendObjectWithResize(data, object); }

void __Array::addObjectsFromArray(__Array* otherArray) {
    if (otherArray) ccArrayAppendArrayWithResize(data, otherArray->data);
}

void __Array::insertObject(Ref* object, ssize_t index) { ccArrayInsertObjectAtIndex(data, object, index); }

void __Array::removeLastObject(bool releaseObj) {
    if (data->num > 0) ccArrayRemoveObjectAtIndex(data, data->num - 1, releaseObj);
}

void __Array::removeObject(Ref* object, bool releaseObj) { ccArrayRemoveObject(data, object, releaseObj); }

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObj) {
    ccArrayRemoveObjectAtIndex(data, index, releaseObj);
}

void __Array::removeObjectsInArray(__Array* otherArray) {
    if (otherArray) ccArrayRemoveArray(data, otherArray->data);
}

void __Array::removeAllObjects() { ccArrayRemoveAllObjects(data); }

void __Array::fastRemoveObject(Ref* object) { ccArrayFastRemoveObject(data, object); }

void __Array::fastRemoveObjectAtIndex(ssize_t index) { ccArrayFastRemoveObjectAtIndex(data, index); }

// Both objects are looked up before anything moves, so the array is unchanged if either is absent.
// For duplicates, the first occurrence is the one swapped.
void __Array::exchangeObject(Ref* object1, Ref* object2) {
    ssize_t i = ccArrayGetIndexOfObject(data, object1);
    if (i == -1) return;
    ssize_t j = ccArrayGetIndexOfObject(data, object2);
    if (j == -1) return;
    ccArraySwapObjectsAtIndexes(data, i, j);
}

void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2) {
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject) {
    if (!object || index < 0 || index >= data->num) return;
    // Inserting first pushes the old element to index + 1, where it is then removed. Replacing
    // index 1 of [a, b, c] with x gives [a, x, b, c], then [a, x, c]. This order also keeps an
    // object alive when it replaces itself, since the new reference is taken before the old one is
    // dropped.
    ccArrayInsertObjectAtIndex(data, object, index);
    ccArrayRemoveObjectAtIndex(data, index + 1, releaseObject);
}

void __Array::reverseObjects() {
    if (data->num < 2) return;
    // Half the count is enough, as each swap places two elements: 4 elements need the swaps 0-3
    // and 1-2. With an odd count the middle element keeps its place.
    ssize_t count = saturatingCast<ssize_t>(static_cast<float>(data->num) * 0.5f);
    ssize_t maxIndex = data->num - 1;
    for (ssize_t i = 0; i < count; ++i) ccArraySwapObjectsAtIndexes(data, i, maxIndex - i);
}

void __Array::reduceMemoryFootprint() { ccArrayShrink(data); }

void __Array::accept(DataVisitor& visitor) { visitor.visit(this); }

__Array* __Array::clone() const {
    auto* ret = new __Array();
    ret->autorelease();
    ret->initWithCapacity(data->num > 0 ? data->num : 1);
    for (ssize_t i = 0; i < data->num; ++i) {
        Ref* obj = data->arr[i];
        // A null element ends the copy, whereas an element that is not Clonable is just skipped.
        // The clone can therefore be shorter than the source, with later elements at lower
        // indexes.
        if (!obj) break;
        if (auto* c = dynamic_cast<Clonable*>(obj)) {
            if (auto* copy = dynamic_cast<Ref*>(c->clone())) ret->addObject(copy);
        }
    }
    return ret;
}

}  // namespace cairn
