#include "base/ccCArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace cairn {

namespace cc_carray_detail {

bool growSlots(ccArray* arr, ssize_t newMax) {
    Ref** slots = static_cast<Ref**>(realloc(arr->arr, static_cast<size_t>(newMax) * sizeof(Ref*)));
    if (!slots) {
        log("ccArray: out of memory growing to %zd slots", newMax);
        return false;
    }
    memset(slots + arr->max, 0, static_cast<size_t>(newMax - arr->max) * sizeof(Ref*));
    arr->arr = slots;
    arr->max = newMax;
    return true;
}

}  // namespace cc_carray_detail

ccArray* ccArrayNew(ssize_t capacity) {
    if (capacity <= 0) capacity = 7;
    ccArray* arr = static_cast<ccArray*>(malloc(sizeof(ccArray)));
    if (!arr) return nullptr;
    arr->num = 0;
    arr->arr = static_cast<Ref**>(calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    arr->max = arr->arr ? capacity : 0;
    return arr;
}

void ccArrayFree(ccArray*& arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    free(arr->arr);
    free(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(ccArray* arr) { cc_carray_detail::growSlots(arr, arr->max > 0 ? arr->max * 2 : 1); }

void ccArrayEnsureExtraCapacity(ccArray* arr, ssize_t extra) {
    while (arr->max < arr->num + extra) {
        ssize_t before = arr->max;
        ccArrayDoubleCapacity(arr);
        if (arr->max == before) return;  // out of memory, logged
    }
}

void ccArrayShrink(ccArray* arr) {
    if (arr->max == arr->num || (arr->num == 0 && arr->max == 1)) return;
    ssize_t newMax = arr->num > 0 ? arr->num : 1;
    Ref** slots = static_cast<Ref**>(realloc(arr->arr, static_cast<size_t>(newMax) * sizeof(Ref*)));
    if (!slots) return;
    arr->arr = slots;
    arr->max = newMax;
}

ssize_t ccArrayGetIndexOfObject(ccArray* arr, Ref* object) {
    for (ssize_t i = 0; i < arr->num; ++i)
        if (arr->arr[i] == object) return i;
    return -1;
}

bool ccArrayContainsObject(ccArray* arr, Ref* object) { return ccArrayGetIndexOfObject(arr, object) != -1; }

void ccArrayAppendObject(ccArray* arr, Ref* object) {
    if (!object) return;
    if (arr->num >= arr->max) {
        ccArrayEnsureExtraCapacity(arr, 1);
        if (arr->num >= arr->max) return;
    }
    object->retain();
    arr->arr[arr->num++] = object;
}

void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object) {
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, ccArray* plusArr) {
    // Count first: plusArr may be arr itself.
    ssize_t n = plusArr->num;
    for (ssize_t i = 0; i < n; ++i) ccArrayAppendObject(arr, plusArr->arr[i]);
}

void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr) {
    ccArrayEnsureExtraCapacity(arr, plusArr->num);
    ccArrayAppendArray(arr, plusArr);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, ssize_t index) {
    if (!object || index < 0 || index > arr->num) return;
    ccArrayEnsureExtraCapacity(arr, 1);
    if (arr->num >= arr->max) return;
    ssize_t tail = arr->num - index;
    if (tail > 0) memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(Ref*) * static_cast<size_t>(tail));
    object->retain();
    arr->arr[index] = object;
    arr->num++;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, ssize_t index1, ssize_t index2) {
    if (index1 < 0 || index2 < 0 || index1 >= arr->num || index2 >= arr->num) return;
    Ref* t = arr->arr[index1];
    arr->arr[index1] = arr->arr[index2];
    arr->arr[index2] = t;
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    while (arr->num > 0) {
        Ref* obj = arr->arr[--arr->num];
        arr->arr[arr->num] = nullptr;
        if (obj) obj->release();
    }
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, ssize_t index, bool releaseObj) {
    if (index < 0 || index >= arr->num) return;
    Ref* obj = arr->arr[index];
    arr->num--;
    ssize_t tail = arr->num - index;
    if (tail > 0) memmove(&arr->arr[index], &arr->arr[index + 1], static_cast<size_t>(tail) * sizeof(Ref*));
    arr->arr[arr->num] = nullptr;
    if (releaseObj && obj) obj->release();
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, ssize_t index) {
    if (index < 0 || index >= arr->num) return;
    Ref* obj = arr->arr[index];
    ssize_t last = --arr->num;
    arr->arr[index] = arr->arr[last];
    arr->arr[last] = nullptr;
    if (obj) obj->release();
}

void ccArrayFastRemoveObject(ccArray* arr, Ref* object) {
    ssize_t index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1) ccArrayFastRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj) {
    ssize_t index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1) ccArrayRemoveObjectAtIndex(arr, index, releaseObj);
}

void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr) {
    if (arr == minusArr) {
        ccArrayRemoveAllObjects(arr);
        return;
    }
    for (ssize_t i = 0; i < minusArr->num; ++i) ccArrayRemoveObject(arr, minusArr->arr[i]);
}

ccCArray* ccCArrayNew(ssize_t capacity) {
    if (capacity <= 0) capacity = 7;
    ccCArray* arr = static_cast<ccCArray*>(malloc(sizeof(ccCArray)));
    if (!arr) return nullptr;
    arr->num = 0;
    arr->arr = static_cast<void**>(malloc(static_cast<size_t>(capacity) * sizeof(void*)));
    arr->max = arr->arr ? capacity : 0;
    return arr;
}

void ccCArrayFree(ccCArray* arr) {
    if (!arr) return;
    free(arr->arr);
    free(arr);
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, ssize_t index) {
    if (index < 0 || index > arr->num) return;
    // Grows one slot early, so the array is never completely full.
    if (arr->num + 1 >= arr->max) {
        ssize_t newMax = arr->max > 0 ? arr->max * 2 : 2;
        void** slots = static_cast<void**>(realloc(arr->arr, static_cast<size_t>(newMax) * sizeof(void*)));
        if (!slots) {
            log("ccCArray: out of memory growing to %zd slots", newMax);
            return;
        }
        arr->arr = slots;
        arr->max = newMax;
    }
    ssize_t tail = arr->num - index;
    if (tail > 0) memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * static_cast<size_t>(tail));
    arr->arr[index] = value;
    arr->num++;
}

void ccCArrayRemoveValueAtIndex(ccCArray* arr, ssize_t index) {
    if (index < 0 || index >= arr->num) return;
    for (ssize_t last = --arr->num; index < last; ++index) arr->arr[index] = arr->arr[index + 1];
}

}  // namespace cairn
