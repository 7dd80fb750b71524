/*
 * Walks node trees for a matching node, cuts UTF-8 text by code points, runs layout components and
 * converts rectangles between coordinate spaces. The tag and action tag searches share one
 * template and differ in the predicate they pass; the name search has a recursion of its own
 * because it also accepts plain nodes. The one piece of state is a process-wide flag that turns
 * doLayout into a no-op.
 */
#include "ui/Helper.h"

#include "base/StringUtils.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "scene2d/Node.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace cairn {
namespace ui {

namespace helper {

bool layoutSystemActive = true;

// The root may be a plain node (scripts pass a scene): it is not matched
// itself, but its Widget children are searched. Below the root only Widgets
// and their subtrees are visited.
template <typename Match>
Widget* seekWidget(Node* root, const Match& match) {
    // The level object lives until this call returns, so a deep search holds one per tree level.
    // When it tests false the branch gives null, which callers can't tell from finding no match.
    const Node::WalkLevel walked(Node::Walk::SEARCH);
    if (!walked) return nullptr;
    auto* widget = dynamic_cast<Widget*>(root);
    if (widget && match(widget)) return widget;
    for (Node* child : root->getChildren())
        if (dynamic_cast<Widget*>(child))
            if (Widget* found = seekWidget(child, match)) return found;
    return nullptr;
}

}  // namespace helper

Widget* Helper::seekWidgetByTag(Node* root, int tag) {
    if (!root) return nullptr;
    return helper::seekWidget(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekActionWidgetByActionTag(Node* root, int tag) {
    if (!root) return nullptr;
    return helper::seekWidget(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

Node* Helper::seekWidgetByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    // Takes one walk level per recursion, like the widget search, and gives null when the level is
    // refused.
    const Node::WalkLevel walked(Node::Walk::SEARCH);
    if (!walked) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* found = seekWidgetByName(child, name)) return found;
    return nullptr;
}

// Goes through UTF-32 so that start and length count code points and no multi-byte sequence is
// split. With "aéb", start 1 and length 1 give "é", though it fills two bytes.
std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length) {
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(str, utf32)) return "";
    // Needed because substr throws when start is past the end. A start equal to the size passes
    // and yields an empty string.
    if (start > utf32.size()) return "";
    std::string out;
    if (!StringUtils::UTF32ToUTF8(utf32.substr(start, length), out)) return "";
    return out;
}

void Helper::changeLayoutSystemActiveState(bool active) { helper::layoutSystemActive = active; }

bool Helper::isLayoutSystemActive() { return helper::layoutSystemActive; }

void Helper::doLayout(Node* rootNode) {
    if (!helper::layoutSystemActive || !rootNode) return;
    // A component's refresh may re-enter here for its own children, but
    // never changes this child list.
    for (Node* child : rootNode->getChildren()) {
        // A child without the component gives null here and is skipped.
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent()) component->refreshLayout();
    }
}

// Each axis is tested by itself. On a texture 10 wide and 40 high, insets of 20 by 20 become x 5
// and width 1, while y and height stay as given.
Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    if (textureSize.width < width) {
        x = textureSize.width / 2.0f;
        width = textureSize.width > 0 ? 1.0f : 0.0f;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2.0f;
        height = textureSize.height > 0 ? 1.0f : 0.0f;
    }
    return Rect(x, y, width, height);
}

// Scales about the centre of the window and flips y. With an 800x600 frame, a 400x300 window and
// scale 2, a box from (100, 50) to (200, 100) gives left 400 + (100 - 200) * 2 = 200, top 300 -
// (100 - 150) * 2 = 400 and size 200x100. A null node or no view gives a zero rectangle.
Rect Helper::convertBoundingBoxToScreen(Node* node) {
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!node || !view) return Rect::ZERO;
    const Size frame = view->getFrameSize();
    const Size win = director->getWinSize();
    const float sx = view->getScaleX();
    const float sy = view->getScaleY();
    const Size size = node->getContentSize();
    const Vec2 lb = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 rt = node->convertToWorldSpace(Vec2(size.width, size.height));
    const float left = frame.width / 2.0f + (lb.x - win.width / 2.0f) * sx;
    const float top = frame.height / 2.0f - (rt.y - win.height / 2.0f) * sy;
    return Rect(left, top, (rt.x - lb.x) * sx, (rt.y - lb.y) * sy);
}

}  // namespace ui
}  // namespace cairn
