#include <algorithm>
#include <typeinfo>

#include "scene2d/Node.h"

namespace cairn {

namespace node_clipping {

// Whether the rectangle (0, 0, w, h) under `t` meets `clip`: its bounds are
// the translation plus the negative and the positive parts of each axis.
// Touching counts as meeting: a rounding away, a node must still be drawn,
// and a NaN anywhere meets, as every comparison below then fails.
inline bool contentMeets(const AffineTransform& t, float w, float h, const Rect& clip) {
    const float xa = t.a * w, xc = t.c * h, yb = t.b * w, yd = t.d * h;
    const float minX = t.tx + std::min(0.0f, xa) + std::min(0.0f, xc);
    const float maxX = t.tx + std::max(0.0f, xa) + std::max(0.0f, xc);
    const float minY = t.ty + std::min(0.0f, yb) + std::min(0.0f, yd);
    const float maxY = t.ty + std::max(0.0f, yb) + std::max(0.0f, yd);
    return !(maxX < clip.origin.x || minX > clip.origin.x + clip.size.width || maxY < clip.origin.y ||
             minY > clip.origin.y + clip.size.height);
}

}  // namespace node_clipping

bool Node::ownPartStaysOutside(const AffineTransform& parentToWorld, const Rect& clip, bool drawsContent,
                               AffineTransform* world) {
    if (_reorderChildDirty || _usingNormalizedPosition) return false;
    const float* m = getNodeToParentTransform().m;
    // Anything that lifts points off the plane or projects them: the
    // world rectangle would not be where they draw.
    if (m[2] != 0 || m[3] != 0 || m[6] != 0 || m[7] != 0 || m[11] != 0 || m[14] != 0 || m[15] != 1) return false;
    const AffineTransform& p = parentToWorld;
    *world =
        AffineTransform{m[0] * p.a + m[1] * p.c, m[0] * p.b + m[1] * p.d,          m[4] * p.a + m[5] * p.c,
                        m[4] * p.b + m[5] * p.d, m[12] * p.a + m[13] * p.c + p.tx, m[12] * p.b + m[13] * p.d + p.ty};
    return !drawsContent || !node_clipping::contentMeets(*world, _contentSize.width, _contentSize.height, clip);
}

bool Node::childrenStayOutside(const Vector<Node*>& children, const AffineTransform& world, const Rect& clip) {
    for (Node* child : children)
        if (child && !child->staysOutsideClip(world, clip)) return false;
    return true;
}

bool Node::staysOutsideClip(const AffineTransform& parentToWorld, const Rect& clip) {
    if (!_visible) return true;
    // A plain node draws nothing itself; every other kind answers for what
    // it draws, or is visited.
    if (typeid(*this) != typeid(Node)) return false;
    AffineTransform world;
    return ownPartStaysOutside(parentToWorld, clip, false, &world) && childrenStayOutside(_children, world, clip);
}

void Node::visitChildrenAroundSelfInClip(Renderer* renderer, uint32_t flags, const Vector<Node*>* inner,
                                         const AffineTransform& world, const Rect& clip) {
    const auto visitOrSkip = [&](Node* child) {
        if (!child->staysOutsideClip(world, clip)) {
            child->visit(renderer, _modelViewTransform, flags);
            return;
        }
        // Its model-view was not brought up to date: the next visit must
        // rebuild it (and pass that on), whatever its parent's flags then.
        if (flags & FLAGS_TRANSFORM_DIRTY) child->_transformUpdated = true;
        if (flags & FLAGS_CONTENT_SIZE_DIRTY) child->_contentSizeDirty = true;
    };
    // The list's size is read anew each step: a child's visit may change it.
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        visitOrSkip(child);
    }
    ssize_t j = 0;
    if (inner) {
        for (; j < inner->size(); ++j) {
            Node* child = inner->at(j);
            if (!child || child->getLocalZOrder() >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
        }
    }
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    if (inner)
        for (; j < inner->size(); ++j) inner->at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) visitOrSkip(_children.at(i));
}

}  // namespace cairn
