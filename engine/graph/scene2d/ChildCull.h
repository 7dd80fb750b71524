#pragma once
// The subtree half of the cull: a node with many children moved past its
// view (a scroll view's inner container) keeps, one entry a child, the
// rectangle of its own space that the child's subtree draws within, and
// its visit tests those rectangles against what the visiting camera shows,
// narrowed by the clips around it (CullView), brought into its space once.
// A child that misses is not visited at all; the others are visited as
// any node is, and their own draws are judged again one by one.
//
// A subtree's rectangle is grown from each node's kind (Node::DrawnRect):
// only a node of exactly the kind that said where it draws answers (a
// subclass may draw more or visit otherwise), only while its visit would
// change nothing but what is drawn (Node::visitChangesNothing), and only
// under a transform of the plane. Anything else makes the child one that
// is visited wherever it is. The rectangle is measured again when the
// child carries a stamp newer than the entry (Node::noteDrawnBoundsChange
// and the stamps of the child lists); a child that was skipped while its
// container moved has its model-view rebuilt at its next visit.
//
// Main thread only, as the visit is.

#include <cstdint>
#include <memory>

#include "base/Vector.h"

namespace cairn {

struct AffineTransform;
class Node;
class Renderer;

class ChildCull {
public:
    ChildCull();
    ~ChildCull();
    ChildCull(const ChildCull&) = delete;
    ChildCull& operator=(const ChildCull&) = delete;

    // Makes `node` keep its children's rectangles from its next visit on.
    static void keepOn(Node* node);

    // The part of `self`'s visit after its model-view: its children below
    // zero, `inner`'s below zero, its own draw, then the rest, skipping the
    // children that miss the view. False when the view cannot be brought
    // into self's space, what skipped children owe handed to them: the
    // visit goes on as any.
    bool visitAroundSelf(Node* self, Renderer* renderer, uint32_t flags, const Vector<Node*>* inner,
                         bool visibleByCamera);

private:
    // Hands what skipped children owe to the children themselves, before a
    // visit that does not go through the entries.
    void settle(Node* self);
    struct Box;
    struct Entry;
    struct Entries;
    static bool grow(Node* node, const AffineTransform& parentToSpace, Box* box, float* order, bool* anyOrder);
    void measure(Node* child, Entry* entry, Box* rect, float* order);
    void updateBlock(size_t block);
    void update(Node* self);
    void compactReads();
    // Whether every entry from `from` on still names the child at its
    // index, as of the entry's stamp.
    bool entriesMatchFrom(const Node* self, ssize_t from) const;
    void fetchReads(std::uint32_t index) const;
    static void owe(Node* child, std::uint32_t flags);
    static std::uint32_t stampOf(const Node* node);
    void listSubtreeReads(const Node* root);
    std::unique_ptr<Entries> _e;
};

}  // namespace cairn
