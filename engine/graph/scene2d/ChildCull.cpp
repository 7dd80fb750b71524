#include "scene2d/ChildCull.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/AffineTransform.h"
#include "base/PointSpan.h"
#include "scene2d/CullView.h"
#include "scene2d/Node.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace child_cull {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Entries whose rectangles are tested together first: a long list is
// mostly blocks wholly outside the view.
constexpr size_t kEntriesInBlock = 16;
// How many of the children in the view ahead of the one visited have
// their memory fetched: enough for a child's misses to land before its
// visit, few enough that the fetches do not wait on each other.
constexpr size_t kFetchAhead = 2;
// A child whose subtree reads more is fetched only in part.
constexpr std::uint32_t kFetchLinesPerChild = 256;

// The global order every drawing node of a subtree has, not a number once
// two differ (then only the screen bounds it).
void joinOrder(float z, float* common, bool* any) {
    if (!*any)
        *common = z, *any = true;
    else if (!(*common == z))
        *common = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace child_cull

// An axis-aligned rectangle of the caching node's space: empty (draws
// nothing) while min > max, the whole plane for a child visited wherever
// it is.
struct ChildCull::Box {
    float minX = child_cull::kInf, minY = child_cull::kInf, maxX = -child_cull::kInf, maxY = -child_cull::kInf;
    // False, the box as it was, for a corner that is not a number.
    bool add(const AffineTransform& t, float x0, float y0, float x1, float y1) {
        PointSpan span;
        for (const float x : {x0, x1})
            for (const float y : {y0, y1}) span.add(t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty);
        if (!span.judged()) return false;
        join(Box{span.minX, span.minY, span.maxX, span.maxY});
        return true;
    }
    void join(const Box& b) {
        minX = std::min(minX, b.minX), minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX), maxY = std::max(maxY, b.maxY);
    }
    // Touching counts as meeting; the empty box meets nothing.
    bool meets(const Box& v) const { return !(maxX < v.minX || minX > v.maxX || maxY < v.minY || minY > v.maxY); }
};

// One entry a child in child order: where it draws in the container's
// space as of its stamp, read every frame without touching the child.
struct ChildCull::Entry {
    std::uint32_t stamp = 0;
    // The last of the container's visits that visited it (or handed it
    // what it owed): it owes the dirty flags of every later visit.
    std::uint32_t visitedIn = 0;
    // The memory its subtree's visit reads, in Entries::reads.
    std::uint32_t readsFirst = 0;
    std::uint32_t readsCount = 0;
    // False: visited wherever it is.
    bool known = false;
    bool belowZero = false;
};

struct ChildCull::Entries {
    std::vector<Entry> entries;
    // Each entry's child, compared with the child at the entry's index and
    // followed only when it is that child.
    std::vector<Node*> childOf;
    // Each entry's rectangle and the global order its subtree draws at
    // (not a number for several), apart so that the test reads nothing
    // else; then the same of each block of kEntriesInBlock of them.
    std::vector<Box> rects;
    std::vector<float> orders;
    std::vector<Box> blockRects;
    std::vector<float> blockOrders;
    std::vector<Node::ReadSpan> reads;
    // The leading entries below zero.
    std::uint32_t belowZero = 0;
    // This frame's entries in the view, in child order.
    std::vector<std::uint32_t> inView;
    // Counts the visits through the entries, and the last of them whose
    // transform and content size were dirty.
    std::uint32_t visits = 0;
    std::uint32_t movedIn = 0;
    std::uint32_t resizedIn = 0;
    // The container's stamp when the entries were brought up to date.
    std::uint32_t stamp = 0;
    // Counts the passes begun: a pass that finds another begun since its
    // own (a nested visit of the container) no longer reads the entries.
    std::uint32_t passes = 0;
    bool owe = false;

    static std::uint8_t owedBy(const Entry& entry, std::uint32_t moved, std::uint32_t resized) {
        return static_cast<std::uint8_t>((moved > entry.visitedIn ? Node::FLAGS_TRANSFORM_DIRTY : 0) |
                                         (resized > entry.visitedIn ? Node::FLAGS_CONTENT_SIZE_DIRTY : 0));
    }
    std::uint8_t owedBy(const Entry& entry) const { return owedBy(entry, movedIn, resizedIn); }
};

