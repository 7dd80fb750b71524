/*
 * Turns each child's layout parameter, anchor point and bounding box into a position, with y
 * growing upward from the container's bottom edge. The two linear managers make a single pass with
 * a running edge, so each child depends on the one placed before it. The relative manager first
 * collects its children, then repeats passes in which a child either gets a position or waits for
 * its sibling. Its member fields hold working state for one run and are reset at the end, so one
 * instance cannot serve two runs at once. Children without a parameter of the matching kind are
 * skipped and keep their position.
 */
#include "ui/LayoutManager.h"

#include <new>

#include "ui/Layout.h"
#include "ui/LayoutParameter.h"

namespace cairn {
namespace ui {

namespace layoutmanager {

// Gives null when allocation fails, which create() passes on. The autorelease call means the
// caller does not own the result and must retain it to keep it.
template <typename T>
T* make() {
    T* m = new (std::nothrow) T();
    if (m) m->autorelease();
    return m;
}

// Hands back two results: the cast widget through the reference and its linear parameter as the
// return value. A non-null return implies a non-null widget, so callers need to test only the
// return.
LinearLayoutParameter* linearParameterOf(Node* node, Widget*& widget) {
    widget = dynamic_cast<Widget*>(node);
    return widget ? dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter()) : nullptr;
}

}  // namespace layoutmanager

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return layoutmanager::make<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size L = layout->getLayoutContentSize();
    // Upper edge of the space still free. It starts at the container's top and moves down past
    // each placed child.
    float top = L.height;
    for (Node* node : layout->getLayoutElements()) {
        Widget* child = nullptr;
        LinearLayoutParameter* lp = layoutmanager::linearParameterOf(node, child);
        if (!lp) continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getBoundingBox().size;
        float x;
        switch (lp->getGravity()) {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                x = L.width - (1.0f - ap.x) * cs.width;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                // Shifts by the anchor so that the child's middle, not its anchor, lands on the
                // centre line. With width 200, child width 40 and anchor 0, x is 100 - 20 = 80 and
                // the child spans 80 to 120.
                x = L.width / 2.0f - (0.5f - ap.x) * cs.width;
                break;
            // NONE, LEFT and the gravities meant for the other axis all end up at the left edge.
            default:
                x = ap.x * cs.width;
                break;
        }
        const float y = top - (1.0f - ap.y) * cs.height;
        const Margin& mg = lp->getMargin();
        child->setPosition(Vec2(x + mg.left, y - mg.top));
        // Works from the position just set, so the top margin is already included. With top 100,
        // height 20, anchor 0.5 and margins 5 above and 3 below, the child sits at y 85 and the
        // next one starts at 85 - 10 - 3 = 72.
        top = child->getPosition().y - ap.y * child->getBoundingBox().size.height - mg.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return layoutmanager::make<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size L = layout->getLayoutContentSize();
    float left = 0;
    for (Node* node : layout->getLayoutElements()) {
        Widget* child = nullptr;
        LinearLayoutParameter* lp = layoutmanager::linearParameterOf(node, child);
        if (!lp) continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getBoundingBox().size;
        float y;
        switch (lp->getGravity()) {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                y = ap.y * cs.height;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                y = L.height / 2.0f - (0.5f - ap.y) * cs.height;
                break;
            // Here the fallback is the top edge, which also takes TOP, NONE and the horizontal
            // gravities.
            default:
                y = L.height - (1.0f - ap.y) * cs.height;
                break;
        }
        const float x = left + ap.x * cs.width;
        const Margin& mg = lp->getMargin();
        child->setPosition(Vec2(x + mg.left, y - mg.top));
        // Read after setPosition, so the boundary already contains the left margin; only the right
        // one is still to be added.
        left = child->getRightBoundary() + mg.right;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() { return layoutmanager::make<RelativeLayoutManager>(); }

// Starts a run by clearing the placed flag that the previous run left on each parameter. It only
// appends to the list, so it relies on doLayout having emptied it. The count equals the number of
// collected children and is not lowered as they are placed.
void RelativeLayoutManager::collect(LayoutProtocol* layout) {
    _unlayoutChildCount = 0;
    for (Node* node : layout->getLayoutElements()) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        auto* lp = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
        if (!lp) continue;
        lp->_put = false;
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(child);
    }
}

// Also sets _relativeWidgetLP, which calculateFinalPosition reads right after the call. Only
// collected children are searched, and with duplicate names the first in child order wins.
Widget* RelativeLayoutManager::findSibling(const RelativeLayoutParameter* parameter) {
    _relativeWidgetLP = nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) return nullptr;
    for (Widget* w : _widgetChildren) {
        auto* lp = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
        if (lp && lp->getRelativeName() == name) {
            _relativeWidgetLP = lp;
            return w;
        }
    }
    return nullptr;
}

// Returns false only when the child must wait for a sibling; true means out holds a position
// without margins.
bool RelativeLayoutManager::calculateFinalPosition(LayoutProtocol* layout, Widget* child, Vec2& out) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    // The unchecked cast rests on collect having admitted only children with a relative parameter.
    auto* lp = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    const Size L = layout->getLayoutContentSize();
    const Vec2 ap = child->getAnchorPoint();
    const Size cs = child->getBoundingBox().size;
    Widget* s = findSibling(lp);
    const int align = static_cast<int>(lp->getAlign());
    out = Vec2::ZERO;

