#pragma once

#include "base/Ref.h"

namespace cairn {

// A member that retains the Ref it points to, for a holder that keeps a
// pointer to something it does not otherwise own (a widget's renderers are
// its children, but a script can remove them; the holder's pointer must
// stay valid). Reads like a plain pointer; assigning retains the new object
// and releases the old one. T may be incomplete where the holder is
// declared and destroyed: only assigning needs its definition.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) { *this = p; }  // NOLINT: taking a plain pointer is the point
    RefPtr(const RefPtr& o) : _p(o._p), _ref(o._ref) {
        if (_ref) _ref->retain();
    }
    ~RefPtr() {
        if (_ref) _ref->release();
    }

    RefPtr& operator=(T* p) {
        if (p == _p) return *this;
        // Retain first: releasing the old object may free the new one.
        Ref* ref = p;
        if (ref) ref->retain();
        Ref* old = _ref;
        _p = p;
        _ref = ref;
        if (old) old->release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& o) { return *this = o._p; }

    T* get() const { return _p; }
    operator T*() const { return _p; }  // NOLINT
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }

private:
    T* _p = nullptr;
    Ref* _ref = nullptr;
};

}  // namespace cairn