// ---- measuring ---------------------------------------------------------------------

ChildCull::ChildCull() : _e(std::make_unique<Entries>()) {}
ChildCull::~ChildCull() = default;

void ChildCull::keepOn(Node* node) {
    if (!node || node->_cachesChildBounds) return;
    node->extras().childCull = new ChildCull();
    node->_cachesChildBounds = true;
    for (const Vector<Node*>* list : {static_cast<const Vector<Node*>*>(&node->_children), node->otherChildList()})
        if (list)
            for (Node* child : *list)
                if (child) Node::watchBounds(child, true);
}

void ChildCull::owe(Node* child, std::uint32_t flags) {
    if (flags & Node::FLAGS_TRANSFORM_DIRTY) child->_transformUpdated = true;
    if (flags & Node::FLAGS_CONTENT_SIZE_DIRTY) child->_contentSizeDirty = true;
}

bool ChildCull::grow(Node* node, const AffineTransform& parentToSpace, Box* box, float* order, bool* anyOrder) {
    if (!node->_visible) return true;
    // Only the kind that declared answers: a subclass may draw or visit
    // otherwise. A node that caches is measured by itself.
    if (node->_cachesChildBounds || !node->answersForSubtree()) return false;
    const float* m = node->getNodeToParentTransform().m;
    // Anything that lifts points off the plane or projects them: the
    // rectangle would not be where they draw.
    if (m[2] != 0 || m[3] != 0 || m[6] != 0 || m[7] != 0 || m[11] != 0 || m[14] != 0 || m[15] != 1) return false;
    const AffineTransform& p = parentToSpace;
    const AffineTransform space{m[0] * p.a + m[1] * p.c,          m[0] * p.b + m[1] * p.d,
                                m[4] * p.a + m[5] * p.c,          m[4] * p.b + m[5] * p.d,
                                m[12] * p.a + m[13] * p.c + p.tx, m[12] * p.b + m[13] * p.d + p.ty};
    if (node->_drawnRect == Node::DrawnRect::CONTENT) {
        if (!box->add(space, 0, 0, node->_contentSize.width, node->_contentSize.height)) return false;
        child_cull::joinOrder(node->_globalZOrder, order, anyOrder);
    } else if (node->_drawnRect == Node::DrawnRect::OWN) {
        CullView::Local r;
        // A reach in pixels of the frame cannot be told in the container's
        // space.
        if (!node->ownDrawnRect(&r) || r.pixels != 0.0f) return false;
        if (!box->add(space, r.minX, r.minY, r.maxX, r.maxY)) return false;
        child_cull::joinOrder(node->_globalZOrder, order, anyOrder);
    }
    for (const Vector<Node*>* list : {static_cast<const Vector<Node*>*>(&node->_children), node->otherChildList()}) {
        if (!list) continue;
        for (Node* child : *list)
            if (child && !grow(child, space, box, order, anyOrder)) return false;
    }
    return true;
}

void ChildCull::listSubtreeReads(const Node* root) {
    std::vector<Node::ReadSpan>* spans = &_e->reads;
    std::uint32_t lines = 0;
    size_t counted = spans->size();
    const auto full = [&] {
        for (; counted < spans->size(); ++counted) lines += (*spans)[counted].lines;
        return lines >= child_cull::kFetchLinesPerChild;
    };
    std::vector<const Node*> pending{root};
    while (!pending.empty() && !full()) {
        const Node* node = pending.back();
        pending.pop_back();
        node->listVisitReads(spans);
        for (const Vector<Node*>* list :
             {static_cast<const Vector<Node*>*>(&node->_children), node->otherChildList()}) {
            if (!list || list->empty()) continue;
            Node::addReadSpan(spans, &*list->begin(), list->size() * sizeof(Node*));
            // Depth first, in child order: the order of the visit.
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (*it) pending.push_back(*it);
        }
    }
}

