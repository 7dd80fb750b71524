/*
 * Arranges child widgets by layout type, draws an optional colour and image behind them and can
 * clip them to its own rectangle. Changes to children or size mark the layout dirty; visitTree
 * then refits, arranges and draws, in that order. Clipping is deferred: the visit queues callbacks
 * around the children's commands, and the GL state changes when the renderer runs them. Those
 * commands are members that refer to this object or its stencil manager, so the layout must stay
 * alive until the queue has run. Background pieces are protected children, apart from the ordinary
 * child list that gets arranged.
 */
#include "ui/Layout.h"

#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"
#include "view/GLView.h"

namespace cairn {
namespace ui {

namespace layout {

// The image sits one step above the colour, so a partly transparent image shows the colour through
// it.
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;
constexpr int kBackGroundTag = -1;

}  // namespace layout

Layout::Layout() : _stencilStateManager(new StencilStateManager()) { declareDrawnRect<Layout>(DrawnRect::NOTHING); }

Layout::~Layout() {
    // Balances the retain made when stencil clipping was enabled; null when that mode is off.
    CC_SAFE_RELEASE(_clippingStencil);
    delete _stencilStateManager;
}

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    if (layout) layout->release();
    return nullptr;
}

Ref* Layout::createInstance() { return create(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // A container has no renderer size to adopt, so its content size is the one that is set.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The callback captures this, so it must not be called after the layout is gone. A clone gets
    // its own through init.
    childSearchCallback = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    return true;
}

// ---- children and the layout cycle ---------------------------------------------

void Layout::addChild(Node* child) {
    if (!child) return;
    // Keeps the z order and tag that the child already carries.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Supplied before the child joins, so that a widget has parameters of the right kind by the
    // time a layout manager reads them. Plain nodes get none.
    if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    // The child takes the layout's global z so that its commands rank with the clipping commands
    // around them, which use the same value.
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    markLayoutDirty();
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    markLayoutDirty();
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    // The remaining siblings may have to close the gap, so the next visit arranges them again.
    markLayoutDirty();
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    markLayoutDirty();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    markLayoutDirty();
}

// Parameters of the fitting kind are kept. Missing ones, or those of another kind, are replaced by
// fresh defaults, so margins set for a linear layout are lost on a switch to RELATIVE. Other
// layout types leave the child's parameters untouched.
void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    switch (_layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()))
                child->setLayoutParameter(LinearLayoutParameter::create());
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()))
                child->setLayoutParameter(RelativeLayoutParameter::create());
            break;
        default:
            break;
    }
}

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Existing children were given parameters for the former type, so they are converted before
    // the next pass.
    for (Node* child : _children)
        if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    markLayoutDirty();
}

// The request has to come first, since doLayout returns at once when nothing is marked dirty.
void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        // Null stands for no automatic arrangement: children stay where they were placed.
        default:
            return nullptr;
    }
}

// Cheap to call on each visit, because a clean layout returns on the first line. Without a manager
// the pass still sorts the children and clears the flag.
void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    // Sorted first so that the manager meets the children in their current order.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    // Cleared last, so a mark set on this layout by the manager's own moves and resizes doesn't
    // cause another pass.
    _doLayoutDirty = false;
}

// ---- visiting and clipping -------------------------------------------------------

void Layout::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    // A hidden layout returns before arranging, so pending changes wait until a visit finds it
    // visible.
    if (!_visible) return;
    adaptRenderers();
    // Runs before the clipping choice so that the commands queued below describe arranged
    // children.
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visitTree(renderer, parentTransform, parentFlags);
        return;
    }
    // The clipping commands are members with one slot per layout. A nested visit would initialise
    // them again while the outer visit still has them queued.
    if (_clippingVisit) {
        log("Layout: a clipping container visited again during its own visit; the nested visit draws nothing");
        return;
    }
    _clippingVisit = true;
    switch (_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
    }
    _clippingVisit = false;
}

