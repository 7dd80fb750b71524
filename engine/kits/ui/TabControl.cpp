/*
 * Builds tab headers, keeps a control's list of tabs and switches which container shows. A tap
 * runs from the header's releaseUpEvent through reportSelectionChange into the function that
 * insertTab stored on the header, and so to tabSelected, which also serves selection from code; it
 * swaps the tabs and then tells the listener. Layout follows from the control's size, the header
 * width and height and the dock place: placeHeaders sets the row, placeContainers the one
 * rectangle that the containers share. The links from a header back to its control are cut when
 * the tab is removed or the control dies.
 */
#include "ui/TabControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <new>

#include "base/MathBase.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"
#include "text/Label.h"
#include "ui/Layout.h"

namespace cairn {
namespace ui {

namespace tabcontrol {

// Header sizes are whole points; a NaN or out-of-range size from a script
// must not reach the conversion.
int truncToInt(float v) {
    // NaN has to go first: it compares false with everything, so it would slip through both range
    // tests below.
    if (std::isnan(v)) return 0;
    // The largest int has no exact float and rounds up to 2147483648, which no longer fits an int.
    // The test is therefore >= and not >.
    if (v >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return cairn::saturatingCast<int>(v);
}

// Shared tail of the create functions, which differ only in the init they pass. A failed
// allocation or init gives null, and the release frees the half-built header. A header that
// succeeds is autoreleased, so the caller must add or retain it to keep it. The anchor is the
// bottom middle, the same that applyHeaderAnchor gives for dock place 0.
template <typename Init>
TabHeader* makeHeader(TabHeader* header, Init init) {
    if (header && init(header)) {
        header->getRendererFrontCross()->setVisible(false);
        header->setAnchorPoint(Vec2(0.5f, 0.0f));
        header->autorelease();
        return header;
    }
    if (header) header->release();
    return nullptr;
}

}  // namespace tabcontrol

// ---- TabHeader --------------------------------------------------------------

// It draws nothing of its own; its title is a child that answers for itself.
TabHeader::TabHeader() { declareDrawnRect<TabHeader>(DrawnRect::NOTHING); }

TabHeader::~TabHeader() {
    _tabLabelRender = nullptr;
    _tabView = nullptr;
    _tabSelectedEvent = nullptr;
}

TabHeader* TabHeader::create() {
    return tabcontrol::makeHeader(new (std::nothrow) TabHeader(), [](TabHeader* h) { return h->init(); });
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureResType texType) {
    // Capturing by reference is sound because makeHeader runs the lambda before it returns. The
    // title comes after init, since setTitleText does nothing while there is no label.
    return tabcontrol::makeHeader(new (std::nothrow) TabHeader(), [&](TabHeader* h) {
        if (!h->init(backGround, "", cross, "", "", texType)) return false;
        h->setTitleText(titleStr);
        return true;
    });
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureResType texType) {
    return tabcontrol::makeHeader(new (std::nothrow) TabHeader(), [&](TabHeader* h) {
        if (!h->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType))
            return false;
        h->setTitleText(titleStr);
        return true;
    });
}

void TabHeader::initRenderer() {
    createRenderers(-2);
    _tabLabelRender = Label::create();
    // The title goes in at -1, above the -2 given to createRenderers, so the header's images don't
    // cover it.
    addProtectedChild(_tabLabelRender, -1, -1);
}

// Calls the ProtectedNode setter directly and then onSizeChanged by hand, so the renderers are
// refitted and the title centred again after a change of text or font, even when the size stays
// the same.
void TabHeader::refreshSize() {
    ProtectedNode::setContentSize(_customSize);
    onSizeChanged();
}

void TabHeader::refitDecorations() {
    markRefit(REFIT_ALL_BUT_BACKGROUND);
    fitRenderersExceptBackground();
}

// A text equal to the present one returns early and costs no refit.
void TabHeader::setTitleText(const std::string& text) {
    if (!_tabLabelRender) return;
    if (!_tabLabelRender || text == _tabLabelRender->getString()) return;
    _tabLabelRender->setString(text);
    refreshSize();
    _tabLabelRender->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

std::string TabHeader::getTitleText() const { return _tabLabelRender ? _tabLabelRender->getString() : ""; }

void TabHeader::setTitleColor(const Color4B& color) {
    if (!_tabLabelRender) return;
    _tabLabelRender->setTextColor(color);
}

const Color4B& TabHeader::getTitleColor() const {
    // The function returns a reference, so the fallback colour must outlive the call; a static one
    // does.
    static const Color4B none(0, 0, 0, 0);
    return _tabLabelRender ? _tabLabelRender->getTextColor() : none;
}

// The size is stored for every kind of font, but a bitmap font leaves here without touching the
// label. The stored size then takes effect when setTitleFontName next picks a TrueType or system
// font.
void TabHeader::setTitleFontSize(float size) {
    if (!_tabLabelRender) return;
    _tabLabelFontSize = size;
    if (_fontType == FontType::TTF) {
        TTFConfig config = _tabLabelRender->getTTFConfig();
        config.fontSize = size;
        _tabLabelRender->setTTFConfig(config);
    } else if (_fontType == FontType::SYSTEM) {
        _tabLabelRender->setSystemFontSize(size);
    } else {
        return;
    }
    refreshSize();
}

void TabHeader::setTitleFontName(const std::string& fontName) {
    if (!_tabLabelRender) return;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        // Only the test uses the lower-cased copy; the label gets the name as given, since paths
        // can be case sensitive. "Title.FNT" becomes "title.fnt" and counts as a bitmap font. The
        // lambda takes unsigned char because tolower is undefined for negative values.
        std::string lower = fontName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            _tabLabelRender->setBMFontFilePath(fontName, Vec2::ZERO);
            _fontType = FontType::BMFONT;
        } else {
            // Starts from the label's present configuration, so settings other than path and size
            // carry over.
            TTFConfig config = _tabLabelRender->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = _tabLabelFontSize;
            _tabLabelRender->setTTFConfig(config);
            _fontType = FontType::TTF;
        }
    } else {
        _tabLabelRender->setSystemFontName(fontName);
        // _fontType still holds the previous kind here, which is why it is updated only after this
        // test.
        if (_fontType == FontType::TTF) _tabLabelRender->requestSystemFontRefresh();
        _tabLabelRender->setSystemFontSize(_tabLabelFontSize);
        _fontType = FontType::SYSTEM;
    }
    refreshSize();
}

std::string TabHeader::getTitleFontName() const {
    if (!_tabLabelRender) return {};
    if (_fontType == FontType::TTF) return _tabLabelRender->getTTFConfig().fontFilePath;
    if (_fontType == FontType::SYSTEM) return _tabLabelRender->getSystemFontName();
    return _tabLabelRender->getBMFontFilePath();
}

int TabHeader::getIndexInTabControl() const { return _tabView ? _tabView->indexOfTabHeader(this) : -1; }

void TabHeader::onSizeChanged() {
    if (!_tabLabelRender) return;
    AbstractCheckButton::onSizeChanged();
    // Centres the title: a header of 50 x 20 puts it at (25, 10).
    if (_tabLabelRender) _tabLabelRender->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

void TabHeader::releaseUpEvent() {
    // The click callbacks may drop the header.
    retain();
    AbstractCheckButton::releaseUpEvent();
    // A header that is still selected after the base call reports nothing, so a second tap on it
    // doesn't unselect the tab here.
    if (!_isSelected) {
        setSelected(true);
        reportSelectionChange(true);
    }
    release();
}

void TabHeader::reportSelectionChange(bool selected) {
    // Outside a control the header reports nothing, not even to its own _ccEventCallback.
    if (!_tabView) return;
    const EventType kind = selected ? EventType::SELECTED : EventType::UNSELECTED;
    retain();
    // Looked up before any callback runs, because a listener may insert or remove tabs and shift
    // the numbers.
    const int index = getIndexInTabControl();
    if (_tabSelectedEvent && index != -1) {
        // The control's listener may remove this tab, which clears the
        // stored function while it runs.
        auto event = _tabSelectedEvent;
        event(index, kind);
    }
    // Runs after the control has switched tabs, and hears 0 for selected or 1 for unselected. It
    // runs even if the control's listener has just removed this tab; the retain above keeps the
    // header alive until then.
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(kind));
    release();
}

void TabHeader::copySpecialProperties(Widget* widget) {
    if (!_tabLabelRender) return;
    auto* model = dynamic_cast<TabHeader*>(widget);
    if (!model || !model->_tabLabelRender || !_tabLabelRender) return;
    AbstractCheckButton::copySpecialProperties(model);
    _fontType = model->_fontType;
    _tabLabelFontSize = model->_tabLabelFontSize;
    // The copied function still refers to the model's control. It can't run from the clone as long
    // as the clone's _tabView is null, because reportSelectionChange returns first, and insertTab
    // replaces it together with _tabView.
    _tabSelectedEvent = model->_tabSelectedEvent;
}

// ---- TabControl -------------------------------------------------------------

TabControl::TabControl() { declareDrawnRect<TabControl>(DrawnRect::NOTHING); }

TabControl::~TabControl() {
    _tabChangedCallback = nullptr;
    _selectedItem = nullptr;
    // The items are plain pointers owned by this list, so they are deleted by hand; each one then
    // lets go of its header and container.
    for (TabItem* item : _tabItems) {
        // A header kept alive elsewhere must not call back into this control.
        item->header->_tabView = nullptr;
        item->header->_tabSelectedEvent = nullptr;
        delete item;
    }
    _tabItems.clear();
}

// Returns an autoreleased control, or null if the allocation or init fails.
TabControl* TabControl::create() {
    auto* control = new (std::nothrow) TabControl();
    if (control && control->init()) {
        control->autorelease();
        return control;
    }
    if (control) control->release();
    return nullptr;
}

bool TabControl::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Size(200, 200));
    return true;
}

