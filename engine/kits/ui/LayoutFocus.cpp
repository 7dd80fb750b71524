// The container's side of D-pad navigation: linear steps along the layout
// direction (with optional wrap-around) and, when focus enters a container
// from outside, the child nearest to or farthest from the widget that had
// focus.
#include <cfloat>
#include <cmath>
#include <set>

#include "base/Log.h"
#include "ui/Layout.h"

namespace cairn {
namespace ui {

namespace layoutfocus {

// Null gives false, so callers may pass a search result unchecked.
bool isLayout(const Node* node) { return dynamic_cast<const Layout*>(node) != nullptr; }

// A search passes each container on its way a bounded number of times in
// any tree; containers that hand it back and forth (a scroll view and its
// inner container, a lone layout that is its own current widget) would
// pass it for ever. Past this depth the search stops where it is.
constexpr int kMaxFocusSearchDepth = 512;
// One count for all containers, since a search recurses from one Layout into another and no single
// container sees its whole length.
int g_focusSearchDepth = 0;

// Counts one level for as long as it lives. The destructor undoes it on every return path of the
// search; a copy would subtract twice, hence the deleted copy operations.
struct FocusSearchDepth {
    FocusSearchDepth() { ++g_focusSearchDepth; }
    ~FocusSearchDepth() { --g_focusSearchDepth; }
    FocusSearchDepth(const FocusSearchDepth&) = delete;
    FocusSearchDepth& operator=(const FocusSearchDepth&) = delete;
};

bool horizontalDirection(Widget::FocusDirection d) {
    return d == Widget::FocusDirection::LEFT || d == Widget::FocusDirection::RIGHT;
}

bool verticalDirection(Widget::FocusDirection d) {
    return d == Widget::FocusDirection::UP || d == Widget::FocusDirection::DOWN;
}

// A direction outside 0 to 3 makes the index finders answer 0 without measuring anything.
bool validDirection(Widget::FocusDirection d) {
    const int v = static_cast<int>(d);
    return v >= 0 && v <= 3;
}

}  // namespace layoutfocus

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const layoutfocus::FocusSearchDepth depth;
    if (layoutfocus::g_focusSearchDepth > layoutfocus::kMaxFocusSearchDepth) {
        // Equality logs at the first level past the limit, 513, and that level returns at once
        // without going deeper.
        if (layoutfocus::g_focusSearchDepth == layoutfocus::kMaxFocusSearchDepth + 1)
            log("Layout::findNextFocusedWidget: the containers hand the search back and forth; it stops here");
        return current;
    }
    // Two ways to be entered: the flag, set by the container handing the search over, or this
    // container holding the focus itself. Both mean choosing a child by distance, not stepping
    // from a current one.
    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(_parent);
        // Cleared before searching, so that a later search reaching this container isn't mistaken
        // for another entry.
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* w = passFocusToChild(direction, current);
            // A Layout as the result means no plain widget took the focus inside. The enclosing
            // Layout then carries on, with this container as the current widget and its own flag
            // raised so that it also takes the entry branch.
            if (layoutfocus::isLayout(w) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return w;
        }
        if (parent) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return this;
    }
    // Stepping needs a real starting point: the focused widget, or a container that a nested
    // search has come out of. Anything else is handed back unchanged.
    if (!current || (!current->isFocused() && !layoutfocus::isLayout(current))) return current;

    // Stays false for ABSOLUTE and RELATIVE, which have no axis to step along, so such a container
    // returns the current widget.
    bool edge = false;
    if (_layoutType == Type::VERTICAL) {
        if (direction == FocusDirection::UP) return getPreviousFocusedWidget(direction, current);
        if (direction == FocusDirection::DOWN) return getNextFocusedWidget(direction, current);
        edge = layoutfocus::horizontalDirection(direction);
    } else if (_layoutType == Type::HORIZONTAL) {
        if (direction == FocusDirection::LEFT) return getPreviousFocusedWidget(direction, current);
        if (direction == FocusDirection::RIGHT) return getNextFocusedWidget(direction, current);
        edge = layoutfocus::verticalDirection(direction);
    }
    if (!edge) return current;
    // The direction crosses this container's axis: the enclosing Layout steps.
    if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
        return current;
    // The qualified call goes to the base class version, not back into this override, and names
    // this container as the place to step from.
    return Widget::findNextFocusedWidget(direction, this);
}

