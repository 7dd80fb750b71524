#include "ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <typeinfo>
#include <unordered_map>

#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"
#include "scene2d/Camera.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "scene2d/SceneHost.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"
#include "view/GLView.h"

namespace cairn {
namespace ui {

namespace layout {

constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;
constexpr int kBackGroundTag = -1;

}  // namespace layout

Layout::Layout() : _stencilStateManager(new StencilStateManager()) {}

Layout::~Layout() {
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
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    childSearchCallback = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    return true;
}

// ---- children and the layout cycle ---------------------------------------------

void Layout::addChild(Node* child) {
    if (!child) return;
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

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
    for (Node* child : _children)
        if (auto* w = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(w);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
}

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
        default:
            return nullptr;
    }
}

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

// ---- visiting and clipping -------------------------------------------------------

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    adaptRenderers();
    doLayout();
    if (_cachesChildBounds) {
        if (!_clippingEnabled && visitInParentClip(renderer, parentTransform, parentFlags)) return;
        settleChildBounds();
    }
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
    }
}

namespace layout_cpp {

// Whether the camera shows the z = 0 plane of the world as it is: a world
// point lands on the window point of the same coordinates, as clipping
// rectangles in world points assume. Four corners fix a projection of the
// plane.
bool showsWorldAsIs(const Camera* camera, const Size& win) {
    const Mat4& vp = camera->getViewProjectionMatrix();
    const float corners[4][2] = {{0, 0}, {win.width, 0}, {0, win.height}, {win.width, win.height}};
    for (const auto& corner : corners) {
        Vec4 clip;
        vp.transformVector(Vec4(corner[0], corner[1], 0, 1), &clip);
        if (!(clip.w > 0)) return false;
        const float x = (clip.x / clip.w + 1) * 0.5f * win.width;
        const float y = (clip.y / clip.w + 1) * 0.5f * win.height;
        if (!(std::fabs(x - corner[0]) < 0.01f && std::fabs(y - corner[1]) < 0.01f)) return false;
    }
    return true;
}

}  // namespace layout_cpp

bool Layout::growDrawnBounds(const AffineTransform& parentToSpace, DrawnBounds* bounds) {
    if (!_visible) return true;
    // A layout that lays out or clips at its visit is visited.
    if (typeid(*this) != typeid(Layout) || _doLayoutDirty || _clippingEnabled || _cachesChildBounds) return false;
    return treeGrowsBounds(parentToSpace, bounds);
}

namespace layout_cpp {

// Bounds grown by a margin above the rounding of the transforms they went
// through: a child is skipped only when it is plainly outside.
void growByRounding(Node::DrawnBounds* b) {
    const float margin =
        1e-5f * (std::fabs(b->minX) + std::fabs(b->maxX) + std::fabs(b->minY) + std::fabs(b->maxY)) + 1e-3f;
    b->minX -= margin, b->minY -= margin, b->maxX += margin, b->maxY += margin;
}

// The clip as the children's bounds are tested against it. A container
// that is only moved and scaled (as a scrolled one is) has the clip
// brought into its own space once, and each test is four comparisons;
// otherwise each rectangle goes to the world. Touching counts as meeting,
// and so does a NaN.
struct ClipTest {
    ClipTest(const AffineTransform& world, const Rect& clip) : world(world), clip(clip) {
        plain = world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0;
        if (!plain) return;
        minX = (clip.origin.x - world.tx) / world.a;
        maxX = (clip.origin.x + clip.size.width - world.tx) / world.a;
        minY = (clip.origin.y - world.ty) / world.d;
        maxY = (clip.origin.y + clip.size.height - world.ty) / world.d;
        // The division rounds too.
        const float mx = 1e-5f * (std::fabs(minX) + std::fabs(maxX)), my = 1e-5f * (std::fabs(minY) + std::fabs(maxY));
        minX -= mx, maxX += mx, minY -= my, maxY += my;
    }
    bool meets(const Node::DrawnBounds& b) const {
        if (b.empty()) return false;
        if (plain) return !(b.maxX < minX || b.minX > maxX || b.maxY < minY || b.minY > maxY);
        const AffineTransform& w = world;
        const float width = b.maxX - b.minX, height = b.maxY - b.minY;
        const float xa = w.a * width, xc = w.c * height, yb = w.b * width, yd = w.d * height;
        const float tx = w.a * b.minX + w.c * b.minY + w.tx, ty = w.b * b.minX + w.d * b.minY + w.ty;
        const float x0 = tx + std::min(0.0f, xa) + std::min(0.0f, xc);
        const float x1 = tx + std::max(0.0f, xa) + std::max(0.0f, xc);
        const float y0 = ty + std::min(0.0f, yb) + std::min(0.0f, yd);
        const float y1 = ty + std::max(0.0f, yb) + std::max(0.0f, yd);
        return !(x1 < clip.origin.x || x0 > clip.origin.x + clip.size.width || y1 < clip.origin.y ||
                 y0 > clip.origin.y + clip.size.height);
    }