TabHeader* TabControl::getTabHeader(int index) const {
    // The sign is tested before the cast, since a negative int turns into a huge size_t. Valid
    // indexes run from 0 to the count minus one.
    if (index < 0 || static_cast<size_t>(index) >= _tabItems.size()) return nullptr;
    return _tabItems[static_cast<size_t>(index)]->header;
}

Layout* TabControl::getTabContainer(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _tabItems.size()) return nullptr;
    return _tabItems[static_cast<size_t>(index)]->container;
}

// A linear search that gives -1 for a header of another control and for null.
int TabControl::indexOfTabHeader(const TabHeader* tabCell) const {
    for (size_t i = 0; i < _tabItems.size(); ++i)
        if (_tabItems[i]->header == tabCell) return static_cast<int>(i);
    return -1;
}

// The selection is kept as an item pointer and not as an index, so inserting or removing tabs in
// front of it leaves it correct. The index is worked out on demand, with -1 for no selection.
int TabControl::getSelectedTabIndex() const {
    if (!_selectedItem) return -1;
    for (size_t i = 0; i < _tabItems.size(); ++i)
        if (_tabItems[i] == _selectedItem) return static_cast<int>(i);
    return -1;
}

// Anchors the header at the middle of the edge that faces the container: bottom for place 0, right
// for 1, top for 2, left for 3. The enlarged selected header thus grows away from the content
// instead of over it. Any other number is treated like 0.
void TabControl::applyHeaderAnchor(TabHeader* header) const {
    switch (_headerDockPlace) {
        case 1:
            header->setAnchorPoint(Vec2(1.0f, 0.5f));
            break;
        case 2:
            header->setAnchorPoint(Vec2(0.5f, 1.0f));
            break;
        case 3:
            header->setAnchorPoint(Vec2(0.0f, 0.5f));
            break;
        default:
            header->setAnchorPoint(Vec2(0.5f, 0.0f));
            break;
    }
}

