#pragma once

#include "base/Ref.h"

namespace cairn {

class WeakPtrBase {
public:
    // Clears every weak pointer to `object`; its destructor calls this.
    static void objectDestroyed(Ref* object);

protected:
    WeakPtrBase() = default;
    ~WeakPtrBase() { watch(nullptr); }
    void watch(Ref* object);
    Ref* _ref = nullptr;
};

// A pointer that neither retains its object nor outlives it: it reads null
// once the object is destroyed. For a holder that must not retain what it
// points to (the object owns the holder, or would otherwise never go) yet
// may be left holding it. T may be incomplete where the holder is declared
// and destroyed: only assigning needs its definition.
template <typename T>
class WeakPtr : private WeakPtrBase {
public:
    WeakPtr() = default;
    WeakPtr(T* p) { *this = p; }  // NOLINT: taking a plain pointer is the point
    WeakPtr(const WeakPtr& o) { *this = o; }
    WeakPtr& operator=(T* p) {
        // T may be const: watching never writes through the pointer.
        watch(const_cast<Ref*>(static_cast<const Ref*>(p)));
        _p = p;
        return *this;
    }
    WeakPtr& operator=(const WeakPtr& o) {
        watch(o._ref);
        _p = o._ref ? o._p : nullptr;
        return *this;
    }

    // For a holder in a tier that cannot see T's definition: `asRef` is the
    // same object as `p`, converted where T is complete.
    void reset(T* p, Ref* asRef) {
        watch(asRef);
        _p = p;
    }

    T* get() const { return _ref ? _p : nullptr; }
    operator T*() const { return get(); }  // NOLINT
    T* operator->() const { return get(); }

private:
    T* _p = nullptr;
};

}  // namespace cairn