    // This range test depends on the enum keeping all sibling alignments contiguous, from 10 to
    // 21.
    if (align >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
        align <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) {
        // An unknown sibling counts as settled, with out still zero, so the child is not retried
        // and ends at the origin plus its margin. With alignment 10, left margin 4 and bottom
        // margin 6, that is (4, 6).
        if (!s) return true;
        // A child that names itself also stops here, because its own flag is still unset.
        if (_relativeWidgetLP && !_relativeWidgetLP->_put) return false;
    }
    // The zero fallbacks are reached only by alignments that ignore the sibling, since the others
    // have returned above.
    const float sl = s ? s->getLeftBoundary() : 0, sr = s ? s->getRightBoundary() : 0;
    const float st = s ? s->getTopBoundary() : 0, sb = s ? s->getBottomBoundary() : 0;
    const Size ss = s ? s->getBoundingBox().size : Size::ZERO;

    // Anchor positions that put the child against each parent edge or in the middle. For parent
    // width 300, child width 100 and anchor 0.5, left is 50, centreX 150 and right 250.
    const float left = ap.x * cs.width;
    const float centreX = L.width * 0.5f - (0.5f - ap.x) * cs.width;
    const float right = L.width - (1.0f - ap.x) * cs.width;
    const float top = L.height - (1.0f - ap.y) * cs.height;
    const float centreY = L.height * 0.5f - (0.5f - ap.y) * cs.height;
    const float bottom = ap.y * cs.height;