    AffineTransform world;
    Rect clip;
    bool plain;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// What the clip test takes an entry's child to draw.
void rectOfChild(bool known, const Node::DrawnBounds& bounds, Node::DrawnBounds* rect) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (!known)
        *rect = Node::DrawnBounds{-inf, -inf, inf, inf};
    else if (bounds.empty())
        *rect = Node::DrawnBounds{inf, inf, -inf, -inf};
    else
        *rect = bounds;
}

// Entries whose rectangles are tested together first: a long list is
// mostly blocks wholly outside the clip.
constexpr size_t kEntriesInBlock = 16;

// The indices of the rectangles that meet the clip, in order. The whole
// plane meets every clip and the empty rectangle none.
void rectsInClip(const ClipTest& inClip, const std::vector<Node::DrawnBounds>& rects,
                 const std::vector<Node::DrawnBounds>& blocks, std::vector<std::uint32_t>* in) {
    in->clear();
    const auto count = static_cast<std::uint32_t>(rects.size());
    if (!inClip.plain) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (inClip.meets(rects[i])) in->push_back(i);
        return;
    }
    const float minX = inClip.minX, maxX = inClip.maxX, minY = inClip.minY, maxY = inClip.maxY;
    const auto meets = [&](const Node::DrawnBounds& r) {
        return !(r.maxX < minX || r.minX > maxX || r.maxY < minY || r.minY > maxY);
    };
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (!meets(blocks[b])) continue;
        const auto end = static_cast<std::uint32_t>(std::min<size_t>(count, (b + 1) * kEntriesInBlock));
        for (auto i = static_cast<std::uint32_t>(b * kEntriesInBlock); i < end; ++i)
            if (meets(rects[i])) in->push_back(i);
    }
}

// How many of the clip's children ahead of the one visited have their
// memory fetched: enough for a child's misses to land before its visit,
// few enough that the fetches do not wait on each other.
constexpr size_t kFetchAhead = 2;
// A child whose subtree reads more is fetched only in part.
constexpr std::uint32_t kFetchLinesPerChild = 256;

}  // namespace layout_cpp

void Layout::measureChild(Node* child, ChildBounds* entry, DrawnBounds* rect) {
    DrawnBounds bounds;
    if (!child) {
        entry->stamp = 0;
        entry->known = entry->belowZero = false;
        entry->readsCount = 0;
        layout_cpp::rectOfChild(false, bounds, rect);
        return;
    }
    // The subtree's memory is listed again only when something in it may
    // have changed.
    const bool relist = entry->readsCount == 0 || entry->stamp != boundsStampOf(child);
    entry->stamp = boundsStampOf(child);
    entry->belowZero = child->getLocalZOrder() < 0;
    entry->known = child->growDrawnBounds(AffineTransform::IDENTITY, &bounds);
    if (entry->known && !bounds.empty()) layout_cpp::growByRounding(&bounds);
    layout_cpp::rectOfChild(entry->known, bounds, rect);
    if (relist) {
        entry->readsFirst = static_cast<std::uint32_t>(_cache->childReads.size());
        listSubtreeReads(child, &_cache->childReads, layout_cpp::kFetchLinesPerChild);
        entry->readsCount = static_cast<std::uint32_t>(_cache->childReads.size()) - entry->readsFirst;
    }
}

void Layout::fetchChildReads(std::uint32_t index) const {
    const ChildBounds& entry = _cache->childBounds[index];
    const ReadSpan* span = _cache->childReads.data() + entry.readsFirst;
    for (const ReadSpan* end = span + entry.readsCount; span < end; ++span)
        for (std::uint32_t line = 0; line < span->lines; ++line) __builtin_prefetch(span->at + 64 * line, 1);
}

