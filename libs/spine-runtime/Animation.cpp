// Animations and the animation state: timelines pose the skeleton, the state
// plays, mixes and queues animations per track and reports its events.
#include <algorithm>
#include <cmath>

#include "Spine.h"
#include "Timelines.h"

namespace spine_animation {

// Index of the last frame whose time is <= time; -1 before the first.
int frameAt(const spTimeline* t, float time) {
    int n = t->frameCount();
    int step = t->valuesPerFrame + 1;
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (t->frames[static_cast<size_t>(mid * step)] <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// Values of the timeline at time, interpolated into out.
void valuesAt(const spTimeline* t, float time, float* out) {
    int step = t->valuesPerFrame + 1;
    int n = t->frameCount();
    int f = frameAt(t, time);
    if (f < 0) f = 0;
    const float* a = &t->frames[static_cast<size_t>(f * step)];
    if (f == n - 1 || t->curves[static_cast<size_t>(f)].type == SP_CURVE_STEPPED || time <= a[0]) {
        for (int i = 0; i < t->valuesPerFrame; ++i) out[i] = a[i + 1];
        return;
    }
    const float* b = a + step;
    float span = b[0] - a[0];
    float p = span > 0 ? (time - a[0]) / span : 1;
    p = spCurve_evaluate(t->curves[static_cast<size_t>(f)], p);
    for (int i = 0; i < t->valuesPerFrame; ++i) {
        if (t->type == SP_TIMELINE_ROTATE) {
            float d = b[i + 1] - a[i + 1];
            d -= std::round(d / 360) * 360;  // the short way round
            out[i] = a[i + 1] + d * p;
        } else {
            out[i] = a[i + 1] + (b[i + 1] - a[i + 1]) * p;
        }
    }
}

float wrapAngle(float degrees) { return degrees - std::round(degrees / 360) * 360; }

void mixColor(spColor& c, float r, float g, float b, float a, float alpha) {
    c.r += (r - c.r) * alpha;
    c.g += (g - c.g) * alpha;
    c.b += (b - c.b) * alpha;
    c.a += (a - c.a) * alpha;
}

void apply(const spTimeline* t, spSkeleton* sk, float lastTime, float time, std::vector<spEvent*>* events,
           float alpha) {
    if (t->frameCount() == 0) return;
    float v[7] = {};
    switch (t->type) {
        case SP_TIMELINE_ROTATE:
        case SP_TIMELINE_TRANSLATE:
        case SP_TIMELINE_SCALE:
        case SP_TIMELINE_SHEAR: {
            if (t->index < 0 || t->index >= static_cast<int>(sk->bones.size())) return;
            spBone* bone = sk->bones[static_cast<size_t>(t->index)];
            const spBoneData* d = bone->data;
            if (time < t->frames[0]) return;
            valuesAt(t, time, v);
            if (t->type == SP_TIMELINE_ROTATE) {
                bone->rotation += wrapAngle(d->rotation + v[0] - bone->rotation) * alpha;
            } else if (t->type == SP_TIMELINE_TRANSLATE) {
                bone->x += (d->x + v[0] - bone->x) * alpha;
                bone->y += (d->y + v[1] - bone->y) * alpha;
            } else if (t->type == SP_TIMELINE_SCALE) {
                bone->scaleX += (d->scaleX * v[0] - bone->scaleX) * alpha;
                bone->scaleY += (d->scaleY * v[1] - bone->scaleY) * alpha;
            } else {
                bone->shearX += (d->shearX + v[0] - bone->shearX) * alpha;
                bone->shearY += (d->shearY + v[1] - bone->shearY) * alpha;
            }
            return;
        }
        case SP_TIMELINE_ATTACHMENT: {
            if (t->index < 0 || t->index >= static_cast<int>(sk->slots.size()) || time < t->frames[0]) return;
            const std::string& name = t->names[static_cast<size_t>(frameAt(t, time))];
            spSlot_setAttachment(
                sk->slots[static_cast<size_t>(t->index)],
                name.empty() ? nullptr : spSkeleton_getAttachmentForSlotIndex(sk, t->index, name.c_str()));
            return;
        }
        case SP_TIMELINE_COLOR:
        case SP_TIMELINE_TWOCOLOR: {
            if (t->index < 0 || t->index >= static_cast<int>(sk->slots.size()) || time < t->frames[0]) return;
            spSlot* slot = sk->slots[static_cast<size_t>(t->index)];
            valuesAt(t, time, v);
            mixColor(slot->color, v[0], v[1], v[2], v[3], alpha);
            if (t->type == SP_TIMELINE_TWOCOLOR && slot->darkColor)
                mixColor(*slot->darkColor, v[4], v[5], v[6], 1, alpha);
            return;
        }
        case SP_TIMELINE_EVENT: {
            if (!events) return;
            for (spEvent* e : t->events)
                if (e->time > lastTime && e->time <= time) events->push_back(e);
            return;
        }
        case SP_TIMELINE_DRAWORDER: {
            if (time < t->frames[0]) return;
            const std::vector<int>& order = t->drawOrders[static_cast<size_t>(frameAt(t, time))];
            if (order.empty() || order.size() != sk->slots.size()) {
                sk->drawOrder = sk->slots;
                return;
            }
            for (size_t i = 0; i < order.size(); ++i) sk->drawOrder[i] = sk->slots[static_cast<size_t>(order[i])];
            return;
        }
    }
}

}  // namespace spine_animation

float spCurve_evaluate(const spCurve& c, float percent) {
    if (c.type == SP_CURVE_STEPPED) return 0;
    if (c.type == SP_CURVE_LINEAR) return percent;
    // Solve x(s) = percent for the curve parameter s by bisection (x is
    // monotonic as both control x lie in [0, 1]), then give y(s).
    auto bez = [](float p1, float p2, float s) {
        float r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    float lo = 0, hi = 1, s = percent;
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) / 2;
        if (bez(c.cx1, c.cx2, s) < percent)
            lo = s;
        else
            hi = s;
    }
    return bez(c.cy1, c.cy2, (lo + hi) / 2);
}

void spTimeline_mixToSetup(const spTimeline* t, spSkeleton* sk, float alpha) {
    if (t->type <= SP_TIMELINE_SHEAR) {
        if (t->index < 0 || t->index >= static_cast<int>(sk->bones.size())) return;
        spBone* b = sk->bones[static_cast<size_t>(t->index)];
        const spBoneData* d = b->data;
        switch (t->type) {
            case SP_TIMELINE_ROTATE:
                b->rotation += spine_animation::wrapAngle(d->rotation - b->rotation) * alpha;
                break;
            case SP_TIMELINE_TRANSLATE:
                b->x += (d->x - b->x) * alpha;
                b->y += (d->y - b->y) * alpha;
                break;
            case SP_TIMELINE_SCALE:
                b->scaleX += (d->scaleX - b->scaleX) * alpha;
                b->scaleY += (d->scaleY - b->scaleY) * alpha;
                break;
            default:
                b->shearX += (d->shearX - b->shearX) * alpha;
                b->shearY += (d->shearY - b->shearY) * alpha;
        }
    } else if (t->type == SP_TIMELINE_COLOR || t->type == SP_TIMELINE_TWOCOLOR) {
        if (t->index < 0 || t->index >= static_cast<int>(sk->slots.size())) return;
        spSlot* s = sk->slots[static_cast<size_t>(t->index)];
        const spColor& c = s->data->color;
        spine_animation::mixColor(s->color, c.r, c.g, c.b, c.a, alpha);
        if (s->darkColor) {
            const spColor& dc = s->data->darkColor;
            spine_animation::mixColor(*s->darkColor, dc.r, dc.g, dc.b, 1, alpha);
        }
    }
}

void spAnimation_dispose(spAnimation* self) {
    if (!self) return;
    for (spTimeline* t : self->timelines) delete t;
    delete self;
}

void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events, float alpha) {
    if (!self || !skeleton || !std::isfinite(time)) return;
    if (loop && self->duration > 0) {
        // Events between the wrapped times: a wrap fires the rest of the
        // cycle, then the start of the next.
        float cycles = std::floor(time / self->duration);
        float lastCycles = lastTime < 0 ? cycles : std::floor(lastTime / self->duration);
        time = std::fmod(time, self->duration);
        if (lastTime >= 0) lastTime = std::fmod(lastTime, self->duration);
        if (events && cycles > lastCycles) {
            for (const spTimeline* t : self->timelines)
                if (t->type == SP_TIMELINE_EVENT)
                    spine_animation::apply(t, skeleton, lastTime, self->duration, events, alpha);
            lastTime = -1;
        }
    }
    for (const spTimeline* t : self->timelines) spine_animation::apply(t, skeleton, lastTime, time, events, alpha);
}

