#pragma once
#include <sys/types.h>

#include "base/Ref.h"

namespace cairn {

// The plain growable arrays under the legacy containers, the Scheduler's
// timer lists and the action manager. All of it runs on the main thread.

// Retained engine objects.
struct ccArray {
    ssize_t num;
    ssize_t max;
    Ref** arr;
};

// A capacity of 0 means 7. Slots start zeroed.
ccArray* ccArrayNew(ssize_t capacity);
// Releases every object, frees the array and clears the caller's pointer.
void ccArrayFree(ccArray*& arr);
void ccArrayDoubleCapacity(ccArray* arr);
void ccArrayEnsureExtraCapacity(ccArray* arr, ssize_t extra);
void ccArrayShrink(ccArray* arr);
ssize_t ccArrayGetIndexOfObject(ccArray* arr, Ref* object);
bool ccArrayContainsObject(ccArray* arr, Ref* object);
// The plain appends expect room; should a caller get that wrong the array
// grows instead of writing past its slots.
void ccArrayAppendObject(ccArray* arr, Ref* object);
void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object);
void ccArrayAppendArray(ccArray* arr, ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr);
void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, ssize_t index);
void ccArraySwapObjectsAtIndexes(ccArray* arr, ssize_t index1, ssize_t index2);
void ccArrayRemoveAllObjects(ccArray* arr);
void ccArrayRemoveObjectAtIndex(ccArray* arr, ssize_t index, bool releaseObj = true);
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, ssize_t index);
void ccArrayFastRemoveObject(ccArray* arr, Ref* object);
void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj = true);
void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr);

// Pointer-sized values, not retained.
struct ccCArray {
    ssize_t num;
    ssize_t max;
    void** arr;
};

// A capacity of 0 means 7. Slots are not initialised.
ccCArray* ccCArrayNew(ssize_t capacity);
void ccCArrayFree(ccCArray* arr);
void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, ssize_t index);
void ccCArrayRemoveValueAtIndex(ccCArray* arr, ssize_t index);

}  // namespace cairn
