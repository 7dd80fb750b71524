#pragma once
// Pins a node to its parent: its position a fraction of the parent's size
// or a fixed distance from one of the parent's edges, its size a fraction
// of the parent's or stretched between two margins. The rules are kept and
// re-applied by refreshLayout after the parent changed size; the refresh
// then runs on the node's own children. A node carries at most one,
// found by its component name.
#include "base/Geometry.h"
#include "scene2d/Component.h"

namespace cairn {
namespace ui {

class LayoutComponent : public Component {
public:
    static constexpr const char* kComponentName = "__ui_layout";

    enum class HorizontalEdge { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge { None = 0, Bottom = 1, Top = 2, Center = 3 };

    LayoutComponent();
    static LayoutComponent* create();
    // The node's component, added on first use; null for a null node.
    static LayoutComponent* bindLayoutComponent(Node* node);

    bool init() override { return true; }

    // ---- edges and margins (the margin setters only store)
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    // ---- position
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentX(float percent);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentY(float percent);
    float getPositionPercentY() const { return _positionPercentY; }
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const;
    // Moves the anchor and keeps the node's box where it was.
    void setAnchorPosition(const Vec2& point);
    const Vec2& getAnchorPosition() const;

    // ---- size
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }
    // Both percent flags at once; the stretch flags are left as they are.
    void setUsingPercentContentSize(bool enabled);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setSize(const Size& size);
    const Size& getSize() const;
    void setSizeWidth(float width);
    float getSizeWidth() const;
    void setSizeHeight(float height);
    float getSizeHeight() const;

    void setActiveEnabled(bool enabled) { _actived = enabled; }
    bool isActiveEnabled() const { return _actived; }
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }
    bool isPercentOnlyEnabled() const { return _isPercentOnly; }

    void refreshLayout();

protected:
    ~LayoutComponent() override = default;

    // The margins from the owner's current placement.
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    Node* ownerParent() const;

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _bottomMargin = 0;
    float _topMargin = 0;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0;
    bool _usingPercentWidth = false;
    float _percentHeight = 0;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

}  // namespace ui
}  // namespace cairn