// ---------------------------------------------------------------- state data

spAnimationStateData* spAnimationStateData_create(spSkeletonData* skeletonData) {
    auto* d = new spAnimationStateData();
    d->skeletonData = skeletonData;
    return d;
}

void spAnimationStateData_dispose(spAnimationStateData* self) { delete self; }

void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration) {
    if (!self || !from || !to) return;
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    for (auto& m : self->mixes)
        if (m.first.first == from && m.first.second == to) {
            m.second = duration;
            return;
        }
    self->mixes.push_back({{from, to}, duration});
}

bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration) {
    if (!self) return false;
    spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
    spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
    if (!from || !to) return false;
    spAnimationStateData_setMix(self, from, to, duration);
    return true;
}

float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to) {
    for (const auto& m : self->mixes)
        if (m.first.first == from && m.first.second == to) return m.second;
    return self->defaultMix;
}

// ---------------------------------------------------------------- state

namespace spine_animation {

// The empty animation is one per process: no timelines, no duration.
spAnimation* emptyAnimation() {
    static spAnimation* empty = [] {
        auto* a = new spAnimation();
        a->name = "<empty>";
        return a;
    }();
    return empty;
}

void queueEvent(spAnimationState* s, spEventType type, spTrackEntry* entry, spEvent* event = nullptr) {
    s->queue.push_back({type, entry, event});
}

// Hands queued events to the listener in order, then frees the disposed
// entries. A listener may call back into the state: its events join the
// queue and are handed out by the outer drain.
void drain(spAnimationState* s) {
    if (s->draining) return;
    s->draining = true;
    for (size_t i = 0; i < s->queue.size(); ++i) {
        spAnimationState::Queued q = s->queue[i];
        if (s->listener) s->listener(s, q.type, q.entry, q.event);
    }
    std::vector<spTrackEntry*> dead;
    for (const auto& q : s->queue)
        if (q.type == SP_ANIMATION_DISPOSE) dead.push_back(q.entry);
    s->queue.clear();
    s->draining = false;
    for (spTrackEntry* e : dead) delete e;
}

void disposeEntry(spAnimationState* s, spTrackEntry* e) { queueEvent(s, SP_ANIMATION_DISPOSE, e); }

// Drops the queue after entry.
void disposeNext(spAnimationState* s, spTrackEntry* e) {
    spTrackEntry* n = e->next;
    e->next = nullptr;
    while (n) {
        spTrackEntry* after = n->next;
        disposeEntry(s, n);
        n = after;
    }
}

void endEntry(spAnimationState* s, spTrackEntry* e) {
    queueEvent(s, SP_ANIMATION_END, e);
    disposeEntry(s, e);
}

spTrackEntry* newEntry(spAnimationState* s, int trackIndex, spAnimation* animation, bool loop, spTrackEntry* last) {
    auto* e = new spTrackEntry();
    e->animation = animation;
    e->trackIndex = trackIndex;
    e->loop = loop;
    e->animationEnd = animation->duration;
    e->mixDuration = last ? spAnimationStateData_getMix(s->data, last->animation, animation) : 0;
    return e;
}

spTrackEntry*& track(spAnimationState* s, int index) {
    if (static_cast<size_t>(index) >= s->tracks.size()) s->tracks.resize(static_cast<size_t>(index) + 1, nullptr);
    return s->tracks[static_cast<size_t>(index)];
}

// Makes entry current on its track; the old current is interrupted and
// mixed out when the entry has a mix duration, ended at once otherwise.
void setCurrent(spAnimationState* s, int index, spTrackEntry* entry) {
    spTrackEntry*& slot = track(s, index);
    spTrackEntry* from = slot;
    slot = entry;
    if (from) {
        queueEvent(s, SP_ANIMATION_INTERRUPT, from);
        // A mix in progress ends its own source now: one level of mixing.
        if (from->mixingFrom) {
            endEntry(s, from->mixingFrom);
            from->mixingFrom = nullptr;
        }
        if (entry->mixDuration > 0) {
            entry->mixingFrom = from;
            entry->mixTime = 0;
        } else {
            endEntry(s, from);
        }
    }
    queueEvent(s, SP_ANIMATION_START, entry);
}

bool validTrack(int trackIndex) { return trackIndex >= 0 && trackIndex < 1024; }

float sane(float v, float def) { return std::isfinite(v) ? v : def; }

}  // namespace spine_animation

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    if (!data) return nullptr;
    auto* s = new spAnimationState();
    s->data = data;
    return s;
}

