#pragma once
// A component holding a render node built from a file named in a scene
// record (sprite, tile map, particle system, armature or UI widget tree),
// kept a child of its owner while it is attached.
#include <string>

#include "scene2d/Component.h"

namespace cairn {
class Node;
}

namespace studio {

class ComRender : public cairn::Component {
public:
    static constexpr const char* COMPONENT_NAME = "CCComRender";

    static ComRender* create();
    static ComRender* create(cairn::Node* node, const char* comName);
    static cairn::Ref* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;
    // The record is a SerData. False when the named file gives no node.
    bool serialize(void* r) override;

    virtual cairn::Node* getNode();
    virtual void setNode(cairn::Node* node);

protected:
    ComRender();
    ComRender(cairn::Node* node, const char* comName);
    ~ComRender() override;

private:
    void attachToOwner();
    cairn::Node* _render = nullptr;
};

}  // namespace studio
