// Touch routing of the GL view: 15 process-wide touch slots, platform ids
// mapped to slot indexes (the ids listeners see), points converted from
// surface pixels into design coordinates, and one touch event dispatched
// through the Director's event dispatcher per platform report.
#include <map>
#include <vector>

#include "core/EventTouch.h"
#include "core/Touch.h"
#include "scene2d/SceneHost.h"
#include "view/GLView.h"

namespace cairn {

namespace {

// Sizes the slot array and the number of bits used in the mask, so it must not exceed the bit
// width of an unsigned int.
constexpr int kGLViewTouchSlots = EventTouch::MAX_TOUCHES;

// A live touch is recorded in three places that must agree: its pointer in slots, its bit in used
// and its platform id in idToSlot. Begin fills all three and end clears them; changing one alone
// would leak a slot or leave an id that leads to no touch.
struct GLViewTouchTable {
    Touch* slots[kGLViewTouchSlots] = {};
    unsigned int used = 0;
    std::map<intptr_t, int> idToSlot;
};

// Shared by every view and never freed: touches may still end while the
// process tears down.
GLViewTouchTable& glViewTouches() {
    static GLViewTouchTable* table = new GLViewTouchTable;
    return *table;
}

// Takes the lowest clear bit and sets it before returning, so two touches in one report cannot get
// the same slot. With used at binary 101 it returns 1 and leaves 111. When full it returns -1 and
// the mask stays as it was.
int glViewFreeSlot() {
    GLViewTouchTable& t = glViewTouches();
    for (int i = 0; i < kGLViewTouchSlots; ++i) {
        if (!(t.used & (1u << i))) {
            t.used |= 1u << i;
            return i;
        }
    }
    return -1;
}

void glViewDispatch(EventTouch* event) { SceneHost::get()->dispatchEvent(event); }

}  // namespace

// Points lose the viewport origin first and are then divided by the scale: x 120 with origin 20
// and scale 2 becomes 50.
void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    GLViewTouchTable& t = glViewTouches();
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        if (t.idToSlot.count(ids[i])) continue;  // a live touch is not restarted
        int slot = glViewFreeSlot();
        if (slot < 0) continue;  // all 15 in use: dropped
        // The reference from new belongs to the table until the touch ends or is cancelled.
        Touch* touch = new Touch();
        t.slots[slot] = touch;
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, 0.0f, 0.0f);
        t.idToSlot[ids[i]] = slot;
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    touchEvent.setTouches(touches);
    glViewDispatch(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

// Updates the Touch objects made at begin, so listeners see the same object through the whole
// gesture. Ids with no slot are skipped, and a null force array reads as 0.
void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]) {
    GLViewTouchTable& t = glViewTouches();
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        float force = fs ? fs[i] : 0.0f;
        float maxForce = ms ? ms[i] : 0.0f;
        auto it = t.idToSlot.find(ids[i]);
        if (it == t.idToSlot.end()) continue;
        Touch* touch = t.slots[it->second];
        if (!touch) return;
        touch->setTouchInfo(it->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, force, maxForce);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    touchEvent.setTouches(touches);
    glViewDispatch(&touchEvent);
}

// Slots are freed before the dispatch, so a listener calling getAllTouches no longer finds the
// ending touches; the local vector still carries them to the event.
void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[]) {
    GLViewTouchTable& t = glViewTouches();
    EventTouch touchEvent;
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto it = t.idToSlot.find(ids[i]);
        if (it == t.idToSlot.end()) continue;
        int slot = it->second;
        Touch* touch = t.slots[slot];
        if (!touch) return;
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, 0.0f, 0.0f);
        touches.push_back(touch);
        t.slots[slot] = nullptr;
        // Makes the index reusable at once: used 011 without slot 0 becomes 010, and the next
        // touch to begin gets 0 again.
        if (slot >= 0 && slot < kGLViewTouchSlots) t.used &= ~(1u << slot);
        t.idToSlot.erase(it);
    }
    if (touches.empty()) return;
    touchEvent.setEventCode(eventCode);
    touchEvent.setTouches(touches);
    glViewDispatch(&touchEvent);
    // The table's reference: a touch no listener kept dies with its end.
    for (Touch* touch : touches) touch->release();
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

// Ordered by slot index, not by when the touches began, and the pointers are handed out without an
// extra reference.
std::vector<Touch*> GLView::getAllTouches() const {
    GLViewTouchTable& t = glViewTouches();
    std::vector<Touch*> all;
    for (int i = 0; i < kGLViewTouchSlots; ++i)
        if ((t.used & (1u << i)) && t.slots[i]) all.push_back(t.slots[i]);
    return all;
}

}  // namespace cairn