void spAnimationState_dispose(spAnimationState* self) {
    if (!self) return;
    // No listener calls from a state going away: entries are freed quietly.
    for (spTrackEntry* e : self->tracks) {
        while (e) {
            spTrackEntry* n = e->next;
            delete e->mixingFrom;
            delete e;
            e = n;
        }
    }
    for (const auto& q : self->queue)
        if (q.type == SP_ANIMATION_DISPOSE) delete q.entry;
    delete self;
}

void spAnimationState_update(spAnimationState* self, float delta) {
    using namespace spine_animation;
    if (!self) return;
    delta = sane(delta, 0) * self->timeScale;
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* cur = self->tracks[i];
        if (!cur) continue;
        float d = delta * cur->timeScale;
        if (cur->delay > 0) {
            cur->delay -= d;
            if (cur->delay > 0) continue;
            d = -cur->delay;
            cur->delay = 0;
        }
        // The next queued entry takes over once this one has played its
        // delay; the time past that point carries into the new entry.
        spTrackEntry* next = cur->next;
        if (next && cur->trackTime + d >= next->delay) {
            float over = cur->trackTime + d - next->delay;
            // An end reached on the way still completes the old entry.
            float dur = cur->animationEnd, from = std::max(cur->trackLast, 0.0f), to = next->delay;
            if (dur > 0 &&
                (cur->loop ? std::floor(to / dur) > std::floor(from / dur) : to >= dur && cur->trackLast < dur))
                queueEvent(self, SP_ANIMATION_COMPLETE, cur);
            cur->next = nullptr;
            next->delay = 0;
            next->trackTime = over;
            spTrackEntry* saved = next->next;
            setCurrent(self, static_cast<int>(i), next);
            next->next = saved;
            if (next->mixingFrom) next->mixingFrom->trackTime += d;
            next->mixTime += over;
            continue;
        }
        cur->trackTime += d;
        if (cur->mixingFrom) {
            cur->mixingFrom->trackTime += d;
            cur->mixTime += d;
        }
    }
    drain(self);
}