// Picks the child that takes the focus on entry. With no focus-enabled child it returns the
// container itself, which findNextFocusedWidget reads as nothing found here.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild()) return this;
    Widget* base = Widget::getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, base);
    // The functor isn't replaced when there is no focused widget or no plain widget inside, so one
    // set earlier, also from outside through the public member, is still used. With none at all,
    // the search starts at index 0.
    const int index = childSearchCallback ? childSearchCallback(direction, base) : 0;
    Widget* w = getChildWidgetByIndex(index);
    if (!w) return this;
    if (auto* layout = dynamic_cast<Layout*>(w)) {
        // The nested container searches by its own functor and sends the focus event itself, so
        // none is sent at this level.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, w);
    return w;
}

// Chooses between nearest and farthest by where the focused widget lies relative to the first
// plain widget in here. Moving LEFT from x 500 towards a widget at 300 approaches it, so the
// nearest child fits; from x 100 the move leads away, as in a wrap-around, and the farthest child
// is taken. Equal centres give nearest for RIGHT and farthest for the other three.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    Widget* first = findFirstNonLayoutWidget();
    if (!first) return;
    const Vec2 p = getWorldCenterPoint(baseWidget);
    const Vec2 q = getWorldCenterPoint(first);
    auto nearest = [this](FocusDirection d, Widget* b) { return findNearestChildWidgetIndex(d, b); };
    auto farthest = [this](FocusDirection d, Widget* b) { return findFarthestChildWidgetIndex(d, b); };
    switch (direction) {
        case FocusDirection::LEFT:
            // The two lambdas have different types, so one is converted to std::function to give
            // the conditional a common type. Both capture this, which ties the stored functor to
            // this container.
            childSearchCallback = p.x > q.x ? decltype(childSearchCallback)(nearest) : farthest;
            break;
        case FocusDirection::RIGHT:
            childSearchCallback = p.x > q.x ? decltype(childSearchCallback)(farthest) : nearest;
            break;
        case FocusDirection::DOWN:
            childSearchCallback = p.y > q.y ? decltype(childSearchCallback)(nearest) : farthest;
            break;
        case FocusDirection::UP:
            childSearchCallback = p.y < q.y ? decltype(childSearchCallback)(nearest) : farthest;
            break;
        default:
            break;
    }
}

// Index of the focus-enabled child closest to baseWidget. Ties go to the earlier child because the
// comparison is strict, and the result is 0 when no child qualifies. A nested Layout competes with
// the distance of its closest inner widget, not of its own centre.
int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (!layoutfocus::validDirection(direction)) return 0;
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    int found = 0;
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* w = dynamic_cast<Widget*>(_children.at(i));
        if (!w || !w->isFocusEnabled()) continue;
        auto* layout = dynamic_cast<Layout*>(w);
        const float d =
            layout ? layout->calculateNearestDistance(baseWidget) : (getWorldCenterPoint(w) - p).getLength();
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (!layoutfocus::validDirection(direction)) return 0;
    const Vec2 p = getWorldCenterPoint(baseWidget);
    // Starts below any real distance. A nested Layout without candidates returns this same value,
    // so the strict comparison never selects it.
    float best = -FLT_MAX;
    int found = 0;
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* w = dynamic_cast<Widget*>(_children.at(i));
        if (!w || !w->isFocusEnabled()) continue;
        auto* layout = dynamic_cast<Layout*>(w);
        const float d =
            layout ? layout->calculateFarthestDistance(baseWidget) : (getWorldCenterPoint(w) - p).getLength();
        if (d > best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Smallest distance from baseWidget to a focus-enabled plain widget at any depth below. Nested
// Layouts are descended into whether or not they are focus enabled themselves. FLT_MAX means there
// was none, and it can't win in the caller's strict comparison.
float Layout::calculateNearestDistance(Widget* baseWidget) {
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    for (Node* node : _children) {
        float d;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            d = layout->calculateNearestDistance(baseWidget);
        } else if (auto* w = dynamic_cast<Widget*>(node); w && w->isFocusEnabled()) {
            d = (getWorldCenterPoint(w) - p).getLength();
        } else {
            continue;
        }
        // Whole units only, so distances that differ by a fraction count as equal: 40.2 and 40.9
        // both become 40. FLT_MAX is already whole and passes through unchanged.
        d = std::trunc(d);
        if (d < best) best = d;
    }
    return best;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    const Vec2 p = getWorldCenterPoint(baseWidget);
    float best = -FLT_MAX;
    for (Node* node : _children) {
        float d;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            d = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* w = dynamic_cast<Widget*>(node); w && w->isFocusEnabled()) {
            d = (getWorldCenterPoint(w) - p).getLength();
        } else {
            continue;
        }
        d = std::trunc(d);
        if (d > best) best = d;
    }
    return best;
}

