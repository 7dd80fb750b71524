#pragma once
// Clips its subtree to an axis-aligned rectangle with the scissor test. The
// rectangle follows the node's position and the scales up the tree; rotation
// and skew are not taken into account.

#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;
    ~ClippingRectangleNode() override = default;
    void onBeforeVisitScissor();
    // The scissor the clip sets, in the window's points.
    Rect scissorInPoints();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
};

}  // namespace cairn