    switch (static_cast<Align>(align)) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            out = Vec2(left, top);
            break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
            out = Vec2(centreX, top);
            break;
        case Align::PARENT_TOP_RIGHT:
            out = Vec2(right, top);
            break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
            out = Vec2(left, centreY);
            break;
        case Align::CENTER_IN_PARENT:
            out = Vec2(centreX, centreY);
            break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
            out = Vec2(right, centreY);
            break;
        case Align::PARENT_LEFT_BOTTOM:
            out = Vec2(left, bottom);
            break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
            out = Vec2(centreX, bottom);
            break;
        case Align::PARENT_RIGHT_BOTTOM:
            out = Vec2(right, bottom);
            break;
        case Align::LOCATION_ABOVE_LEFTALIGN:
            out = Vec2(sl + ap.x * cs.width, st + ap.y * cs.height);
            break;
        case Align::LOCATION_ABOVE_CENTER:
            // Lines up the two middles: with sl 100, sibling width 60, child width 20 and anchor
            // 0.5, x is 100 + 30 + 10 - 10 = 130, the sibling's own centre.
            out = Vec2(sl + ss.width * 0.5f + ap.x * cs.width - cs.width * 0.5f, st + ap.y * cs.height);
            break;
        case Align::LOCATION_ABOVE_RIGHTALIGN:
            out = Vec2(sr - (1.0f - ap.x) * cs.width, st + ap.y * cs.height);
            break;
        case Align::LOCATION_LEFT_OF_TOPALIGN:
            out = Vec2(sl - (1.0f - ap.x) * cs.width, st - (1.0f - ap.y) * cs.height);
            break;
        case Align::LOCATION_LEFT_OF_CENTER:
            out = Vec2(sl - (1.0f - ap.x) * cs.width, sb + ss.height * 0.5f + ap.y * cs.height - cs.height * 0.5f);
            break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            out = Vec2(sl - (1.0f - ap.x) * cs.width, sb + ap.y * cs.height);
            break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
            out = Vec2(sr + ap.x * cs.width, st - (1.0f - ap.y) * cs.height);
            break;
        case Align::LOCATION_RIGHT_OF_CENTER:
            out = Vec2(sr + ap.x * cs.width, sb + ss.height * 0.5f + ap.y * cs.height - cs.height * 0.5f);
            break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            out = Vec2(sr + ap.x * cs.width, sb + ap.y * cs.height);
            break;
        case Align::LOCATION_BELOW_LEFTALIGN:
            // The child's top edge meets the sibling's bottom: with sb 80, height 20 and anchor
            // 0.5, y is 70 and the child spans 60 to 80.
            out = Vec2(sl + ap.x * cs.width, sb - (1.0f - ap.y) * cs.height);
            break;
        case Align::LOCATION_BELOW_CENTER:
            out = Vec2(sl + ss.width * 0.5f + ap.x * cs.width - cs.width * 0.5f, sb - (1.0f - ap.y) * cs.height);
            break;
        case Align::LOCATION_BELOW_RIGHTALIGN:
            out = Vec2(sr - (1.0f - ap.x) * cs.width, sb - (1.0f - ap.y) * cs.height);
            break;
        default:
            break;
    }
    return true;
}

// Pushes the child away from the edges it is aligned to, so a centred axis gets no margin and
// CENTER_IN_PARENT none at all. The case labels are the numeric values of RelativeAlign;
// reordering that enum would silently apply the wrong margins.
void RelativeLayoutManager::applyMargin(Widget* child, Vec2& p) {
    const Margin& mg = child->getLayoutParameter()->getMargin();
    switch (static_cast<int>(static_cast<RelativeLayoutParameter*>(child->getLayoutParameter())->getAlign())) {
        case 0:
        case 1:
        case 16:
        case 19:
            p.x += mg.left;
            p.y -= mg.top;
            break;
        case 2:
        case 20:
            p.y -= mg.top;
            break;
        case 3:
        case 13:
        case 21:
            p.x -= mg.right;
            p.y -= mg.top;
            break;
        case 4:
        case 17:
            p.x += mg.left;
            break;
        case 6:
        case 14:
            p.x -= mg.right;
            break;
        case 7:
        case 10:
        case 18:
            p.x += mg.left;
            p.y += mg.bottom;
            break;
        case 8:
        case 11:
            p.y += mg.bottom;
            break;
        case 9:
        case 12:
        case 15:
            p.x -= mg.right;
            p.y += mg.bottom;
            break;
        default:
            break;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    collect(layout);
    // Enough for the worst order: if C follows B, B follows A and the list is C, B, A, the passes
    // place A, then B, then C. Children caught in a cycle use up the passes and keep their old
    // position.
    for (ssize_t pass = 0; pass < _unlayoutChildCount; ++pass) {
        for (Widget* child : _widgetChildren) {
            auto* lp = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
            if (lp->_put) continue;
            _widget = child;
            if (!calculateFinalPosition(layout, child, _finalPosition)) continue;
            applyMargin(child, _finalPosition);
            child->setPosition(_finalPosition);
            // Set only after setPosition, because waiting siblings take this flag to mean that the
            // boundaries are final, margin included.
            lp->_put = true;
        }
    }
    // Without this the next collect would append the same children again.
    _widgetChildren.clear();
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
}

}  // namespace ui
}  // namespace cairn