void ChildCull::measure(Node* child, Entry* entry, Box* rect, float* order) {
    constexpr float inf = child_cull::kInf;
    *order = std::numeric_limits<float>::quiet_NaN();
    if (!child) {
        entry->stamp = 0;
        entry->known = entry->belowZero = false;
        entry->readsCount = 0;
        *rect = Box{-inf, -inf, inf, inf};
        return;
    }
    // The subtree's memory is listed again only when something in it may
    // have changed.
    const bool relist = entry->readsCount == 0 || entry->stamp != child->_boundsStamp;
    entry->stamp = child->_boundsStamp;
    entry->belowZero = child->getLocalZOrder() < 0;
    Box bounds;
    bool anyOrder = false;
    entry->known = grow(child, AffineTransform::IDENTITY, &bounds, order, &anyOrder);
    if (!entry->known) {
        *rect = Box{-inf, -inf, inf, inf};
        *order = std::numeric_limits<float>::quiet_NaN();
    } else if (!(bounds.minX <= bounds.maxX)) {
        *rect = Box{};
    } else {
        // Grown by a margin above the rounding of the transforms the
        // rectangle went through: a child is skipped only when it is
        // plainly outside.
        const float margin = 1e-5f * (std::fabs(bounds.minX) + std::fabs(bounds.maxX) + std::fabs(bounds.minY) +
                                      std::fabs(bounds.maxY)) +
                             1e-3f;
        *rect = Box{bounds.minX - margin, bounds.minY - margin, bounds.maxX + margin, bounds.maxY + margin};
    }
    if (relist) {
        entry->readsFirst = static_cast<std::uint32_t>(_e->reads.size());
        listSubtreeReads(child);
        entry->readsCount = static_cast<std::uint32_t>(_e->reads.size()) - entry->readsFirst;
    }
}

void ChildCull::fetchReads(std::uint32_t index) const {
    const Entry& entry = _e->entries[index];
    const Node::ReadSpan* span = _e->reads.data() + entry.readsFirst;
    for (const Node::ReadSpan* end = span + entry.readsCount; span < end; ++span)
        for (std::uint32_t line = 0; line < span->lines; ++line) __builtin_prefetch(span->at + 64 * line, 1);
}

void ChildCull::compactReads() {
    size_t live = 0;
    for (const Entry& entry : _e->entries) live += entry.readsCount;
    if (_e->reads.size() <= 2 * live + 1024) return;
    std::vector<Node::ReadSpan> kept;
    kept.reserve(live);
    for (Entry& entry : _e->entries) {
        const auto first = static_cast<std::uint32_t>(kept.size());
        kept.insert(kept.end(), _e->reads.begin() + entry.readsFirst,
                    _e->reads.begin() + entry.readsFirst + entry.readsCount);
        entry.readsFirst = first;
    }
    _e->reads.swap(kept);
}

void ChildCull::updateBlock(size_t block) {
    Box all;
    float order = 0;
    bool anyOrder = false;
    const size_t end = std::min(_e->rects.size(), (block + 1) * child_cull::kEntriesInBlock);
    for (size_t i = block * child_cull::kEntriesInBlock; i < end; ++i) {
        all.join(_e->rects[i]);
        if (!(_e->rects[i].minX <= _e->rects[i].maxX)) continue;
        child_cull::joinOrder(_e->orders[i], &order, &anyOrder);
    }
    _e->blockRects[block] = all;
    _e->blockOrders[block] = anyOrder ? order : std::numeric_limits<float>::quiet_NaN();
}