void Layout::compactChildReads() {
    size_t live = 0;
    for (const ChildBounds& entry : _cache->childBounds) live += entry.readsCount;
    if (_cache->childReads.size() <= 2 * live + 1024) return;
    std::vector<ReadSpan> kept;
    kept.reserve(live);
    for (ChildBounds& entry : _cache->childBounds) {
        const auto first = static_cast<std::uint32_t>(kept.size());
        kept.insert(kept.end(), _cache->childReads.begin() + entry.readsFirst,
                    _cache->childReads.begin() + entry.readsFirst + entry.readsCount);
        entry.readsFirst = first;
    }
    _cache->childReads.swap(kept);
}

void Layout::updateBlockRect(size_t block) {
    // Empty, then grown by each rectangle (the empty one grows nothing).
    constexpr float inf = std::numeric_limits<float>::infinity();
    DrawnBounds all{inf, inf, -inf, -inf};
    const size_t end = std::min(_cache->childRects.size(), (block + 1) * layout_cpp::kEntriesInBlock);
    for (size_t i = block * layout_cpp::kEntriesInBlock; i < end; ++i) {
        const DrawnBounds& r = _cache->childRects[i];
        all.minX = std::min(all.minX, r.minX), all.minY = std::min(all.minY, r.minY);
        all.maxX = std::max(all.maxX, r.maxX), all.maxY = std::max(all.maxY, r.maxY);
    }
    _cache->blockRects[block] = all;
}

void Layout::updateChildBounds() {
    if (!_cache) _cache = std::make_unique<ChildCache>();
    const ssize_t count = _children.size();
    const bool sameChildren = static_cast<ssize_t>(_cache->childOfEntry.size()) == count &&
                              std::equal(_cache->childOfEntry.begin(), _cache->childOfEntry.end(), _children.begin());
    if (sameChildren && _cache->childBoundsStamp == _boundsStamp) return;
    if (sameChildren) {
        for (ssize_t i = 0; i < count; ++i) {
            Node* child = _cache->childOfEntry[i];
            if (child && _cache->childBounds[i].stamp != boundsStampOf(child)) {
                measureChild(child, &_cache->childBounds[i], &_cache->childRects[i]);
                updateBlockRect(static_cast<size_t>(i) / layout_cpp::kEntriesInBlock);
            }
        }
    } else {
        // Entries are found again by child: a list that gained or lost an
        // item early on keeps what it knew of the others. A pointer a dead
        // child left behind may name a new one, whose stamp is newer than
        // every stamp read.
        std::unordered_map<Node*, size_t> known;
        known.reserve(_cache->childBounds.size());
        for (size_t j = 0; j < _cache->childOfEntry.size(); ++j) known[_cache->childOfEntry[j]] = j;
        std::vector<ChildBounds> entries(static_cast<size_t>(count));
        std::vector<DrawnBounds> rects(static_cast<size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            Node* child = _children.at(i);
            const auto found = known.find(child);
            if (found == known.end()) {
                // Never skipped: it owes nothing.
                entries[i].visitedIn = _cache->childVisits;
                measureChild(child, &entries[i], &rects[i]);
                continue;
            }
            entries[i] = _cache->childBounds[found->second];
            if (child && entries[i].stamp == boundsStampOf(child))
                rects[i] = _cache->childRects[found->second];
            else
                measureChild(child, &entries[i], &rects[i]);
        }
        _cache->childBounds.swap(entries);
        _cache->childRects.swap(rects);
        _cache->childOfEntry.assign(_children.begin(), _children.end());
        _cache->blockRects.resize((_cache->childRects.size() + layout_cpp::kEntriesInBlock - 1) / layout_cpp::kEntriesInBlock);
        for (size_t b = 0; b < _cache->blockRects.size(); ++b) updateBlockRect(b);
    }
    _cache->childrenBelowZero = 0;
    while (_cache->childrenBelowZero < _cache->childBounds.size() && _cache->childOfEntry[_cache->childrenBelowZero] &&
           _cache->childBounds[_cache->childrenBelowZero].belowZero)
        ++_cache->childrenBelowZero;
    compactChildReads();
    _cache->childBoundsStamp = _boundsStamp;
    // What changes from here on is told apart from what was read.
    nextBoundsEpoch();
}

void Layout::settleChildBounds() {
    if (_cache && _cache->childBoundsOwe) {
        // Only a pointer that is a child now is followed.
        std::unordered_map<Node*, std::uint8_t> owed;
        for (size_t i = 0; i < _cache->childBounds.size(); ++i)
            if (const std::uint8_t flags = _cache->owedBy(_cache->childBounds[i])) owed[_cache->childOfEntry[i]] |= flags;
        for (Node* child : _children) {
            const auto found = owed.find(child);
            if (found != owed.end()) oweModelView(child, found->second);
        }
        for (ChildBounds& entry : _cache->childBounds) entry.visitedIn = _cache->childVisits;
        _cache->childBoundsOwe = false;
    }
}