// The two flags are opposites: when texture sizes are ignored, the header must not adapt to its
// content and takes the control's width and height instead.
void TabControl::applyHeaderSizing(TabHeader* header) {
    header->ignoreContentAdaptWithSize(!_ignoreHeaderTextureSize);
    if (_ignoreHeaderTextureSize)
        header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->refitDecorations();
}

void TabControl::insertTab(int index, TabHeader* header, Layout* container) {
    // An index equal to the count is allowed and appends the tab.
    if (index < 0 || static_cast<size_t>(index) > _tabItems.size() || !header || !container) return;
    // Containers sit at -3, below headers at -2 and the selected header at -1, so content never
    // covers the row.
    addProtectedChild(container, -3, -1);
    addProtectedChild(header, -2, -1);
    // Refused (this control or an ancestor of it): the tab is not added. The
    // node already said why; the control itself reports nothing.
    if (container->getHolder() != this || header->getHolder() != this) {
        // One of the two may have been accepted before the other was refused, so whichever went in
        // is taken out again and no half tab remains.
        if (container->getHolder() == this) removeProtectedChild(container, true);
        if (header->getHolder() == this) removeProtectedChild(header, true);
        return;
    }
    auto* item = new TabItem();
    item->header = header;
    item->container = container;
    _tabItems.insert(_tabItems.begin() + index, item);
    header->_tabView = this;
    // Captures this without holding it. removeTab and the destructor clear the function, so it
    // doesn't outlive the tab's place in the control.
    header->_tabSelectedEvent = [this](int tabIndex, TabHeader::EventType kind) { tabSelected(tabIndex, kind); };

    // The first tab becomes selected at once, through the same path as a tap, so the listener
    // hears of it. The item must already be in the list, since tabSelected looks it up by index.
    // Later tabs start hidden and leave the selection alone.
    if (_tabItems.size() == 1)
        tabSelected(0, TabHeader::EventType::SELECTED);
    else
        deactivate(item);
    header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    applyHeaderAnchor(header);
    // Equal flags mean that the header's mode is the opposite of what applyHeaderSizing would set,
    // so it has to run. If they differ, the mode already fits and the size set above is enough.
    if (header->isIgnoreContentAdaptWithSize() == _ignoreHeaderTextureSize) applyHeaderSizing(header);

    // Headers before the new one keep their places; it and those after it move one step along.
    placeHeaders(index);
    // The containers share one rectangle. It is worked out here if it is still zero; otherwise the
    // new container just takes the stored one.
    if (_containerSize.equals(Size::ZERO)) {
        placeContainers();
    } else {
        container->setPosition(_containerPosition);
        container->setContentSize(_containerSize);
    }
}