void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
    using namespace spine_animation;
    if (!self || !skeleton) return;
    for (spTrackEntry* cur : self->tracks) {
        if (!cur || cur->delay > 0) continue;
        float alpha = cur->alpha;
        if (spTrackEntry* from = cur->mixingFrom) {
            float mix = cur->mixDuration > 0 ? std::min(1.0f, cur->mixTime / cur->mixDuration) : 1.0f;
            spAnimation_apply(from->animation, skeleton, from->trackLast, from->trackTime, from->loop, nullptr,
                              from->alpha);
            from->trackLast = from->trackTime;
            if (cur->animation == emptyAnimation())
                for (const spTimeline* t : from->animation->timelines) spTimeline_mixToSetup(t, skeleton, mix);
            alpha *= mix;
            if (mix >= 1) {
                cur->mixingFrom = nullptr;
                endEntry(self, from);
            }
        }
        self->firedEvents.clear();
        float last = cur->trackLast;
        spAnimation_apply(cur->animation, skeleton, last, cur->trackTime, cur->loop, &self->firedEvents, alpha);
        for (spEvent* e : self->firedEvents) queueEvent(self, SP_ANIMATION_EVENT, cur, e);
        // Complete once per cycle for a loop, once at the end otherwise.
        float dur = cur->animationEnd;
        if (dur > 0) {
            bool done;
            if (cur->loop)
                done = last >= 0 ? std::floor(cur->trackTime / dur) > std::floor(last / dur) : false;
            else
                done = cur->trackTime >= dur && last < dur;
            if (done) queueEvent(self, SP_ANIMATION_COMPLETE, cur);
        } else if (last < 0) {
            queueEvent(self, SP_ANIMATION_COMPLETE, cur);
        }
        cur->trackLast = cur->trackTime;
    }
    drain(self);
}

