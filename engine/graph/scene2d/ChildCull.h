#pragma once
// The subtree half of the cull: a node with many children moved past its
// view (a scroll view's inner container) keeps, one entry a child, the
// rectangle of its own space that the child's subtree draws within. Its
// visit (Node::visit, the one order children are visited in) asks a Pass
// which of its children to visit: those whose rectangle meets what the
// visiting camera shows, narrowed by the clips around it (CullView),
// brought into the container's space once. A child that misses is not
// visited at all; the others are visited as any node is, and their own
// draws are judged again one by one.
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
// A child's visit may run a script, which may change anything: the
// container's children, their order, the entries (by visiting the
// container again). A pass holds nothing across a child's visit that it
// does not check afterwards: it keeps the container alive, and once the
// child list no longer matches the entries, or another pass of the same
// container has begun, it picks every remaining child. A nested visit of a
// container already being visited is drawn again, as any node's is: it is
// a pass of its own, and the outer one goes on without the entries.
//
// Main thread only, as the visit is.

#include <cstdint>
#include <memory>

#include "base/Vector.h"

namespace cairn {

struct AffineTransform;
class Node;

class ChildCull {
public:
    ChildCull();
    ~ChildCull();
    ChildCull(const ChildCull&) = delete;
    ChildCull& operator=(const ChildCull&) = delete;

    // Makes `node` keep its children's rectangles from its next visit on.
    static void keepOn(Node* node);

    // One visit of a caching node, begun after its model-view: says which
    // of its children (not of a second list) to visit, in the visit's own
    // order. Unjudged (every child picked) when the view cannot be brought
    // into the node's space, what skipped children owe handed to them.
    class Pass {
    public:
        Pass(Node* self, uint32_t flags, bool visibleByCamera);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        // The first index from `i` on to visit; past the entries, `i`.
        ssize_t next(ssize_t i);
        // Around the visit of the child at `i`, which `next` picked.
        void before(Node* child, ssize_t i);
        void after(ssize_t i);

    private:
        // Whether the entries still name the children from `from` on, and
        // no other pass has begun; when not, every child from here on is
        // picked.
        bool holds(ssize_t from);
        void leaveEntries();
        Node* _self;
        ChildCull* _cull;
        std::uint32_t _pass = 0;
        std::uint32_t _visit = 0, _movedBefore = 0, _resizedBefore = 0;
        std::uint32_t _stampSeen = 0;
        size_t _k = 0;
        bool _trusted = false;
    };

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
    void listSubtreeReads(const Node* root);
    std::unique_ptr<Entries> _e;
};

}  // namespace cairn
