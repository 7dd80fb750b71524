/*
 * Measures the axis-aligned box that a subtree draws into, lists the memory a visit of a subtree
 * will read, and marks ancestors whose measured box may have changed. Measuring recurses from
 * parent to child, passing each node's composed transform down and growing one shared box; the
 * first false abandons the walk. The marking half relies on watch flags set over a subtree
 * beforehand and on a static epoch shared by all nodes.
 */
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "scene2d/Node.h"

namespace cairn {

std::uint32_t Node::s_boundsEpoch = 1;

// Bounds the transformed w by h rectangle without computing four corners: each axis takes the
// negative products into its minimum and the positive ones into its maximum. With a = -1, c = 0,
// tx = 50 and w = 10, x runs from 40 to 50. A zero-sized rectangle still adds its origin as a
// point.
bool Node::DrawnBounds::add(const AffineTransform& t, float w, float h) {
    const float xa = t.a * w, xc = t.c * h, yb = t.b * w, yd = t.d * h;
    const float x0 = t.tx + std::min(0.0f, xa) + std::min(0.0f, xc);
    const float x1 = t.tx + std::max(0.0f, xa) + std::max(0.0f, xc);
    const float y0 = t.ty + std::min(0.0f, yb) + std::min(0.0f, yd);
    const float y1 = t.ty + std::max(0.0f, yb) + std::max(0.0f, yd);
    // A NaN anywhere fails both comparisons.
    if (!(x0 <= x1 && y0 <= y1)) return false;
    if (empty()) {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
        return true;
    }
    minX = std::min(minX, x0), minY = std::min(minY, y0);
    maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
    return true;
}

// Returns false when the node's box can't be told from its current transform. On true, space holds
// the node-to-target transform that its children need, even if nothing was drawn.
bool Node::ownPartGrowsBounds(const AffineTransform& parentToSpace, bool drawsContent, DrawnBounds* bounds,
                              AffineTransform* space) {
    if (_reorderChildDirty || _usingNormalizedPosition) return false;
    const float* m = getNodeToParentTransform().m;
    // Anything that lifts points off the plane or projects them: the
    // rectangle would not be where they draw.
    if (m[2] != 0 || m[3] != 0 || m[6] != 0 || m[7] != 0 || m[11] != 0 || m[14] != 0 || m[15] != 1) return false;
    const AffineTransform& p = parentToSpace;
    *space =
        AffineTransform{m[0] * p.a + m[1] * p.c, m[0] * p.b + m[1] * p.d,          m[4] * p.a + m[5] * p.c,
                        m[4] * p.b + m[5] * p.d, m[12] * p.a + m[13] * p.c + p.tx, m[12] * p.b + m[13] * p.d + p.ty};
    return !drawsContent || bounds->add(*space, _contentSize.width, _contentSize.height);
}

bool Node::childrenGrowBounds(const Vector<Node*>& children, const AffineTransform& space, DrawnBounds* bounds) {
    for (Node* child : children)
        if (child && !child->growDrawnBounds(space, bounds)) return false;
    return true;
}

// False means the box is unusable, not empty: earlier siblings may already have grown it. An
// invisible node returns true because it and its children add nothing.
bool Node::growDrawnBounds(const AffineTransform& parentToSpace, DrawnBounds* bounds) {
    if (!_visible) return true;
    // A plain node draws nothing itself; every other kind answers for what
    // it draws, or is visited.
    if (typeid(*this) != typeid(Node)) return false;
    AffineTransform space;
    return ownPartGrowsBounds(parentToSpace, false, bounds, &space) && childrenGrowBounds(_children, space, bounds);
}

void Node::addReadSpan(std::vector<ReadSpan>* spans, const void* at, std::size_t bytes) {
    if (!at || !bytes) return;
    // Rounds down to a 64-byte boundary so that partly covered lines count. 32 bytes starting 48
    // into a line end at offset 80, giving (80 + 63) / 64 = 2 lines.
    const auto start = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
    const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
    const auto lines = static_cast<std::uint32_t>((end - start + 63) / 64);
    spans->push_back(ReadSpan{reinterpret_cast<const char*>(start), lines});
}

void Node::listVisitReads(std::vector<ReadSpan>* spans) const { addReadSpan(spans, this, sizeof(Node)); }

void Node::listSubtreeReads(const Node* root, std::vector<ReadSpan>* spans, std::uint32_t maxLines) {
    std::uint32_t lines = 0;
    size_t counted = spans->size();
    // Sums only spans added since the last check, leaving out those the caller already had. The
    // limit is tested between nodes, so the last one may overshoot it.
    const auto full = [&] {
        for (; counted < spans->size(); ++counted) lines += (*spans)[counted].lines;
        return lines >= maxLines;
    };
    std::vector<const Node*> pending{root};
    while (!pending.empty() && !full()) {
        const Node* node = pending.back();
        pending.pop_back();
        node->listVisitReads(spans);
        for (const Vector<Node*>* list : {&node->_children, node->otherChildList()}) {
            if (!list || list->empty()) continue;
            addReadSpan(spans, &*list->begin(), list->size() * sizeof(Node*));
            // Depth first, in child order: the order of the visit.
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (*it) pending.push_back(*it);
        }
    }
}

// Stopping at a node already stamped in this epoch keeps repeated calls under one ancestor from
// climbing the same path again.
void Node::stampBoundsPath(Node* from) {
    const std::uint32_t epoch = s_boundsEpoch;
    for (Node* n = from; n && n->_boundsStamp != epoch; n = n->_parent) {
        n->_boundsStamp = epoch;
        // The caching node itself is not watched (unless a cache above
        // holds it too): the walk ends there.
        if (!n->_boundsWatched) return;
    }
}

void Node::watchBounds(Node* root, bool watched) {
    root->_boundsWatched = watched;
    for (Node* child : root->_children)
        if (child) watchBounds(child, watched);
    if (const Vector<Node*>* more = root->otherChildList())
        for (Node* child : *more)
            if (child) watchBounds(child, watched);
}

}  // namespace cairn
