#pragma once
// The row (or column) of dots under a page view: one dot per page, with a
// coloured overlay dot drawn over the current page's dot (which is hidden
// beneath it). The default dots are the embedded circle image; a file or a
// sprite frame may replace it.
#include <string>
#include <vector>

#include "scene2d/ProtectedNode.h"
#include "base/RefPtr.h"

namespace cairn {

class Sprite;

namespace ui {

class PageViewIndicator : public ProtectedNode {
public:
    PageViewIndicator() { declareDrawnRect<PageViewIndicator>(DrawnRect::NOTHING); }
    static PageViewIndicator* create();
    bool init() override;

    // 2 lays the dots in a row, any other value in a column.
    void setDirection(int direction);
    int getDirection() const { return _direction; }
    void indicate(ssize_t index);
    void resetIndexNodes(ssize_t count);
    void addIndexNode();
    void removeIndexNode();
    void rearrange();

    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    void setIndexNodesOpacity(uint8_t opacity);
    uint8_t getIndexNodesOpacity() const { return _indexNodesOpacity; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    // type 0 a file, 1 a sprite-frame name.
    void setIndexNodesTexture(const std::string& name, int type);
    Sprite* getSelectedIndexNode() const { return _currentOverlappingIndexNode; }
    const std::vector<Sprite*>& getIndexNodes() const { return _indexNodes; }

    // What a page view shows for an indicator it does not have.
    static constexpr float kDefaultSpace = 23.0f;
    static constexpr uint8_t kDefaultSelectedOpacity = 255;
    static constexpr uint8_t kDefaultIndexNodesOpacity = 76;

protected:
    ~PageViewIndicator() override;

    Sprite* makeIndexNode() const;
    void increaseNumberOfPages();
    void decreaseNumberOfPages();

    int _direction = 2;
    std::vector<Sprite*> _indexNodes;
    RefPtr<Sprite> _currentOverlappingIndexNode;
    RefPtr<Sprite> _currentIndexNode;
    float _spaceBetweenIndexNodes = kDefaultSpace;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor = Color3B::WHITE;
    uint8_t _indexNodesOpacity = kDefaultIndexNodesOpacity;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    int _indexNodesTexType = 0;
};

}  // namespace ui
}  // namespace cairn
