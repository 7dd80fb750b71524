/*
 * Keeps a node's place and size tied to its parent by rules held per axis: an edge, margins,
 * fractions of the parent's size and a stretch flag. The setters act on the owner at once and
 * bring the stored fractions and margins back in step with its new placement, while refreshLayout
 * goes the other way and derives placement from the stored rules. Code that resizes a parent must
 * therefore run refreshLayout for the rules to show. Without a parent, nothing can be derived:
 * setPosition and the size setters pass the plain value on, and the rest only store or return.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "scene2d/Node.h"
#include "ui/Helper.h"
#include "ui/PageView.h"

namespace cairn {
namespace ui {

LayoutComponent::LayoutComponent() { _name = kComponentName; }

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    // A second call for the same node returns the component already there, with its rules intact.
    // If the node refuses the new one the caller gets null, and the autorelease from create
    // disposes of the component.
    if (!node) return nullptr;
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName))) return existing;
    LayoutComponent* component = create();
    if (!component || !node->addComponent(component)) return nullptr;
    return component;
}

Node* LayoutComponent::ownerParent() const { return _owner ? _owner->getParent() : nullptr; }

// ---- edges --------------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    _horizontalEdge = edge;
    // An edge and a position fraction both decide x, so choosing an edge turns the fraction off.
    // Choosing None turns nothing back on, and the stored fraction keeps its value.
    if (edge != HorizontalEdge::None) _usingPositionPercentX = false;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    if (edge != VerticalEdge::None) _usingPositionPercentY = false;
}

// Measures from the owner's content box, with its scale left out. In a parent 200 wide, a node 50
// wide with anchor 0.5 at x 60 gets left = 60 - 25 = 35 and right = 200 - (60 + 25) = 115; margins
// and width add up to 200 again.
void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = ownerParent();
    if (!parent) return;
    const Vec2& pos = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _leftMargin = pos.x - anchor.x * size.width;
    _rightMargin = parent->getContentSize().width - (pos.x + (1.0f - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = ownerParent();
    if (!parent) return;
    const Vec2& pos = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _bottomMargin = pos.y - anchor.y * size.height;
    _topMargin = parent->getContentSize().height - (pos.y + (1.0f - anchor.y) * size.height);
}

// ---- position -----------------------------------------------------------------

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
    _usingPositionPercentX = enabled;
    // The counterpart of setHorizontalEdge: the fraction takes over x, so the edge is dropped,
    // Center included.
    if (enabled) _horizontalEdge = HorizontalEdge::None;
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
    _usingPositionPercentY = enabled;
    if (enabled) _verticalEdge = VerticalEdge::None;
}

void LayoutComponent::setPositionPercentX(float percent) {
    // The fraction is stored even when it can't be applied yet, so it may be set before the node
    // has a parent or before the mode is enabled; refreshLayout picks it up later. Center counts
    // as enabled because it places the anchor point by the same fraction.
    _positionPercentX = percent;
    Node* parent = ownerParent();
    if (!parent || !(_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center)) return;
    _owner->setPositionX(parent->getContentSize().width * percent);
    refreshHorizontalMargin();
}

void LayoutComponent::setPositionPercentY(float percent) {
    _positionPercentY = percent;
    Node* parent = ownerParent();
    if (!parent || !(_usingPositionPercentY || _verticalEdge == VerticalEdge::Center)) return;
    _owner->setPositionY(parent->getContentSize().height * percent);
    refreshVerticalMargin();
}

void LayoutComponent::setPosition(const Vec2& position) {
    if (!_owner) return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    // A copy, since an axis under a fraction rule may have to be forced to 0 below.
    Vec2 p = position;
    const Size& ps = parent->getContentSize();
    // Guards the division. A parent of zero width has no meaningful fraction, so 0 is stored, and
    // x is forced to 0 only where the fraction rules it, which is what refreshLayout would compute
    // as well. In a parent 200 wide, x 50 stores 0.25.
    if (ps.width != 0) {
        _positionPercentX = p.x / ps.width;
    } else {
        _positionPercentX = 0;
        if (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center) p.x = 0;
    }
    if (ps.height != 0) {
        _positionPercentY = p.y / ps.height;
    } else {
        _positionPercentY = 0;
        if (_usingPositionPercentY || _verticalEdge == VerticalEdge::Center) p.y = 0;
    }
    _owner->setPosition(p);
    // Must follow the move, because the margins are read back from the owner's position.
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const Vec2& LayoutComponent::getPosition() const { return _owner ? _owner->getPosition() : Vec2::ZERO; }

void LayoutComponent::setAnchorPosition(const Vec2& point) {
    if (!_owner) return;
    // Taken by value before the anchor changes, so that the two box origins can be compared. A
    // node 100 wide at x 50 with anchor 0 has its box at 50; anchor 0.5 shifts the box to 0, and
    // the new position 50 + 50 - 0 = 100 brings it back to 50. Going through setPosition also
    // updates the fractions and margins.
    const Vec2 before = _owner->getBoundingBox().origin;
    _owner->setAnchorPoint(point);
    const Vec2 after = _owner->getBoundingBox().origin;
    setPosition(_owner->getPosition() + before - after);
}

const Vec2& LayoutComponent::getAnchorPosition() const { return _owner ? _owner->getAnchorPoint() : Vec2::ZERO; }

// ---- size ---------------------------------------------------------------------

void LayoutComponent::setPercentWidthEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    // Percent and stretch exclude each other when set through these four setters.
    // setUsingPercentContentSize doesn't clear stretch, so both can be on; refreshLayout then
    // tests stretch first under the None and Center edges.
    if (enabled) _usingStretchWidth = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
    _usingPercentHeight = enabled;
    if (enabled) _usingStretchHeight = false;
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
    _usingStretchWidth = enabled;
    if (enabled) _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
    _usingStretchHeight = enabled;
    if (enabled) _usingPercentHeight = false;
}

void LayoutComponent::setUsingPercentContentSize(bool enabled) {
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    Node* parent = ownerParent();
    if (!parent || !_usingPercentWidth) return;
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * percent;
    _owner->setContentSize(size);
    // Only the width changed, yet both horizontal margins can move: with anchor 0.5, growth of 20
    // takes 10 from each side.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = ownerParent();
    if (!parent || !_usingPercentHeight) return;
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * percent;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    // Each axis applies on its own, so one can take effect while the other, with its flag off, is
    // only stored.
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The size counterpart of setPosition: the fraction is recomputed even while no percent rule is
// on, so enabling one later starts from the present size. A width of 50 in a parent 200 wide
// stores 0.25.
void LayoutComponent::setSize(const Size& size) {
    if (!_owner) return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(size);
        return;
    }
    Size s = size;
    const Size& ps = parent->getContentSize();
    if (ps.width != 0) {
        _percentWidth = s.width / ps.width;
    } else {
        _percentWidth = 0;
        // With a zero-width parent, the width collapses to 0 where refreshLayout would take it
        // from the fraction. Center with stretch is left out because its width comes from the
        // margins instead.
        if (_usingPercentWidth || (_horizontalEdge != HorizontalEdge::Center && _usingStretchWidth)) s.width = 0;
    }
    if (ps.height != 0) {
        _percentHeight = s.height / ps.height;
    } else {
        _percentHeight = 0;
        if (_usingPercentHeight || (_verticalEdge != VerticalEdge::Center && _usingStretchHeight)) s.height = 0;
    }
    _owner->setContentSize(s);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

const Size& LayoutComponent::getSize() const { return _owner ? _owner->getContentSize() : Size::ZERO; }

void LayoutComponent::setSizeWidth(float width) {
    if (!_owner) return;
    Size s = _owner->getContentSize();
    s.width = width;
    if (Node* parent = ownerParent()) {
        const float pw = parent->getContentSize().width;
        if (pw != 0) {
            _percentWidth = width / pw;
        } else {
            _percentWidth = 0;
            // Only the percent flag forces 0 here; setSize also looks at stretch and the edge.
            if (_usingPercentWidth) s.width = 0;
        }
        _owner->setContentSize(s);
        refreshHorizontalMargin();
    } else {
        _owner->setContentSize(s);
    }
}

float LayoutComponent::getSizeWidth() const { return getSize().width; }

void LayoutComponent::setSizeHeight(float height) {
    if (!_owner) return;
    Size s = _owner->getContentSize();
    s.height = height;
    if (Node* parent = ownerParent()) {
        const float ph = parent->getContentSize().height;
        if (ph != 0) {
            _percentHeight = height / ph;
        } else {
            _percentHeight = 0;
            if (_usingPercentHeight) s.height = 0;
        }
        _owner->setContentSize(s);
        refreshVerticalMargin();
    } else {
        _owner->setContentSize(s);
    }
}

float LayoutComponent::getSizeHeight() const { return getSize().height; }

// ---- refresh ------------------------------------------------------------------

void LayoutComponent::refreshLayout() {
    // Switching the component off or detaching the owner ends the pass here, before the children
    // are reached, so their rules aren't run from this node either.
    if (!_actived || !_owner) return;
    Node* parent = ownerParent();
    if (!parent) return;

    // All four values are copies. The two axes are worked out on them and written to the owner
    // together at the end.
    const Size ps = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 pos = _owner->getPosition();

    switch (_horizontalEdge) {
        case HorizontalEdge::None:
            // Without an edge, stretch scales the width by its fraction and holds the left margin.
            // Percent-only mode skips that branch but still honours the position and width
            // fractions.
            if (_usingStretchWidth && !_isPercentOnly) {
                size.width = ps.width * _percentWidth;
                pos.x = _leftMargin + anchor.x * size.width;
            } else {
                if (_usingPositionPercentX) pos.x = ps.width * _positionPercentX;
                if (_usingPercentWidth) size.width = ps.width * _percentWidth;
            }
            break;
        case HorizontalEdge::Left:
            // In percent-only mode an axis with an edge is left untouched.
            if (_isPercentOnly) break;
            if (_usingPercentWidth || _usingStretchWidth) size.width = ps.width * _percentWidth;
            // The width has to be settled first, because the anchor offset depends on it. With
            // left margin 20, anchor 0.5 and a new width of 100, x becomes 20 + 50 = 70.
            pos.x = _leftMargin + anchor.x * size.width;
            break;
        case HorizontalEdge::Right:
            if (_isPercentOnly) break;
            if (_usingPercentWidth || _usingStretchWidth) size.width = ps.width * _percentWidth;
            // Solves the right margin for x. In a parent 300 wide with margin 20, width 50 and
            // anchor 0.5, x = 300 - (20 + 25) = 255, which puts the right side at 280.
            pos.x = ps.width - (_rightMargin + (1.0f - anchor.x) * size.width);
            break;
        case HorizontalEdge::Center:
            if (_isPercentOnly) break;
            if (_usingStretchWidth) {
                // Both margins hold and the width takes what is left: 300 - 20 - 30 = 250. Margins
                // larger than the parent give 0, not a negative width.
                size.width = std::max(0.0f, ps.width - _leftMargin - _rightMargin);
                pos.x = _leftMargin + anchor.x * size.width;
            } else {
                if (_usingPercentWidth) size.width = ps.width * _percentWidth;
                pos.x = ps.width * _positionPercentX;
            }
            break;
    }

    // The same rules on y, with the bottom margin in the role of the left one and the top margin
    // in that of the right.
    switch (_verticalEdge) {
        case VerticalEdge::None:
            if (_usingStretchHeight && !_isPercentOnly) {
                size.height = ps.height * _percentHeight;
                pos.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPositionPercentY) pos.y = ps.height * _positionPercentY;
                if (_usingPercentHeight) size.height = ps.height * _percentHeight;
            }
            break;
        case VerticalEdge::Bottom:
            if (_isPercentOnly) break;
            if (_usingPercentHeight || _usingStretchHeight) size.height = ps.height * _percentHeight;
            pos.y = _bottomMargin + anchor.y * size.height;
            break;
        case VerticalEdge::Top:
            if (_isPercentOnly) break;
            if (_usingPercentHeight || _usingStretchHeight) size.height = ps.height * _percentHeight;
            pos.y = ps.height - (_topMargin + (1.0f - anchor.y) * size.height);
            break;
        case VerticalEdge::Center:
            if (_isPercentOnly) break;
            if (_usingStretchHeight) {
                size.height = std::max(0.0f, ps.height - _topMargin - _bottomMargin);
                pos.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPercentHeight) size.height = ps.height * _percentHeight;
                pos.y = ps.height * _positionPercentY;
            }
            break;
    }

    // These are the owner's own setters, not the component's, so this function doesn't rewrite the
    // stored fractions and margins; they remain the rule for the next parent size.
    _owner->setPosition(pos);
    _owner->setContentSize(size);

    // The rules then run down the tree. A page view's pages are not its
    // direct children: it refreshes them itself and runs the pass on each.
    if (!PageView::refreshLayoutOfPages(_owner, [](Node* page) { Helper::doLayout(page); })) Helper::doLayout(_owner);
}

}  // namespace ui
}  // namespace cairn