// A layout that lays out or clips at its visit is visited.
bool Layout::visitChangesNothing() const {
    return Widget::visitChangesNothing() && !_doLayoutDirty && !_clippingEnabled;
}

// Fills a render group in this order: prepare the stencil, draw its shape, switch to testing
// against it, draw the children, restore the old state. The order of the addCommand calls is the
// order the stencil logic relies on.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Brings _modelViewTransform up to date, so it must run before the matrix is loaded and before
    // the stencil is visited.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // From here until popGroup, commands go to the group's own queue, which keeps the stencil
    // steps together with the children they affect.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    // Runs when the queue is drawn, not during the visit. It captures the manager pointer by
    // value.
    _beforeVisitCmdStencil.func = [manager = _stencilStateManager]() { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    if (_clippingStencil) _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager = _stencilStateManager]() { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    // This path doesn't go through ProtectedNode::visitTree, so both child lists are sorted here.
    sortAllChildren();
    sortAllProtectedChildren();
    {
        // The stencil is the content rectangle.
        const CullView::Narrowed clip(_modelViewTransform, Rect(0, 0, _contentSize.width, _contentSize.height),
                                      _globalZOrder);
        visitChildrenAroundSelf(renderer, flags, &_protectedChildren);
    }

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [manager = _stencilStateManager]() { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    // Undoes the group and matrix pushes from the start of the method. Leaving either out would
    // affect whatever is visited next.
    renderer->popGroup();
    director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Wraps the normal visit between two callbacks that set and restore the scissor. Unlike the
// stencil path it uses no render group and leaves the transform work to ProtectedNode::visitTree.
void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (parentFlags & FLAGS_DIRTY_MASK) _clippingRectDirty = true;
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    {
        // Brought up to date now: the scissor is set from the same rectangle
        // when the frame is drawn, and the one before it comes back after.
        _clippingRectDirty = true;
        const CullView::Narrowed clip(getClippingRect(), false, _globalZOrder);
        ProtectedNode::visitTree(renderer, parentTransform, parentFlags);
    }

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

// Saves the scissor state it finds, then applies this layout's rectangle. When clipping layouts
// are nested, the inner one finds the outer one's scissor here and can give it back afterwards.
void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) glstate::setScissorTest(true);
    const Rect clip = getClippingRect();
    // Read before the new rectangle is set, as it would otherwise save this layout's own.
    _clippingOldRect = view->getScissorRect();
    if (!_clippingOldRect.equals(clip))
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
}

// Reverses onBeforeVisitScissor and depends on the two fields saved there. If the test was on, the
// former rectangle returns; if it was off, the test is switched off and the view's rectangle stays
// as it is.
void Layout::onAfterVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect))
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
    } else {
        glstate::setScissorTest(false);
    }
}

