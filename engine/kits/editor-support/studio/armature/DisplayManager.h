#pragma once
// A bone's list of displays and the one it shows now.
#include "base/Geometry.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "base/WeakPtr.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "scene2d/Node.h"

namespace studio {

class Bone;
class ColliderDetector;

// One entry of a bone's display list: the node, its description and the
// collider contours of its texture.
class DecorativeDisplay : public cairn::Ref {
public:
    static DecorativeDisplay* create();
    DecorativeDisplay() = default;
    ~DecorativeDisplay() override;
    virtual bool init() { return true; }

    virtual void setDisplay(cairn::Node* display);
    virtual cairn::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

protected:
    cairn::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

class DisplayManager : public cairn::Ref {
public:
    static DisplayManager* create(Bone* bone);
    DisplayManager() = default;
    ~DisplayManager() override;
    virtual bool init(Bone* bone);

    virtual void initDisplayList(BoneData* boneData);
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(cairn::Node* display, int index);
    void removeDisplay(int index);
    const cairn::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }
    // Past the end of the list and below 0 give null.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    int getCurrentDisplayIndex() const { return _displayIndex; }
    cairn::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    DisplayType getDisplayRenderNodeType() const { return _displayType; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    cairn::Size getContentSize() const;
    cairn::Rect getBoundingBox() const;
    cairn::Vec2 getAnchorPoint() const;
    cairn::Vec2 getAnchorPointInPoints() const;
    virtual bool containPoint(const cairn::Vec2& point);
    virtual bool containPoint(float x, float y);
    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

protected:
    // The entry at index, or a new one appended when the index is outside.
    DecorativeDisplay* entryForAdd(int index);
    // Shows a replaced current entry again.
    void refreshIfCurrent(int index);

    cairn::Vector<DecorativeDisplay*> _decoDisplayList;
    cairn::Node* _displayRenderNode = nullptr;
    DisplayType _displayType = DISPLAY_NONE;
    // Retained: setting the manager up again empties the list that held it.
    cairn::RefPtr<DecorativeDisplay> _currentDecoDisplay;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    // The bone owns this manager: it is not retained, and reads null once
    // the bone is gone (a script may keep the manager longer).
    cairn::WeakPtr<Bone> _bone;
};

}  // namespace studio