void ChildCull::update(Node* self) {
    Entries& e = *_e;
    const Vector<Node*>& children = self->_children;
    const ssize_t count = children.size();
    const bool sameChildren = static_cast<ssize_t>(e.childOf.size()) == count &&
                              std::equal(e.childOf.begin(), e.childOf.end(), children.begin());
    if (sameChildren && e.stamp == self->_boundsStamp) return;
    if (sameChildren) {
        for (ssize_t i = 0; i < count; ++i) {
            Node* child = e.childOf[i];
            if (child && e.entries[i].stamp != child->_boundsStamp) {
                measure(child, &e.entries[i], &e.rects[i], &e.orders[i]);
                updateBlock(static_cast<size_t>(i) / child_cull::kEntriesInBlock);
            }
        }
    } else {
        // Entries are found again by child: a list that gained or lost an
        // item early on keeps what it knew of the others. A pointer a dead
        // child left behind may name a new one, whose stamp is newer than
        // every stamp read.
        std::unordered_map<Node*, size_t> known;
        known.reserve(e.entries.size());
        for (size_t j = 0; j < e.childOf.size(); ++j) known[e.childOf[j]] = j;
        std::vector<Entry> entries(static_cast<size_t>(count));
        std::vector<Box> rects(static_cast<size_t>(count));
        std::vector<float> orders(static_cast<size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            Node* child = children.at(i);
            const auto found = known.find(child);
            if (found == known.end()) {
                // Never skipped: it owes nothing.
                entries[i].visitedIn = e.visits;
                measure(child, &entries[i], &rects[i], &orders[i]);
                continue;
            }
            entries[i] = e.entries[found->second];
            if (child && entries[i].stamp == child->_boundsStamp) {
                rects[i] = e.rects[found->second];
                orders[i] = e.orders[found->second];
            } else {
                measure(child, &entries[i], &rects[i], &orders[i]);
            }
        }
        e.entries.swap(entries);
        e.rects.swap(rects);
        e.orders.swap(orders);
        e.childOf.assign(children.begin(), children.end());
        const size_t blocks = (e.rects.size() + child_cull::kEntriesInBlock - 1) / child_cull::kEntriesInBlock;
        e.blockRects.resize(blocks);
        e.blockOrders.resize(blocks);
        for (size_t b = 0; b < blocks; ++b) updateBlock(b);
    }
    e.belowZero = 0;
    while (e.belowZero < e.entries.size() && e.childOf[e.belowZero] && e.entries[e.belowZero].belowZero) ++e.belowZero;
    compactReads();
    e.stamp = self->_boundsStamp;
    // What changes from here on is told apart from what was read.
    ++Node::s_boundsEpoch;
}

// ---- the visit ---------------------------------------------------------------------

void ChildCull::settle(Node* self) {
    Entries& e = *_e;
    if (!e.owe) return;
    // Only a pointer that is a child now is followed.
    std::unordered_map<Node*, std::uint8_t> owed;
    for (size_t i = 0; i < e.entries.size(); ++i)
        if (const std::uint8_t flags = e.owedBy(e.entries[i])) owed[e.childOf[i]] |= flags;
    for (Node* child : self->_children) {
        const auto found = owed.find(child);
        if (found != owed.end()) owe(child, found->second);
    }
    for (Entry& entry : e.entries) entry.visitedIn = e.visits;
    e.owe = false;
}

bool ChildCull::entriesMatchFrom(const Node* self, ssize_t from) const {
    const Vector<Node*>& children = self->_children;
    const ssize_t count = children.size();
    if (static_cast<ssize_t>(_e->entries.size()) != count) return false;
    // A child that took the place of one that died may have its address:
    // its stamp is newer than every stamp an entry read.
    for (ssize_t i = from; i < count; ++i) {
        Node* child = children.at(i);
        if (_e->childOf[i] != child || (child && _e->entries[i].stamp != child->_boundsStamp)) return false;
    }
    return true;
}

