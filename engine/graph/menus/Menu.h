#pragma once
// A full-window layer of menu items tracking one finger at a time. The
// listener swallows the touches it claims and has scene-graph priority, so
// a menu drawn above other nodes sees touches first.
#include <string>

#include "base/Value.h"
#include "base/Vector.h"
#include "base/WeakPtr.h"
#include "scene2d/Layer.h"

namespace cairn {

class Camera;
class MenuItem;

class Menu : public Layer {
public:
    enum class State { WAITING = 0, TRACKING_TOUCH = 1 };

    static Menu* create();
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The first visible, enabled item under the touch, in child-list order.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // One count per row (columns) or per column (rows). Counts that run out
    // before the children do stop the placing there; the rest stay put.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    void alignItemsInRowsWithArray(const ValueVector& columns);

    std::string getDescription() const override;
    using Layer::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
public:
    Menu() { declareDrawnRect<Menu>(DrawnRect::NOTHING); }

protected:
public:
    ~Menu() override = default;

protected:
    bool _enabled = false;
    State _state = State::WAITING;
    // Weak: between a touch's phases a callback may remove every child or
    // the camera, by any path.
    WeakPtr<MenuItem> _selectedItem;
    WeakPtr<const Camera> _selectedWithCamera;
};

}  // namespace cairn