void TabControl::removeTab(int index) {
    if (_tabItems.empty() || index < 0 || static_cast<size_t>(index) >= _tabItems.size()) return;
    TabItem* item = _tabItems[static_cast<size_t>(index)];
    _tabItems.erase(_tabItems.begin() + index);
    // Must happen before the delete below, or the pointer would dangle. No other tab is selected
    // in its place and the listener isn't called; getSelectedTabIndex gives -1 until a new
    // selection.
    if (item == _selectedItem) _selectedItem = nullptr;
    // Held past the item: it may have been their last holder.
    RefPtr<TabHeader> header = item->header;
    RefPtr<Layout> container = item->container;
    delete item;
    // The links are cut before the nodes leave the control, so a header that someone else keeps
    // can no longer report to it.
    header->_tabSelectedEvent = nullptr;
    header->_tabView = nullptr;
    removeProtectedChild(header, true);
    removeProtectedChild(container, true);
    // The tabs behind the gap move up one step. If the last tab was removed, the index equals the
    // count and placeHeaders returns at once.
    placeHeaders(index);
}

void TabControl::activate(TabItem* item) {
    reorderProtectedChild(item->header, -1);
    item->header->setScale(1.0f + _currentHeaderZoom);
    item->header->setSelected(true);
    item->container->setVisible(true);
}

// Undoes each step of activate. It leaves _selectedItem alone, so the caller has to change that.
void TabControl::deactivate(TabItem* item) {
    reorderProtectedChild(item->header, -2);
    item->header->setScale(1.0f);
    item->header->setSelected(false);
    item->container->setVisible(false);
}

// Every change of selection made by a tap, by setSelectTab or by the first insert comes through
// here. SELECTED with an index outside the list clears the selection, while UNSELECTED acts only
// if it names the selected tab.
void TabControl::tabSelected(int tabIndex, TabHeader::EventType eventType) {
    const bool inRange = tabIndex >= 0 && static_cast<size_t>(tabIndex) < _tabItems.size();
    if (eventType == TabHeader::EventType::SELECTED) {
        // The old tab is put back before the new one is raised. If both are the same tab, it is
        // hidden and shown again and so ends up selected.
        if (_selectedItem) deactivate(_selectedItem);
        if (inRange) {
            _selectedItem = _tabItems[static_cast<size_t>(tabIndex)];
            activate(_selectedItem);
        } else {
            _selectedItem = nullptr;
        }
    } else if (inRange && _tabItems[static_cast<size_t>(tabIndex)] == _selectedItem) {
        deactivate(_selectedItem);
        _selectedItem = nullptr;
    }
    if (_tabChangedCallback) {
        // The listener may replace itself.
        auto callback = _tabChangedCallback;
        // The listener gets the index that holds after the change, or -1 for none. It is called
        // even if the selection stayed the same.
        callback(getSelectedTabIndex(), EventType::SELECT_TAB);
    }
}

void TabControl::setSelectTab(int index) { tabSelected(index, TabHeader::EventType::SELECTED); }

void TabControl::setSelectTab(TabHeader* tabHeader) {
    // Unlike the overload by index, choosing the selected header again returns without calling the
    // listener. A header that isn't in this control, or null, has index -1 and clears the
    // selection.
    if (_selectedItem && _selectedItem->header == tabHeader) return;
    tabSelected(indexOfTabHeader(tabHeader), TabHeader::EventType::SELECTED);
}

