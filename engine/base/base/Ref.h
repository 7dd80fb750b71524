#pragma once
#include <cstdint>

namespace cairn {

class Ref;

// Objects that can copy themselves (legacy containers clone their elements
// through this).
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

// Base of every engine object: an intrusive reference count plus the fields
// through which the script layer follows the object. The count is not
// atomic: retain and release belong to the engine thread (objects may be
// built on loader threads, so only the id counter is atomic).
class Ref {
public:
    void retain() { ++_referenceCount; }
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

protected:
    Ref();

public:
    // Unique per object, never reused; the first object gets 1.
    unsigned int _ID;
    // 0 until the script layer first pushes the object.
    int _luaID;
    // Owned by the script layer.
    void* _scriptObject;
    bool _rooted;

protected:
    unsigned int _referenceCount;

private:
    friend class WeakPtrBase;
    // Some WeakPtr points here: the destructor clears it.
    bool _watched = false;
    // Set only by ReadLateRef (base/ReadLate.h), so that the kinds whose
    // last release asks the hook are exactly the kinds a command can hold.
    friend class ReadLateRef;
    bool _readAfterLastRelease = false;
};

// The script layer sits above this one; it installs these when a script
// engine is set so that a dying object can take its script side with it.
// Either pointer may be null.
struct RefScriptHooks {
    // Runs in every object's destructor.
    void (*objectDestroyed)(Ref* object) = nullptr;
    // Runs when the last reference goes, before the object is deleted.
    void (*finalRelease)(Ref* object) = nullptr;
};
void setRefScriptHooks(const RefScriptHooks& hooks);

// Asked when the last reference of an object of a kind derived from
// ReadLateRef (base/ReadLate.h) goes, before anything else: a layer above
// that may still read the object (a renderer whose queued commands point
// into it) takes it by retaining it, answers true, and releases it when
// done; the object is then deleted at that release. Other objects go at
// once, after one test of a flag. One hook: the Director's, for what a renderer's
// queued commands read (renderer/Renderer.h, holdIfQueued).
using RefLastReleaseHook = bool (*)(Ref* object);
void setRefLastReleaseHook(RefLastReleaseHook hook);

// Retains `value` into `slot`, releasing what was there before.
template <typename T>
inline void safeAssign(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace cairn

#define CC_SAFE_RELEASE(p)     \
    do {                       \
        if (p) (p)->release(); \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)     \
    do {                      \
        if (p) (p)->retain(); \
    } while (0)
#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
