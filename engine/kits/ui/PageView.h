#pragma once
// A horizontal list of pages the size of the view, one centred at a time:
// a slow drag snaps the nearest page to the centre, a fast flick turns to
// the next or previous page, and one page-turning event is raised when a
// scroll ends on another page than the one it started from. An optional
// indicator shows a dot per page with the current one highlighted.
#include <functional>

#include "ui/ListView.h"
#include "base/RefPtr.h"

namespace cairn {
namespace ui {

class PageViewIndicator;

class PageView : public ListView {
public:
    enum class EventType { TURNING = 0 };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    PageView();
    static PageView* create();
    static Ref* createInstance();

    std::string getDescription() const override { return "PageView"; }
    bool init() override;

    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, int index) { insertCustomItem(page, index); }
    void removePage(Widget* page) { removeItem(getIndex(page)); }
    void removePageAtIndex(ssize_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }

    void setCurrentPageIndex(ssize_t index);
    ssize_t getCurrentPageIndex();
    void scrollToPage(ssize_t index);
    void scrollToPage(ssize_t index, float timeInSec);
    void scrollToItem(ssize_t index);
    void scrollToItem(ssize_t index, float timeInSec);
    using ListView::scrollToItem;

    void setAutoScrollStopEpsilon(float epsilon) { _autoScrollStopEpsilon = epsilon; }
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }

    void addEventListener(const ccPageViewCallback& callback);
    void addEventListener(const ccScrollViewCallback& callback) override;
    using ListView::addEventListener;

    // ---- indicator; the getters answer the indicator's defaults while
    // there is none.
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return _indicator != nullptr; }
    PageViewIndicator* getIndicator() const { return _indicator; }
    void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }
    void setIndicatorPosition(const Vec2& position);
    Vec2 getIndicatorPosition() const;
    void setIndicatorSpaceBetweenIndexNodes(float space);
    float getIndicatorSpaceBetweenIndexNodes() const;
    void setIndicatorSelectedIndexColor(const Color3B& color);
    const Color3B& getIndicatorSelectedIndexColor() const;
    void setIndicatorIndexNodesColor(const Color3B& color);
    const Color3B& getIndicatorIndexNodesColor() const;
    void setIndicatorSelectedIndexOpacity(uint8_t opacity);
    uint8_t getIndicatorSelectedIndexOpacity() const;
    void setIndicatorIndexNodesOpacity(uint8_t opacity);
    uint8_t getIndicatorIndexNodesOpacity() const;
    void setIndicatorIndexNodesScale(float scale);
    float getIndicatorIndexNodesScale() const;
    void setIndicatorIndexNodesTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // ---- overrides
    void doLayout() override;
    void setDirection(Direction direction) override;
    void moveInnerContainerBy(const Vec2& delta, bool canStartBounceBack) override;
    void beginTouchScroll(Touch* touch) override;
    void endTouchScroll(Touch* touch) override;

    // The layout component's pass over a page view: when `owner` is exactly
    // a page view, its layout is refreshed and `pagePass` runs on each page,
    // and the answer is true; for any other owner nothing happens and the
    // answer is false (the caller then runs its pass on the owner itself).
    static bool refreshLayoutOfPages(Node* owner, const std::function<void(Node*)>& pagePass);

protected:
    ~PageView() override;

    void onItemsChanged() override;
    void fitItemParameter(Widget* item) override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void refreshIndicatorPosition();
    void pageTurningEvent();
    ssize_t centerPageIndex();

    RefPtr<PageViewIndicator> _indicator;
    Vec2 _indicatorPositionAsAnchorPoint{0.5f, 0.1f};
    ssize_t _currentPageIndex = -1;
    ccPageViewCallback _pageViewEventListener;
    // The scroll listener is the page view's own (set by the page-event
    // addEventListener and not replaced since).
    bool _turningListenerInstalled = false;
    float _autoScrollStopEpsilon = 0.001f;
    ssize_t _previousPageIndex = -1;
    bool _isTouchBegin = false;
};

}  // namespace ui
}  // namespace cairn