ChildCull::Pass::Pass(Node* self, uint32_t flags, bool visibleByCamera) : _self(self), _cull(self->_extras->childCull) {
    // Held: a child's visit may drop the container's last reference.
    _self->retain();
    Entries& e = *_cull->_e;
    _pass = ++e.passes;
    // What shows, in self's space: for the subtrees of the clip's global
    // order, and for the others.
    CullView::Local clipped, screen;
    float clipOrder = 0;
    if (!visibleByCamera || !CullView::shownInNode(self->_modelViewTransform, &clipped, &screen, &clipOrder)) {
        _cull->settle(self);
        return;
    }
    _cull->update(self);
    const Box inClip{clipped.minX, clipped.minY, clipped.maxX, clipped.maxY};
    const Box onScreen{screen.minX, screen.minY, screen.maxX, screen.maxY};
    // The indices of the rectangles that meet the view, in order. The
    // whole plane meets every view and the empty rectangle none.
    e.inView.clear();
    const auto count = static_cast<std::uint32_t>(e.rects.size());
    for (size_t b = 0; b < e.blockRects.size(); ++b) {
        if (!e.blockRects[b].meets(e.blockOrders[b] == clipOrder ? inClip : onScreen)) continue;
        const auto end = static_cast<std::uint32_t>(std::min<size_t>(count, (b + 1) * child_cull::kEntriesInBlock));
        for (auto i = static_cast<std::uint32_t>(b * child_cull::kEntriesInBlock); i < end; ++i)
            if (e.rects[i].meets(e.orders[i] == clipOrder ? inClip : onScreen)) e.inView.push_back(i);
    }
    // What a child owes is told from the visits since its own: a skipped
    // one costs nothing here.
    _visit = ++e.visits;
    if ((flags & Node::FLAGS_DIRTY_MASK) && e.inView.size() < e.entries.size()) e.owe = true;
    _movedBefore = e.movedIn, _resizedBefore = e.resizedIn;
    if (flags & Node::FLAGS_TRANSFORM_DIRTY) e.movedIn = _visit;
    if (flags & Node::FLAGS_CONTENT_SIZE_DIRTY) e.resizedIn = _visit;
    for (size_t k = 0; k < e.inView.size() && k < child_cull::kFetchAhead; ++k) _cull->fetchReads(e.inView[k]);
    _stampSeen = self->_boundsStamp;
    _trusted = true;
}

ChildCull::Pass::~Pass() { _self->release(); }

void ChildCull::Pass::leaveEntries() {
    _trusted = false;
    _cull->settle(_self);
}

ssize_t ChildCull::Pass::next(ssize_t i) {
    // What ran since the last pick (a child's visit, the container's own
    // draw) may have changed the children or the entries.
    if (!holds(i)) return i;
    const Entries& e = *_cull->_e;
    const size_t inView = e.inView.size();
    while (_k < inView && e.inView[_k] < i) ++_k;
    if (_k < inView) return e.inView[_k];
    return std::max<ssize_t>(i, static_cast<ssize_t>(e.entries.size()));
}

void ChildCull::Pass::before(Node* child, ssize_t i) {
    if (!_trusted) return;
    Entries& e = *_cull->_e;
    // Only the entry of this very child is followed.
    if (i >= static_cast<ssize_t>(e.entries.size()) || e.childOf[i] != child) {
        leaveEntries();
        return;
    }
    if (_k + child_cull::kFetchAhead < e.inView.size()) _cull->fetchReads(e.inView[_k + child_cull::kFetchAhead]);
    // Owed for the visits before this one, whose flags it is given.
    Entry& entry = e.entries[i];
    owe(child, Entries::owedBy(entry, _movedBefore, _resizedBefore));
    entry.visitedIn = _visit;
}

bool ChildCull::Pass::holds(ssize_t from) {
    if (!_trusted) return false;
    // Another pass of this container ran inside what was visited: the
    // entries and the picks are its own now.
    if (_cull->_e->passes != _pass) {
        leaveEntries();
        return false;
    }
    // Only a visit can change the child list, and every change to it
    // stamps this node: after a visit that left a stamp, the rest of the
    // entries are compared with the children, and from the first that no
    // longer matches on, every child is picked.
    if (_self->_boundsStamp != _stampSeen) {
        // Changes from here on carry a stamp of their own.
        ++Node::s_boundsEpoch;
        _stampSeen = _self->_boundsStamp;
        if (!_cull->entriesMatchFrom(_self, from)) {
            leaveEntries();
            return false;
        }
    }
    return true;
}

void ChildCull::Pass::after(ssize_t i) {
    if (!holds(i + 1)) return;
    // One that could not be told may be now that its visit brought it up
    // to date (a layout laid out, a label's text set).
    Entries& e = *_cull->_e;
    Entry& entry = e.entries[i];
    Node* child = e.childOf[i];
    if (!entry.known && child && i < _self->_children.size() && _self->_children.at(i) == child) {
        _cull->measure(child, &entry, &e.rects[i], &e.orders[i]);
        _cull->updateBlock(static_cast<size_t>(i) / child_cull::kEntriesInBlock);
        ++Node::s_boundsEpoch;
        _stampSeen = _self->_boundsStamp;
    }
}

}  // namespace cairn
