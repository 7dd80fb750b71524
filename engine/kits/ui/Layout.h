#pragma once
// The container widget. It places its Widget children with the manager of
// its layout type (at most once per frame, at the first draw after a
// change), clips its content to its rectangle with a stencil or a scissor
// box, draws a solid or gradient colour and an optionally nine-sliced
// image under its children, and answers the D-pad focus search for them.
//
// Scissor clipping nests: the box is cut by every clipping Layout above,
// edge by edge, and cached until the transform or size changes.
#include <functional>
#include <string>
#include <vector>

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/Widget.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"

namespace cairn {

class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class LayoutManager;
class Scale9Sprite;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    Layout();
    static Layout* create();
    static Ref* createInstance();

    std::string getDescription() const override { return "Layout"; }
    bool init() override;

    // ---- background
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    RenderFileInfo getRenderFile() const;
    // The renderers, for tests and subclasses; null while absent.
    Scale9Sprite* getBackGroundImageRenderer() const { return _backGroundImage; }
    LayerColor* getBackGroundColorRenderer() const { return _colorRender; }
    LayerGradient* getBackGroundGradientRenderer() const { return _gradientRender; }
    DrawNode* getClippingStencil() const { return _clippingStencil; }

    // ---- clipping and layout
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout() { markLayoutDirty(); }
    bool isLayoutDirty() const { return _doLayoutDirty; }
    // The scissor box in world points, cut by the clipping Layouts above.
    const Rect& getClippingRect();

    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    // ---- focus
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    std::function<int(FocusDirection, Widget*)> childSearchCallback;

    // ---- node
    using Widget::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // With clipping on, a visit reached from inside this container's own
    // clipping visit (a script run by a node the visit adds, or an event it
    // dispatches) is refused with a log line and draws nothing: the
    // container's one group and clipping steps are in use by the visit
    // under way, which still draws it once. Without clipping it is drawn
    // again.
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    bool visitChangesNothing() const override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }

    void onEnter() override;
    void onExit() override;
    void setGlobalZOrder(float globalZOrder) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    friend class ScrollView;
    ~Layout() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The next visit lays out; a caching container above looks again.
    void markLayoutDirty() {
        _doLayoutDirty = true;
        noteDrawnBoundsChange();
    }
    void addBackGroundImage();
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void setStencilClippingSize(const Size& size);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // ---- the focus search (LayoutFocus.cpp)
    Size getLayoutAccumulatedSize() const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget();
    int findFirstFocusEnabledWidgetIndex();
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    Widget* findFocusEnabledChildWidgetByIndex(ssize_t index);
    Widget* getChildWidgetByIndex(ssize_t index) const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* enterChild(Widget* child, FocusDirection direction, Widget* current);
    Widget* deadEnd(Widget* current) const;
    bool checkFocusEnabledChild() const;

    bool _backGroundScale9Enabled = false;
    RefPtr<Scale9Sprite> _backGroundImage;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    RefPtr<LayerColor> _colorRender;
    RefPtr<LayerGradient> _gradientRender;
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    // Not retained; reads null once it is gone.
    WeakPtr<Layout> _clippingParent;
    bool _clippingRectDirty = true;
    StencilStateManager* _stencilStateManager = nullptr;
    GroupCommand _groupCommand;
    // Inside a clipping visit: its group (stencil) or its saved scissor box
    // belongs to that visit.
    bool _clippingVisit = false;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

}  // namespace ui
}  // namespace cairn
