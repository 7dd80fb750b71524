#pragma once
// A scroll view whose widget children are an ordered list of items, laid
// out one after another (vertically or horizontally) with paddings, a
// margin between items and a cross-axis gravity. The layout is refreshed at
// most once per frame behind a dirty flag. It reports which item a touch
// selected, finds the item closest to a point (a binary search over the
// ordered items), scrolls or jumps an item to a place of the view, and can
// snap items magnetically to the centre, an edge or a corner.
#include <functional>
#include <unordered_map>

#include "ui/UIScrollView.h"

namespace cairn {
namespace ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT = 0, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class MagneticType { NONE = 0, CENTER, BOTH_END, LEFT, RIGHT, TOP, BOTTOM };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    ListView();
    static ListView* create();
    static Ref* createInstance();

    std::string getDescription() const override { return "ListView"; }
    bool init() override;

    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    void pushBackDefaultItem();
    // index within 0..count; other indices are refused with a log line.
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    // Moves the item to the end of the list at the next refresh; selection
    // and scroll position stay as they are.
    void changeItemLast(ssize_t index);
    Widget* getItem(ssize_t index) const;
    // Changed through the list only: it keeps an index of what it holds.
    const Vector<Widget*>& getItems() const { return _items; }
    ssize_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed);
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setPadding(float left, float top, float right, float bottom);
    void setLeftPadding(float padding);
    void setTopPadding(float padding);
    void setRightPadding(float padding);
    void setBottomPadding(float padding);
    float getLeftPadding() const { return _leftPadding; }
    float getTopPadding() const { return _topPadding; }
    float getRightPadding() const { return _rightPadding; }
    float getBottomPadding() const { return _bottomPadding; }
    void setScrollDuration(float seconds);
    float getScrollDuration() const { return _scrollTime; }

    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void setCurSelectedIndex(int index);
    void addEventListener(const ccListViewCallback& callback) { _listViewEventListener = callback; }
    using ScrollView::addEventListener;

    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    Widget* getLeftmostItemInCurrentView();
    Widget* getRightmostItemInCurrentView();
    Widget* getTopmostItemInCurrentView();
    Widget* getBottommostItemInCurrentView();

    void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float timeInSec);

    // ---- overrides
    using ScrollView::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void setDirection(Direction direction) override;
    void requestDoLayout() override { _refreshViewDirty = true; }
    void doLayout() override;
    bool isRefreshPending() const { return _refreshViewDirty; }
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;
    Vec2 getOutOfBoundaryAmount(const Vec2& addition) override;
    void startAttenuatingAutoScroll(const Vec2& delta, const Vec2& initialVelocity) override;
    void endTouchScroll(Touch* touch) override;

    Vec2 anchorPositionOfItem(Widget* item, const Vec2& anchor) const;
    Vec2 itemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;

protected:
    ~ListView() override;

    virtual void onItemsChanged();
    virtual void fitItemParameter(Widget* item);
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void fitVerticalItemParameter(LinearLayoutParameter* parameter, ssize_t index);
    void fitHorizontalItemParameter(LinearLayoutParameter* parameter, ssize_t index);
    void refreshInnerContainerSize();
    void appendItem(Node* child);
    Widget* findClosestItemBetween(const Vec2& target, const Vec2& anchor, ssize_t first, float distanceFirst,
                                   ssize_t last, float distanceLast);
    void snapToMagneticItem();
    void dispatchItemEvent(EventType type);
    Vec2 magneticAnchor() const;

    // How many times each widget is in the items (a widget taken out of
    // the container behind the list's back stays listed, and may be listed
    // again), so that adding an item costs no search of the others.
    void listItem(ssize_t index, Widget* item);
    void unlistItem(Widget* item);
    void unlistAllItems();

    Widget* _model = nullptr;
    Vector<Widget*> _items;
    std::unordered_map<const Widget*, unsigned> _itemCounts;
    // The index the layout is fitting, tried before a search.
    mutable ssize_t _indexHint = -1;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0;
    float _leftPadding = 0;
    float _topPadding = 0;
    float _rightPadding = 0;
    float _bottomPadding = 0;
    float _scrollTime = 1.0f;
    ssize_t _curSelectedIndex = -1;
    bool _refreshViewDirty = true;
    ccListViewCallback _listViewEventListener;
};

}  // namespace ui
}  // namespace cairn