// Sets the anchor point of each header from startIndex on as a start plus index times step, so
// earlier headers needn't be touched. With a control of 200 x 200, headers of 50 x 20 and place 0,
// the start is (25, 180) and the step 50 to the right, which puts the header with index 2 at (125,
// 180).
void TabControl::placeHeaders(int startIndex) {
    if (startIndex < 0 || static_cast<size_t>(startIndex) >= _tabItems.size()) return;
    const float A = static_cast<float>(_headerWidth), B = static_cast<float>(_headerHeight);
    const float W = _contentSize.width, H = _contentSize.height;
    float x0 = A / 2, dx = 0, y0 = H - B, dy = 0;
    switch (_headerDockPlace) {
        case 0:
            dx = A;
            break;
        case 1:
            // At the left edge the anchor is the right middle, so x is the full header width. The
            // column runs down from the top: with the same sizes the first header is at (50, 190),
            // the second at (50, 170).
            x0 = A;
            y0 = H - B / 2;
            dy = -B;
            break;
        case 2:
            dx = A;
            y0 = B;
            break;
        case 3:
            x0 = W - A;
            y0 = H - B / 2;
            dy = -B;
            break;
        default:
            break;
    }
    for (size_t i = static_cast<size_t>(startIndex); i < _tabItems.size(); ++i) {
        const float f = static_cast<float>(i);
        _tabItems[i]->header->setPosition(Vec2(x0 + f * dx, y0 + f * dy));
    }
}

// Gives the containers what the row or column of headers leaves free. For 200 x 200 and headers of
// 50 x 20, place 0 leaves 200 x 180 at (0, 0) and place 1 leaves 150 x 200 at (50, 0). The result
// is stored, because insertTab reuses it for later tabs.
void TabControl::placeContainers() {
    const float A = static_cast<float>(_headerWidth), B = static_cast<float>(_headerHeight);
    const float W = _contentSize.width, H = _contentSize.height;
    switch (_headerDockPlace) {
        case 0:
            _containerPosition = Vec2(0, 0);
            _containerSize = Size(W, H - B);
            break;
        case 1:
            _containerPosition = Vec2(A, 0);
            _containerSize = Size(W - A, H);
            break;
        case 2:
            _containerPosition = Vec2(0, B);
            _containerSize = Size(W, H - B);
            break;
        case 3:
            _containerPosition = Vec2(0, 0);
            _containerSize = Size(W - A, H);
            break;
        default:
            // Another dock number keeps the rectangle worked out last.
            break;
    }
    for (TabItem* item : _tabItems) {
        item->container->setPosition(_containerPosition);
        item->container->setContentSize(_containerSize);
    }
}

void TabControl::setHeaderWidth(float headerWidth) {
    _headerWidth = tabcontrol::truncToInt(headerWidth);
    if (_headerDockPlace == 0 || _headerDockPlace == 2)
        placeHeaders(0);
    else if (_headerDockPlace == 1 || _headerDockPlace == 3)
        placeContainers();
}

void TabControl::setHeaderHeight(float headerHeight) {
    _headerHeight = tabcontrol::truncToInt(headerHeight);
    if (_headerDockPlace == 1 || _headerDockPlace == 3)
        placeHeaders(0);
    else if (_headerDockPlace == 0 || _headerDockPlace == 2)
        placeContainers();
}

void TabControl::setHeaderDockPlace(int dockPlace) {
    if (dockPlace == _headerDockPlace) return;
    // Stored first, because the placing and the anchors below all read it.
    _headerDockPlace = dockPlace;
    placeHeaders(0);
    placeContainers();
    for (TabItem* item : _tabItems) applyHeaderAnchor(item->header);
}

void TabControl::setHeaderSelectedZoom(float zoom) {
    if (zoom == _currentHeaderZoom) return;
    _currentHeaderZoom = zoom;
    // Only the selected header carries the zoom; the others stay at scale 1 and get it when
    // activate runs.
    if (_selectedItem) _selectedItem->header->setScale(1.0f + zoom);
}

void TabControl::ignoreHeadersTextureSize(bool ignore) {
    if (ignore == _ignoreHeaderTextureSize) return;
    _ignoreHeaderTextureSize = ignore;
    // Headers already in the control are switched over at once; later ones pick up the flag in
    // insertTab.
    for (TabItem* item : _tabItems) applyHeaderSizing(item->header);
}

// Header positions and the container rectangle both derive from the control's size, so both are
// worked out anew.
void TabControl::onSizeChanged() {
    placeHeaders(0);
    placeContainers();
}

void TabControl::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TabControl*>(widget);
    if (!model) return;
    Widget::copySpecialProperties(model);
    _headerHeight = model->_headerHeight;
    _headerWidth = model->_headerWidth;
    _headerDockPlace = model->_headerDockPlace;
    _currentHeaderZoom = model->_currentHeaderZoom;
    // The clone calls a copy of the model's listener, which can't tell from its arguments which
    // control is calling.
    _tabChangedCallback = model->_tabChangedCallback;
}

}  // namespace ui
}  // namespace cairn