bool Layout::entriesMatchFrom(ssize_t from) const {
    const ssize_t count = _children.size();
    if (static_cast<ssize_t>(_cache->childBounds.size()) != count) return false;
    // A child that took the place of one that died may have its address:
    // its stamp is newer than every stamp an entry read.
    for (ssize_t i = from; i < count; ++i) {
        Node* child = _children.at(i);
        if (_cache->childOfEntry[i] != child || (child && _cache->childBounds[i].stamp != boundsStampOf(child))) return false;
    }
    return true;
}

bool Layout::visitInParentClip(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    auto* clipper = dynamic_cast<Layout*>(_parent);
    if (!clipper || !clipper->_clippingEnabled) return false;
    // Only the scene's default camera, showing the world as it is: there the
    // world rectangle below is where the clip lets drawing through.
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera || camera != Camera::getDefaultCamera() || !layout_cpp::showsWorldAsIs(camera, director()->getWinSize()))
        return false;
    Rect clip;
    if (clipper->_clippingType == ClippingType::SCISSOR) {
        // Brought up to date now: the scissor is set from the same rectangle
        // when the frame is drawn.
        clipper->_clippingRectDirty = true;
        clip = clipper->getClippingRect();
    } else {
        clip = RectApplyAffineTransform(Rect(0, 0, clipper->_contentSize.width, clipper->_contentSize.height),
                                        clipper->getNodeToWorldAffineTransform());
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    SceneHost::modelViewStack().push(_modelViewTransform);
    sortAllChildren();
    sortAllProtectedChildren();
    updateChildBounds();
    const layout_cpp::ClipTest inClip(getNodeToWorldAffineTransform(), clip);
    layout_cpp::rectsInClip(inClip, _cache->childRects, _cache->blockRects, &_cache->childrenInClip);
    // What a child owes is told from the visits since its own: a skipped
    // one costs nothing here.
    const std::uint32_t visit = ++_cache->childVisits;
    if ((flags & FLAGS_DIRTY_MASK) && _cache->childrenInClip.size() < _cache->childBounds.size()) _cache->childBoundsOwe = true;
    const std::uint32_t movedBefore = _cache->childrenMovedIn, resizedBefore = _cache->childrenResizedIn;
    if (flags & FLAGS_TRANSFORM_DIRTY) _cache->childrenMovedIn = visit;
    if (flags & FLAGS_CONTENT_SIZE_DIRTY) _cache->childrenResizedIn = visit;
    const size_t inClipCount = _cache->childrenInClip.size();
    for (size_t k = 0; k < inClipCount && k < layout_cpp::kFetchAhead; ++k) fetchChildReads(_cache->childrenInClip[k]);

    // The entries are followed while they name the children at their
    // indices. Only a visit can change the child list, and every change to
    // it stamps this container: after a visit that left a stamp, the rest
    // of the entries are compared with the children, and from the first
    // that no longer matches on, every child is visited.
    bool trusted = true;
    std::uint32_t stampSeen = _boundsStamp;
    const auto checkTrust = [&](ssize_t from) {
        if (!trusted || _boundsStamp == stampSeen) return;
        // Changes from here on carry a stamp of their own.
        nextBoundsEpoch();
        stampSeen = _boundsStamp;
        if (entriesMatchFrom(from)) return;
        trusted = false;
        settleChildBounds();
    };
    ssize_t i = 0;
    size_t k = 0;
    // Visits the children from i up to the end of the entries, or of those
    // below zero: through the entries while they hold, then one by one.
    const auto visitChildren = [&](bool belowZeroOnly) {
        const std::uint32_t end = belowZeroOnly ? _cache->childrenBelowZero : static_cast<std::uint32_t>(_cache->childBounds.size());
        for (; trusted && k < inClipCount && _cache->childrenInClip[k] < end; ++k) {
            i = _cache->childrenInClip[k];
            ChildBounds& entry = _cache->childBounds[i];
            // Only ever a child of this container is visited.
            Node* child = _cache->childOfEntry[i];
            if (i >= _children.size() || _children.at(i) != child) {
                trusted = false;
                settleChildBounds();
                break;
            }
            if (k + layout_cpp::kFetchAhead < inClipCount)
                fetchChildReads(_cache->childrenInClip[k + layout_cpp::kFetchAhead]);
            // Owed for the visits before this one, whose flags it is given.
            oweModelView(child, ChildCache::owedBy(entry, movedBefore, resizedBefore));
            entry.visitedIn = visit;
            child->visit(renderer, _modelViewTransform, flags);
            ++i;
            checkTrust(i);
            // One that could not be told may be now that its visit brought
            // it up to date (a layout laid out, a label's text set).
            if (trusted && !entry.known) {
                measureChild(child, &entry, &_cache->childRects[i - 1]);
                updateBlockRect(static_cast<size_t>(i - 1) / layout_cpp::kEntriesInBlock);
                nextBoundsEpoch();
                stampSeen = _boundsStamp;
            }
        }
        if (trusted) {
            i = std::max<ssize_t>(i, end);
            if (belowZeroOnly) return;
        }
        // The list's size is read anew each step: a child's visit may
        // change it.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child) {
                if (belowZeroOnly) return;
                continue;
            }
            if (belowZeroOnly && child->getLocalZOrder() >= 0) return;
            child->visit(renderer, _modelViewTransform, flags);
        }
    };
    visitChildren(true);
    ssize_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j) _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    checkTrust(i);
    visitChildren(false);
    SceneHost::modelViewStack().pop();
    return true;
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [manager = _stencilStateManager]() { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    if (_clippingStencil) _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager = _stencilStateManager]() { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    visitChildrenAroundSelf(renderer, flags, &_protectedChildren);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [manager = _stencilStateManager]() { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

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
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
    }

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
    const Rect clip = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!_clippingOldRect.equals(clip))
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
}

