#pragma once
// A tab control: a row (or column) of tab headers docked to one edge, each
// header owning a content container that fills the rest of the control. At
// most one tab is selected: its container shows and its header is enlarged
// and drawn in front of the others. A header is a check button with a title
// label; tapping an unselected one selects its tab.
//
// The title's font follows its name: a file whose lower-cased name holds
// ".fnt" is a bitmap font, another file a TrueType font, and a name that is
// no file a system font.
#include <functional>
#include <string>
#include <vector>

#include "ui/AbstractCheckButton.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"

namespace cairn {

class Label;

namespace ui {

class Layout;
class TabControl;

class TabHeader : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };

    static TabHeader* create();
    static TabHeader* create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureResType texType = TextureResType::LOCAL);
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureResType texType = TextureResType::LOCAL);

    Label* getTitleRenderer() const { return _tabLabelRender; }
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color4B& color);
    const Color4B& getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _tabLabelFontSize; }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    int getIndexInTabControl() const;

    void reportSelectionChange(bool selected) override;
    std::string getDescription() const override { return "TabHeader"; }

protected:
    TabHeader();
    ~TabHeader() override;

    void initRenderer() override;
    void onSizeChanged() override;
    void releaseUpEvent() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    // Node's own size setter with the custom size, then the refit.
    void refreshSize();
    // Refits the renderers besides the plain background now.
    void refitDecorations();

    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    RefPtr<Label> _tabLabelRender;
    float _tabLabelFontSize = 12;
    // Not retained; reads null once it is gone.
    WeakPtr<TabControl> _tabView;
    std::function<void(int tabIndex, EventType)> _tabSelectedEvent;
    FontType _fontType = FontType::SYSTEM;

    friend class TabControl;
};

class TabControl : public Widget {
public:
    enum class Dock { TOP = 0, LEFT = 1, BOTTOM = 2, RIGHT = 3 };
    enum class EventType { SELECT_TAB = 0 };
    using ccTabControlCallback = std::function<void(int tabIndex, EventType)>;

    static TabControl* create();
    // A new control is 200 x 200 and anchored at its bottom left.
    bool init() override;

    // Does nothing above the count or without a header and a container.
    void insertTab(int index, TabHeader* header, Layout* container);
    void removeTab(int index);
    size_t getTabCount() const { return _tabItems.size(); }
    TabHeader* getTabHeader(int index) const;
    Layout* getTabContainer(int index) const;
    int indexOfTabHeader(const TabHeader* tabCell) const;
    int getSelectedTabIndex() const;

    // Selecting an index outside the tabs clears the selection.
    void setSelectTab(int index);
    void setSelectTab(TabHeader* tabHeader);
    void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }

    void setHeaderWidth(float headerWidth);
    int getHeaderWidth() const { return _headerWidth; }
    void setHeaderHeight(float headerHeight);
    int getHeaderHeight() const { return _headerHeight; }
    void setHeaderDockPlace(Dock dockPlace) { setHeaderDockPlace(static_cast<int>(dockPlace)); }
    void setHeaderDockPlace(int dockPlace);
    int getHeaderDockPlace() const { return _headerDockPlace; }
    void setHeaderSelectedZoom(float zoom);
    float getHeaderSelectedZoom() const { return _currentHeaderZoom; }
    void ignoreHeadersTextureSize(bool ignore);
    bool isIgnoreHeadersTextureSize() const { return _ignoreHeaderTextureSize; }

    std::string getDescription() const override { return "TabControl"; }

protected:
    TabControl();
    ~TabControl() override;

    // Both are protected children, retained: a script's generic child
    // removal must not free what the tab still shows or lays out.
    struct TabItem {
        RefPtr<TabHeader> header;
        RefPtr<Layout> container;
    };

    void onSizeChanged() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    void tabSelected(int tabIndex, TabHeader::EventType eventType);
    void placeHeaders(int startIndex);
    void placeContainers();
    void applyHeaderAnchor(TabHeader* header) const;
    void applyHeaderSizing(TabHeader* header);
    void activate(TabItem* item);
    void deactivate(TabItem* item);

    ccTabControlCallback _tabChangedCallback;
    TabItem* _selectedItem = nullptr;
    int _headerHeight = 20;
    int _headerWidth = 50;
    int _headerDockPlace = 0;
    Vec2 _containerPosition;
    Size _containerSize;
    float _currentHeaderZoom = 0.1f;
    bool _ignoreHeaderTextureSize = true;
    std::vector<TabItem*> _tabItems;
};

}  // namespace ui
}  // namespace cairn