// Computes the clip rectangle in world coordinates and caches it until _clippingRectDirty is set.
// The result is axis-aligned, with the content size scaled by the a and d terms of the world
// transform.
const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;
    const Vec2 world = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float w = _contentSize.width * t.a;
    const float h = _contentSize.height * t.d;

    _clippingParent = nullptr;
    // Climbs through Layout ancestors and stops at the nearest one that clips, or at the first
    // ancestor that isn't a Layout.
    for (Node* n = _parent; n; n = n->getParent()) {
        auto* layout = dynamic_cast<Layout*>(n);
        if (!layout) break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    const float x = world.x - w * _anchorPoint.x;
    const float y = world.y - h * _anchorPoint.y;
    if (!_clippingParent) {
        _clippingRect = Rect(x, y, w, h);
    } else {
        // The parent's rectangle is already cut by its own clipping parent, so this recursion
        // yields the overlap of the whole chain.
        const Rect parent = _clippingParent->getClippingRect();
        float fx = x, fy = y, fw = w, fh = h;
        // Takes the overhang at the left off the width. With a zero anchor, a parent spanning 0 to
        // 100 and a layout at -20 with width 50, left is -20, the origin moves to 0 and the width
        // becomes 30.
        const float left = world.x - parent.origin.x;
        if (left < 0) {
            fx = parent.origin.x;
            fw += left;
        }
        // The right side trims the width without moving the origin. At 80 with width 50 in a
        // parent of 100, right is 30 and the width drops to 20.
        const float right = (world.x + w) - (parent.origin.x + parent.size.width);
        if (right > 0) fw -= right;
        const float top = (world.y + h) - (parent.origin.y + parent.size.height);
        if (top > 0) fh -= top;
        const float bottom = world.y - parent.origin.y;
        if (bottom < 0) {
            fy = parent.origin.y;
            fh += bottom;
        }
        // A layout wholly outside its parent ends up negative: at 150 with width 50 in a parent of
        // 100, the width is 50 - 100 = -50. Zero makes it clip everything away.
        if (fw < 0) fw = 0;
        if (fh < 0) fh = 0;
        _clippingRect = Rect(fx, fy, fw, fh);
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::setClippingEnabled(bool able) {
    if (able == _clippingEnabled) return;
    // Set before the stencil is built, because setStencilClippingSize does nothing while clipping
    // is off.
    _clippingEnabled = able;
    noteDrawnBoundsChange();
    // Scissor clipping needs no node of its own, so the flag alone is enough for it.
    if (_clippingType != ClippingType::STENCIL) return;
    if (able) {
        _clippingStencil = DrawNode::create();
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // The stencil isn't in a child list, so entering and leaving the scene is passed on by
        // hand, here and in onEnter and onExit.
        if (_running) _clippingStencil->onEnter();
        // The node comes from create autoreleased; this reference keeps it until clipping is
        // turned off or the layout is destroyed.
        _clippingStencil->retain();
        setStencilClippingSize(_contentSize);
    } else {
        if (_running && _clippingStencil) _clippingStencil->onExit();
        CC_SAFE_RELEASE_NULL(_clippingStencil);
    }
}

// Turns clipping off under the old type and on again under the new one, so the stencil node is
// released or built as needed. With clipping off, both calls return early and just the type
// changes.
void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize(const Size& size) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(size.width, 0), Vec2(size.width, size.height), Vec2(0, size.height)};
    const Color4F green(0, 1, 0, 1);
    // Drawn shapes add up in a DrawNode, so without clearing, a shrunken layout would still be
    // clipped to its former larger rectangle.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, green, 0, green);
}

// ---- size, entry, global state -----------------------------------------------------

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize(_contentSize);
    markLayoutDirty();
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        // A sliced image stretches over the layout; a plain one keeps its texture size and stays
        // centred.
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