void spAnimationState_clearTrack(spAnimationState* self, int trackIndex) {
    using namespace spine_animation;
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return;
    spTrackEntry* cur = self->tracks[static_cast<size_t>(trackIndex)];
    if (!cur) return;
    self->tracks[static_cast<size_t>(trackIndex)] = nullptr;
    disposeNext(self, cur);
    if (cur->mixingFrom) endEntry(self, cur->mixingFrom);
    cur->mixingFrom = nullptr;
    queueEvent(self, SP_ANIMATION_INTERRUPT, cur);
    endEntry(self, cur);
    drain(self);
}

void spAnimationState_clearTracks(spAnimationState* self) {
    if (!self) return;
    for (size_t i = 0; i < self->tracks.size(); ++i) spAnimationState_clearTrack(self, static_cast<int>(i));
    self->tracks.clear();
}

namespace spine_animation {

// mixDuration below 0 takes the data's mix from what plays now.
spTrackEntry* set(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop, float mixDuration) {
    if (!self || !animation || !validTrack(trackIndex)) return nullptr;
    spTrackEntry* cur = track(self, trackIndex);
    if (cur) disposeNext(self, cur);
    spTrackEntry* e = newEntry(self, trackIndex, animation, loop, cur);
    if (mixDuration >= 0) e->mixDuration = mixDuration;
    setCurrent(self, trackIndex, e);
    drain(self);
    return e;
}

}  // namespace spine_animation

spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop) {
    return spine_animation::set(self, trackIndex, animation, loop, -1);
}

spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop) {
    if (!self) return nullptr;
    return spAnimationState_setAnimation(self, trackIndex, spSkeletonData_findAnimation(self->data->skeletonData, name),
                                         loop);
}

spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop,
                                            float delay) {
    using namespace spine_animation;
    if (!self || !animation || !validTrack(trackIndex)) return nullptr;
    delay = sane(delay, 0);
    spTrackEntry* last = track(self, trackIndex);
    while (last && last->next) last = last->next;
    spTrackEntry* e = newEntry(self, trackIndex, animation, loop, last);
    if (!last) {
        e->delay = std::max(0.0f, delay);
        setCurrent(self, trackIndex, e);
        drain(self);
        return e;
    }
    last->next = e;
    if (delay <= 0) delay = std::max(0.0f, delay + last->animationEnd - e->mixDuration);
    e->delay = delay;
    return e;
}

spTrackEntry* spAnimationState_addAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop,
                                                  float delay) {
    if (!self) return nullptr;
    return spAnimationState_addAnimation(self, trackIndex, spSkeletonData_findAnimation(self->data->skeletonData, name),
                                         loop, delay);
}

spTrackEntry* spAnimationState_setEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration) {
    return spine_animation::set(self, trackIndex, spine_animation::emptyAnimation(), false,
                                std::max(0.0f, spine_animation::sane(mixDuration, 0)));
}

spTrackEntry* spAnimationState_addEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration,
                                                 float delay) {
    spTrackEntry* e = spAnimationState_addAnimation(self, trackIndex, spine_animation::emptyAnimation(), false, delay);
    if (e) e->mixDuration = std::max(0.0f, spine_animation::sane(mixDuration, 0));
    return e;
}

void spAnimationState_setEmptyAnimations(spAnimationState* self, float mixDuration) {
    if (!self) return;
    for (size_t i = 0; i < self->tracks.size(); ++i)
        if (self->tracks[i]) spAnimationState_setEmptyAnimation(self, static_cast<int>(i), mixDuration);
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex) {
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return nullptr;
    return self->tracks[static_cast<size_t>(trackIndex)];
}

float spTrackEntry_getAnimationTime(const spTrackEntry* self) {
    if (!self) return 0;
    float d = self->animationEnd;
    if (self->loop && d > 0) return std::fmod(self->trackTime, d);
    return std::min(self->trackTime, d);
}
