#pragma once
// Place the Widget children of a container once per layout run; they set
// positions only, never sizes. Sizes are bounding boxes, so scale and
// rotation count.
#include "base/Ref.h"
#include "base/Vec2.h"
#include "base/Vector.h"
#include "ui/Widget.h"

namespace cairn {
namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// From the top down; gravity 3 (right) and 6 (centre) move a child across.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// From the left; gravity 4 (bottom) and 5 (centre) move a child across.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Inside the parent or against a named sibling. A child whose sibling is
// not placed yet waits for a later pass; there are as many passes as
// children, so chains resolve in any child order and a cycle never does.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void collect(LayoutProtocol* layout);
    Widget* findSibling(const RelativeLayoutParameter* parameter);
    bool calculateFinalPosition(LayoutProtocol* layout, Widget* child, Vec2& out);
    void applyMargin(Widget* child, Vec2& position);

    ssize_t _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    Vec2 _finalPosition;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

}  // namespace ui
}  // namespace cairn
