/*
 * Draws a line of dots and marks one of them by hiding it and putting an overlay sprite in its
 * place. resetIndexNodes brings the number of dots to the page count and lays them out, and
 * indicate then picks the marked one. Changing the number of dots forgets the mark, so indicate
 * has to follow. Colour, opacity, scale and image are stored as well as applied, so dots made
 * later match the present ones. The vector holds raw pointers, each backed by a reference of its
 * own.
 */
#include "ui/PageViewIndicator.h"

#include <new>

#include "base/Log.h"
#include "scene2d/SceneUtils.h"
#include "scene2d/Sprite.h"
#include "ui/UIEmbeddedImages.h"

namespace cairn {
namespace ui {

PageViewIndicator* PageViewIndicator::create() {
    auto* indicator = new (std::nothrow) PageViewIndicator();
    if (indicator && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    if (indicator) indicator->release();
    return nullptr;
}

PageViewIndicator::~PageViewIndicator() {
    // Gives back the reference that increaseNumberOfPages took for each dot.
    for (Sprite* node : _indexNodes) node->release();
    _indexNodes.clear();
}

bool PageViewIndicator::init() {
    if (!ProtectedNode::init()) return false;
    _currentOverlappingIndexNode = utils::createSpriteFromBase64Cached(embedded::kCircleImage, "/__circleImage");
    // Without the overlay init fails, so the other methods can use it without a null test.
    if (!_currentOverlappingIndexNode) return false;
    // Stays hidden until resetIndexNodes finds at least one dot.
    _currentOverlappingIndexNode->setVisible(false);
    addProtectedChild(_currentOverlappingIndexNode, 1);
    return true;
}

void PageViewIndicator::setDirection(int direction) {
    _direction = direction;
    rearrange();
}

void PageViewIndicator::resetIndexNodes(ssize_t count) {
    while (static_cast<ssize_t>(_indexNodes.size()) < count) increaseNumberOfPages();
    while (static_cast<ssize_t>(_indexNodes.size()) > count && !_indexNodes.empty()) decreaseNumberOfPages();
    // Adding and removing do not place the dots, so the layout runs once, when the count is final.
    rearrange();
    _currentOverlappingIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::addIndexNode() { increaseNumberOfPages(); }

void PageViewIndicator::removeIndexNode() { decreaseNumberOfPages(); }

// A type other than 0 or 1 yields null once the default image is no longer in use; the caller then
// puts a blank sprite in the row.
Sprite* PageViewIndicator::makeIndexNode() const {
    if (_useDefaultTexture) return utils::createSpriteFromBase64(embedded::kCircleImage);
    if (_indexNodesTexType == 1) return Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    if (_indexNodesTexType == 0) return Sprite::create(_indexNodesTextureFile);
    return nullptr;
}

void PageViewIndicator::increaseNumberOfPages() {
    // Shows the marked dot again and forgets it, so that the next indicate does its full work even
    // for the same index.
    if (_currentIndexNode) {
        _currentIndexNode->setVisible(true);
        _currentIndexNode = nullptr;
    }
    Sprite* node = makeIndexNode();
    // A missing image still gives the page its place in the row.
    if (!node) node = Sprite::create();
    if (!node) return;
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    node->setOpacity(_indexNodesOpacity);
    addProtectedChild(node);
    // The vector does not own its pointers; this reference is paired with the release in
    // decreaseNumberOfPages or in the destructor.
    node->retain();
    _indexNodes.push_back(node);
}

void PageViewIndicator::decreaseNumberOfPages() {
    if (_indexNodes.empty()) return;
    if (_currentIndexNode) {
        _currentIndexNode->setVisible(true);
        _currentIndexNode = nullptr;
    }
    // The first dot goes, and the others move down one index. The dots look alike, so it does not
    // matter which one is removed.
    Sprite* first = _indexNodes.front();
    removeProtectedChild(first, true);
    // Released only after the removal, so the dot is still alive while it leaves the tree.
    first->release();
    _indexNodes.erase(_indexNodes.begin());
}

void PageViewIndicator::indicate(ssize_t index) {
    // An index without a dot, such as -1 for no page, leaves the mark where it is.
    if (index < 0 || index >= static_cast<ssize_t>(_indexNodes.size())) return;
    Sprite* node = _indexNodes[static_cast<size_t>(index)];
    if (node == _currentIndexNode) return;
    // The old dot is shown before the new one is hidden, so no more than one is missing from the
    // row.
    if (_currentIndexNode) _currentIndexNode->setVisible(true);
    _currentIndexNode = node;
    _currentIndexNode->setVisible(false);
    _currentOverlappingIndexNode->setPosition(_currentIndexNode->getPosition());
}

void PageViewIndicator::rearrange() {
    if (_indexNodes.empty()) return;
    const size_t n = _indexNodes.size();
    const Size s = _indexNodes.front()->getContentSize();
    const float length = _direction == 2 ? s.width : s.height;
    // Three dots of length 10 with a space of 23 give a total of 76 and a start of 5 - 38 = -33,
    // so they land at -33, 0 and 33, evenly about the origin. The first dot's size stands for all
    // of them.
    const float total = _spaceBetweenIndexNodes * static_cast<float>(n - 1) + static_cast<float>(n) * length;
    const float start = length / 2 - total / 2;
    for (size_t i = 0; i < n; ++i) {
        const float along = start + static_cast<float>(i) * (length + _spaceBetweenIndexNodes);
        if (_direction == 2)
            _indexNodes[i]->setPosition(Vec2(along, s.height / 2));
        else
            _indexNodes[i]->setPosition(Vec2(s.width / 2, -along));
    }
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space) {
    if (_spaceBetweenIndexNodes == space) return;
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color) {
    // Kept for dots made later. The overlay is not touched; its colour is set through
    // getSelectedIndexNode.
    _indexNodesColor = color;
    for (Sprite* node : _indexNodes) node->setColor(color);
}

void PageViewIndicator::setIndexNodesOpacity(uint8_t opacity) {
    _indexNodesOpacity = opacity;
    for (Sprite* node : _indexNodes) node->setOpacity(opacity);
}

void PageViewIndicator::setIndexNodesScale(float scale) {
    if (_indexNodesScale == scale) return;
    _indexNodesScale = scale;
    // Unlike colour and opacity, the scale also applies to the overlay, so it goes on matching the
    // dot it covers.
    _currentOverlappingIndexNode->setScale(scale);
    for (Sprite* node : _indexNodes) node->setScale(scale);
    rearrange();
}

void PageViewIndicator::setIndexNodesTexture(const std::string& name, int type) {
    // Nothing sets this back, so the embedded image is not used for new dots after this call.
    _useDefaultTexture = false;
    _indexNodesTextureFile = name;
    _indexNodesTexType = type;
    if (type == 1) {
        _currentOverlappingIndexNode->setSpriteFrame(name);
        for (Sprite* node : _indexNodes) node->setSpriteFrame(name);
    } else if (type == 0) {
        _currentOverlappingIndexNode->setTexture(name);
        for (Sprite* node : _indexNodes) node->setTexture(name);
    } else {
        log("PageViewIndicator::setIndexNodesTexture: texture type %d is neither 0 (file) nor 1 (sprite frame)", type);
    }
    // The new image may have another size, and the spacing depends on it.
    rearrange();
}

}  // namespace ui
}  // namespace cairn
