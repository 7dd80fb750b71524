#pragma once
// What a renderer's queued commands read lives until the render has read it,
// by the type of what they hold:
// - ReadLateRef is the base of every kind a command may point at (nodes,
//   program states, textures, atlases, primitives and more). The last
//   release of such an object asks the last-release hook (base/Ref.h),
//   which keeps it while commands wait.
// - QueuedRead<T> is how a command holds one; it does not compile for a
//   kind that is not a ReadLateRef, so a new kind cannot be handed to a
//   command without being kept.
// - Memory no Ref owns that commands point into (an atlas's quads, a
//   sprite's polygon arrays, a particle system's quads) goes through
//   releaseReadLate when it is replaced or freed, or is a ReadLateArray,
//   which does that itself.
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/Ref.h"

namespace cairn {

class ReadLateRef : public Ref {
protected:
    ReadLateRef() { _readAfterLastRelease = true; }
};

// A plain pointer, as cheap as one: the kind keeps itself (see above), so
// the holder neither retains nor releases. The check sits where a pointer
// goes in, where the kind is complete.
template <typename T>
class QueuedRead {
public:
    QueuedRead() = default;
    QueuedRead(std::nullptr_t) {}
    // Implicit: it stands in for T*.
    QueuedRead(T* object) : _object(object) { checkKind(); }
    QueuedRead& operator=(T* object) {
        checkKind();
        _object = object;
        return *this;
    }
    QueuedRead& operator=(std::nullptr_t) {
        _object = nullptr;
        return *this;
    }
    T* get() const { return _object; }
    operator T*() const { return _object; }
    T* operator->() const { return _object; }

private:
    static void checkKind() {
        static_assert(std::is_base_of<ReadLateRef, std::remove_cv_t<T>>::value,
                      "a queued command holds only kinds derived from ReadLateRef (base/ReadLate.h), which live "
                      "until the render has read them");
    }
    T* _object = nullptr;
};

// T frees what it owns when destroyed (a unique_ptr). It goes now, or, while
// commands wait, when the renderer has drawn them.
template <typename T>
void releaseReadLate(T value) {
    struct Kept : ReadLateRef {
        explicit Kept(T&& v) : kept(std::move(v)) {}
        T kept;
    };
    // Without room for the holder the value goes here, as it always did.
    if (Ref* holder = new (std::nothrow) Kept(std::move(value))) holder->release();
}

// An array from std::malloc or std::calloc that commands may point into:
// the block it replaces or leaves at its end goes through releaseReadLate.
template <typename T>
class ReadLateArray {
public:
    ReadLateArray() = default;
    ~ReadLateArray() { reset(nullptr); }
    ReadLateArray(const ReadLateArray&) = delete;
    ReadLateArray& operator=(const ReadLateArray&) = delete;

    T* get() const { return _block; }
    operator T*() const { return _block; }
    // Takes `block` (null or from std::malloc/calloc).
    void reset(T* block) {
        if (block == _block) return;
        T* old = _block;
        _block = block;
        if (old) releaseReadLate(std::unique_ptr<T, Free>(old));
    }

private:
    struct Free {
        void operator()(T* block) const { std::free(block); }
    };
    T* _block = nullptr;
};

}  // namespace cairn