// A Layout's centre is taken from the extent its children add up to, not from its content size, so
// a large container with few children is measured nearer to where they sit. The widget must not be
// null.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Estimates the extent of the children by adding both axes up and then reducing the one across the
// layout direction.
Size Layout::getLayoutAccumulatedSize() const {
    Size sum;
    int plainWidgets = 0;
    for (Node* node : _children) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            const Size s = layout->getLayoutAccumulatedSize();
            sum.width += s.width;
            sum.height += s.height;
        } else if (auto* w = dynamic_cast<Widget*>(node)) {
            ++plainWidgets;
            Margin m;
            if (LayoutParameter* lp = w->getLayoutParameter()) m = lp->getMargin();
            const Size s = w->getContentSize();
            // Half of the two margins is counted: left 10 and right 20 add 15.
            sum.width += s.width + (m.left + m.right) * 0.5f;
            sum.height += s.height + (m.top + m.bottom) * 0.5f;
        }
    }
    // Without plain widgets there is nothing to average over.
    if (plainWidgets > 0) {
        // Subtracting (n - 1) of n shares leaves sum / n. Three widgets of 100 by 50 without
        // margins in a HORIZONTAL container sum to 300 by 150, and the height becomes 150 - 150 /
        // 3 * 2 = 50.
        const float n = static_cast<float>(plainWidgets);
        if (_layoutType == Type::HORIZONTAL) sum.height -= sum.height / n * (n - 1);
        if (_layoutType == Type::VERTICAL) sum.width -= sum.width / n * (n - 1);
    }
    return sum;
}

// Depth first in child order, passing over nested Layouts that hold no plain widget. Focus isn't
// asked for, as the result only serves as a reference point for the direction test.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* node : _children) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            if (Widget* w = layout->findFirstNonLayoutWidget()) return w;
        } else if (auto* w = dynamic_cast<Widget*>(node)) {
            return w;
        }
    }
    return nullptr;
}

// The 0 for none found can't be told from a match at index 0, so callers that care ask
// checkFocusEnabledChild first.
int Layout::findFirstFocusEnabledWidgetIndex() {
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* w = dynamic_cast<Widget*>(_children.at(i));
        if (w && w->isFocusEnabled()) return static_cast<int>(i);
    }
    return 0;
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* node : _children) {
        auto* w = dynamic_cast<Widget*>(node);
        if (w && w->isFocusEnabled()) return true;
    }
    return false;
}

// The first Widget at or after index, then from the start up to index, since children may also be
// plain nodes. With five children and widgets only at 0 and 1, index 3 tries 3 and 4 and returns
// child 0. A negative index counts as 0, one past the end leaves the whole scan to the second
// loop, and null means there is no Widget at all.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const ssize_t n = _children.size();
    if (index < 0) index = 0;
    for (ssize_t i = index; i < n; ++i)
        if (auto* w = dynamic_cast<Widget*>(_children.at(i))) return w;
    for (ssize_t i = 0; i < index && i < n; ++i)
        if (auto* w = dynamic_cast<Widget*>(_children.at(i))) return w;
    return nullptr;
}

Widget* Layout::findFocusEnabledChildWidgetByIndex(ssize_t index) {
    Widget* w = getChildWidgetByIndex(index);
    return (w && w->isFocusEnabled()) ? w : nullptr;
}