void Layout::onEnter() {
    Widget::onEnter();
    if (_clippingStencil) _clippingStencil->onEnter();
    // Position and parents may have changed while the node was out of the scene, so arrangement
    // and clip rectangle are both worked out again.
    markLayoutDirty();
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

void Layout::setGlobalZOrder(float globalZOrder) {
    ProtectedNode::setGlobalZOrder(globalZOrder);
    // The stencil must share the layout's global z, as its draw commands belong between the
    // clipping callbacks.
    if (_clippingStencil) _clippingStencil->setGlobalZOrder(globalZOrder);
    for (Node* child : _children) child->setGlobalZOrder(globalZOrder);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    ProtectedNode::setCameraMask(mask, applyChildren);
    // Passed on separately because the stencil isn't reached through the child lists.
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

// ---- background ------------------------------------------------------------------------

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, layout::kBackGroundImageZ, layout::kBackGroundTag);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

// Loads the image and creates the sprite on first use. An empty name changes nothing;
// removeBackGroundImage is the way to clear the image.
void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    if (!_backGroundImage) {
        addBackGroundImage();
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL:
            _backGroundImage->initWithFile(fileName);
            break;
        case TextureResType::PLIST:
            _backGroundImage->initWithSpriteFrameName(fileName);
            break;
        default:
            break;
    }
    // Measured right after loading, before setPreferredSize below can replace the texture's
    // natural size with the layout's.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    // Colour and opacity may have been set before the sprite existed, so the stored values are
    // applied at each load.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

// Forgets the image and its name but keeps tint, opacity, slicing and insets, which a later
// setBackGroundImage or slicing change picks up again.
void Layout::removeBackGroundImage() {
    if (!_backGroundImage) return;
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

// Creates the sprite if there is none, even without a file name; the load that follows then
// returns early and leaves it without an image.
void Layout::setBackGroundImageScale9Enabled(bool able) {
    if (_backGroundScale9Enabled == able) return;
    _backGroundScale9Enabled = able;
    if (!_backGroundImage) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(able ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(able ? _contentSize : _backGroundImageTextureSize);
    // Insets set while slicing was off were stored without reaching the sprite, so they are sent
    // again.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) _backGroundImage->setOpacity(opacity);
}

// Removes the fill of the old type, then builds that of the new one from the stored colours,
// opacity and vector. At most one of the two fill nodes exists after the call, and with NONE
// neither does.
void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type) return;
    // The pointer is cleared along with the child, since the other setters use it to tell whether
    // a fill exists.
    auto dropColor = [this]() {
        if (_colorRender) removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    };
    auto dropGradient = [this]() {
        if (_gradientRender) removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    };
    switch (_colorType) {
        case BackGroundColorType::NONE:
            dropColor();
            dropGradient();
            break;
        case BackGroundColorType::SOLID:
            dropColor();
            break;
        case BackGroundColorType::GRADIENT:
            dropGradient();
            break;
    }
    _colorType = type;
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            _colorRender = LayerColor::create();
            // A new fill starts at the layout's present size; onSizeChanged keeps it in step from
            // then on.
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            addProtectedChild(_colorRender, layout::kBackGroundColorZ, layout::kBackGroundTag);
            break;
        case BackGroundColorType::GRADIENT:
            _gradientRender = LayerGradient::create();
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, layout::kBackGroundColorZ, layout::kBackGroundTag);
            break;
        default:
            break;
    }
}

// Sets the solid colour. It is stored even when no solid fill exists and takes effect once the
// type becomes SOLID.
void Layout::setBackGroundColor(const Color3B& color) {
    _cColor = color;
    if (_colorRender) _colorRender->setColor(color);
}

// Sets the gradient's two ends, kept apart from the solid colour, so switching between fill types
// loses neither.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

// Both fill types share this one opacity. A value of 128 set on a solid fill carries over when the
// type changes to GRADIENT.
void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender) _colorRender->setOpacity(opacity);
    if (_colorType == BackGroundColorType::GRADIENT && _gradientRender) _gradientRender->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender) _gradientRender->setVector(vector);
}

RenderFileInfo Layout::getRenderFile() const {
    RenderFileInfo info;
    info.type = static_cast<int>(_bgImageTexType);
    info.file = _backGroundImageFileName;
    return info;
}

// ---- clone -------------------------------------------------------------------------------

Widget* Layout::createCloneInstance() { return create(); }

// Copies through the setters, not field by field, so that the clone builds its own sprite, fill
// and stencil nodes. A model of another class is ignored.
void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    // Follows the slicing flag, so that the loaded image gets its preferred size for the right
    // mode straight away.
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_cColor);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    // Converts the layout parameters of children already present; those added later get theirs in
    // addChild.
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    // If the type differs from the clone's, this turns clipping off and on again, so the result
    // matches the model although clipping was enabled first.
    setClippingType(model->_clippingType);
    _isInterceptTouch = model->_isInterceptTouch;
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
}

}  // namespace ui
}  // namespace cairn
