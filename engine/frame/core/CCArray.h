#pragma once
#include <sys/types.h>

#include <string>

#include "base/Ref.h"
#include "base/ccCArray.h"

namespace cairn {

class DataVisitor;

// The reference-counted object array of the older API; every element is
// retained.
class __Array : public Ref, public Clonable {
public:
    __Array();
    ~__Array() override;

    static __Array* create();
    static __Array* createWithObject(Ref* object);
    static __Array* createWithArray(__Array* otherArray);
    static __Array* createWithCapacity(ssize_t capacity);
    // A property-list array file, each element's text as a __String.
    static __Array* createWithContentsOfFile(const std::string& fileName);
    // The same, owned by the caller (not autoreleased), for use off the main
    // autorelease pool.
    static __Array* createWithContentsOfFileThreadSafe(const std::string& fileName);

    bool init();
    bool initWithObject(Ref* object);
    bool initWithCapacity(ssize_t capacity);
    bool initWithArray(__Array* otherArray);

    ssize_t count() const { return data->num; }
    ssize_t capacity() const { return data->max; }
    ssize_t indexOfObject(Ref* object) const;
    // Null for an index out of range.
    Ref* objectAtIndex(ssize_t index) const;
    Ref* lastObject() const;
    Ref* randomObject() const;
    bool containsObject(Ref* object) const;
    bool isEqualToArray(__Array* otherArray) const;

    void addObject(Ref* object);
    void addObjectsFromArray(__Array* otherArray);
    void insertObject(Ref* object, ssize_t index);

    void removeLastObject(bool releaseObj = true);
    void removeObject(Ref* object, bool releaseObj = true);
    void removeObjectAtIndex(ssize_t index, bool releaseObj = true);
    void removeObjectsInArray(__Array* otherArray);
    void removeAllObjects();
    void fastRemoveObject(Ref* object);
    void fastRemoveObjectAtIndex(ssize_t index);

    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
    void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    virtual void accept(DataVisitor& visitor);
    __Array* clone() const override;

    ccArray* data;
};

}  // namespace cairn