void Layout::onAfterVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect))
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;
    const Vec2 world = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float w = _contentSize.width * t.a;
    const float h = _contentSize.height * t.d;

    _clippingParent = nullptr;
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
        const Rect parent = _clippingParent->getClippingRect();
        float fx = x, fy = y, fw = w, fh = h;
        const float left = world.x - parent.origin.x;
        if (left < 0) {
            fx = parent.origin.x;
            fw += left;
        }
        const float right = (world.x + w) - (parent.origin.x + parent.size.width);
        if (right > 0) fw -= right;
        const float top = (world.y + h) - (parent.origin.y + parent.size.height);
        if (top > 0) fh -= top;
        const float bottom = world.y - parent.origin.y;
        if (bottom < 0) {
            fy = parent.origin.y;
            fh += bottom;
        }
        if (fw < 0) fw = 0;
        if (fh < 0) fh = 0;
        _clippingRect = Rect(fx, fy, fw, fh);
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::setClippingEnabled(bool able) {
    if (able == _clippingEnabled) return;
    _clippingEnabled = able;
    noteDrawnBoundsChange();
    if (_clippingType != ClippingType::STENCIL) return;
    if (able) {
        _clippingStencil = DrawNode::create();
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        if (_running) _clippingStencil->onEnter();
        _clippingStencil->retain();
        setStencilClippingSize(_contentSize);
    } else {
        if (_running && _clippingStencil) _clippingStencil->onExit();
        CC_SAFE_RELEASE_NULL(_clippingStencil);
    }
}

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
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, green, 0, green);
}

// ---- size, entry, global state -----------------------------------------------------

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

void Layout::onEnter() {
    Widget::onEnter();
    if (_clippingStencil) _clippingStencil->onEnter();
    _doLayoutDirty = true;
    noteDrawnBoundsChange();
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

void Layout::setGlobalZOrder(float globalZOrder) {
    ProtectedNode::setGlobalZOrder(globalZOrder);
    if (_clippingStencil) _clippingStencil->setGlobalZOrder(globalZOrder);
    for (Node* child : _children) child->setGlobalZOrder(globalZOrder);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    ProtectedNode::setCameraMask(mask, applyChildren);
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

// ---- background ------------------------------------------------------------------------

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, layout::kBackGroundImageZ, layout::kBackGroundTag);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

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
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::removeBackGroundImage() {
    if (!_backGroundImage) return;
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool able) {
    if (_backGroundScale9Enabled == able) return;
    _backGroundScale9Enabled = able;
    if (!_backGroundImage) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(able ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(able ? _contentSize : _backGroundImageTextureSize);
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

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type) return;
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

void Layout::setBackGroundColor(const Color3B& color) {
    _cColor = color;
    if (_colorRender) _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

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

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_cColor);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    setClippingType(model->_clippingType);
    _isInterceptTouch = model->_isInterceptTouch;
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
}

}  // namespace ui
}  // namespace cairn