Widget* Layout::enterChild(Widget* child, FocusDirection direction, Widget* current) {
    // Raising the flag makes the nested search choose a child by distance; without it the
    // container would try to step from itself as the current widget.
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

// The walk may have moved current on to a child that can't take focus, so a plain widget is
// replaced by the one that really holds the focus. A Layout is returned as it is.
Widget* Layout::deadEnd(Widget* current) const {
    return layoutfocus::isLayout(current) ? current : Widget::getCurrentFocusedWidget();
}

// The wrap-around of getChildWidgetByIndex can hand back a child already
// examined; each one is examined once, and a repeat counts as the end of
// the container.
Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    std::set<Widget*> examined;
    bool repeated = false;
    for (;;) {
        const ssize_t idx = _children.getIndex(current);
        // A current widget that isn't a child here starts the walk at the first child.
        const ssize_t pos = idx >= 0 ? idx + 1 : 0;
        if (!repeated && pos < _children.size()) {
            Widget* w = getChildWidgetByIndex(pos);
            if (!w) return current;
            if (w->isFocusEnabled()) return enterChild(w, direction, current);
            // Skips a child that can't take focus and goes on from it. Take disabled widgets A and
            // B followed by a plain node, starting at B: the scan wraps to A, then reaches B, then
            // A again, and the failed insert ends the walk.
            if (examined.insert(w).second) {
                current = w;
                continue;
            }
            repeated = true;
        }
        if (_loopFocus) {
            // Wrapping is pointless without a focus-enabled child. Past this check the walk starts
            // again at index 0, and since a further wrap needs a widget not yet examined, the loop
            // is bound to end.
            if (!checkFocusEnabledChild()) return deadEnd(current);
            Widget* w = getChildWidgetByIndex(0);
            if (!w) return deadEnd(current);
            if (w->isFocusEnabled()) return enterChild(w, direction, current);
            if (!examined.insert(w).second) return deadEnd(current);
            current = w;
            repeated = false;
            continue;
        }
        // Nothing further in this container. The search stops only if no enclosing Layout can step
        // in this direction and none wraps along it; otherwise it moves up with this container as
        // the current widget.
        if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return deadEnd(current);
        return Widget::findNextFocusedWidget(direction, this);
    }
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    std::set<Widget*> examined;
    bool repeated = false;
    for (;;) {
        const ssize_t idx = _children.getIndex(current);
        // The first child, and a widget that isn't a child here, have no predecessor and go
        // straight to the wrap or the way up.
        if (!repeated && idx >= 1) {
            Widget* w = getChildWidgetByIndex(idx - 1);
            if (!w) return current;
            if (w->isFocusEnabled()) return enterChild(w, direction, current);
            if (examined.insert(w).second) {
                current = w;
                continue;
            }
            repeated = true;
        }
        if (_loopFocus) {
            if (!checkFocusEnabledChild()) return deadEnd(current);
            // The mirror of the forward wrap, which begins at index 0.
            Widget* w = getChildWidgetByIndex(_children.size() - 1);
            if (!w) return deadEnd(current);
            if (w->isFocusEnabled()) return enterChild(w, direction, current);
            if (!examined.insert(w).second) return deadEnd(current);
            current = w;
            repeated = false;
            continue;
        }
        if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return deadEnd(current);
        return Widget::findNextFocusedWidget(direction, this);
    }
}

// True when no enclosing Layout has a sibling further on in this direction. In a row of three
// inside a column, RIGHT from index 1 is false; from index 2 the column is asked, has no say on
// RIGHT and asks its own parent, and with no Layout above that the answer is true.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return true;
    const ssize_t idx = parent->getChildren().getIndex(widget);
    const ssize_t last = parent->getChildren().size() - 1;
    const Type type = parent->getLayoutType();
    if (type == Type::HORIZONTAL) {
        if (direction == FocusDirection::LEFT) return idx == 0 && isLastWidgetInContainer(parent, direction);
        if (direction == FocusDirection::RIGHT) return idx == last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    }
    if (type == Type::VERTICAL) {
        if (direction == FocusDirection::UP) return idx == 0 && isLastWidgetInContainer(parent, direction);
        if (direction == FocusDirection::DOWN) return idx == last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    }
    // An ABSOLUTE or RELATIVE parent has no order, so its children never count as last.
    return false;
}

// Looks upwards from the parent, so the widget's own loop setting doesn't count. Containers that
// don't loop are passed over, as are looping ones whose axis runs across the direction. The walk
// ends with false at the first ancestor that isn't a Layout, or at a looping one without an axis.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    for (Node* n = widget->getParent(); n; n = n->getParent()) {
        auto* layout = dynamic_cast<Layout*>(n);
        if (!layout) return false;
        if (!layout->isLoopFocus()) continue;
        const Type type = layout->getLayoutType();
        if (type == Type::VERTICAL) {
            if (layoutfocus::verticalDirection(direction)) return true;
        } else if (type == Type::HORIZONTAL) {
            if (layoutfocus::horizontalDirection(direction)) return true;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace ui
}  // namespace cairn
