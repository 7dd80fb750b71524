#pragma once
// Static helpers of the widget toolkit: finding a node in a tree by tag,
// name or action tag, cutting UTF-8 text by characters, running the layout
// components of a node's children, clamping cap insets to a texture and
// taking a node's box to screen pixels.
#include <string>

#include "base/Geometry.h"

namespace cairn {

class Node;

namespace ui {

class Widget;

class Helper {
public:
    Helper() = delete;

    // Depth first in child order through Widget children only; plain nodes
    // and what lies under them are not searched. Null root: null.
    static Widget* seekWidgetByTag(Node* root, int tag);
    // Depth first through every child, widget or not; the first exact match.
    static Node* seekWidgetByName(Node* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Node* root, int tag);

    // Up to `length` characters from character `start`; empty when the text
    // is not valid UTF-8 or nothing is left from `start`.
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);

    static void changeLayoutSystemActiveState(bool active);
    static bool isLayoutSystemActive();
    // Refreshes the layout components of root's direct children.
    static void doLayout(Node* rootNode);

    // Insets that do not fit the texture collapse to one point at its middle
    // (zero width on an empty texture), per axis.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    // The node's box in frame pixels, y growing downwards, for native views
    // laid over the GL surface.
    static Rect convertBoundingBoxToScreen(Node* node);
};

}  // namespace ui
}  // namespace cairn
