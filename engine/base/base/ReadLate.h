#pragma once
// Memory no Ref owns that a layer above may still read after its owner lets
// go of it: a sprite's polygon arrays and a particle system's quads, which
// the render commands queued this frame point into. Handed to
// releaseReadLate, it goes as the last release of an object whose kind
// calls readAfterLastRelease, so the last-release hook keeps it while
// commands wait (until the render); otherwise it goes at once.
#include <new>
#include <utility>

#include "base/Ref.h"

namespace cairn {

// T frees what it owns when destroyed (a unique_ptr).
template <typename T>
void releaseReadLate(T value) {
    struct Kept : Ref {
        explicit Kept(T&& v) : kept(std::move(v)) { readAfterLastRelease(); }
        T kept;
    };
    // Without room for the holder the value goes here, as it always did.
    if (Ref* holder = new (std::nothrow) Kept(std::move(value))) holder->release();
}

}  // namespace cairn
