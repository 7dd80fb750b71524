#pragma once
#include <string>
#include <vector>

namespace cairn {

class Ref;

// The objects to release once each; every entry stands for one reference
// owned by the pool.
class AutoreleasePool {
public:
    // Pushes itself onto the pool manager's stack, becoming the current pool.
    explicit AutoreleasePool(const std::string& name = "");
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object) { _managedObjectArray.push_back(object); }
    // Releases every entry once, first added first. Objects autoreleased
    // while this runs wait for the next drain.
    void clear();

    bool contains(Ref* object) const;
    size_t size() const { return _managedObjectArray.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjectArray;
    std::string _name;
};

class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return _releasePoolStack.back(); }
    bool isObjectInPools(Ref* object) const;

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }
    void pop();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace cairn
