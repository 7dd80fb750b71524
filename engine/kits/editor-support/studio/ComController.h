#pragma once
// The component scene files attach to objects driven by code: it schedules
// its owner's per-frame update and receives input through InputDelegate.
#include "editor-support/studio/InputDelegate.h"
#include "scene2d/Component.h"

namespace studio {

class ComController : public cairn::Component, public InputDelegate {
public:
    static constexpr const char* COMPONENT_NAME = "CCComController";

    static ComController* create();
    static cairn::Ref* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;
    void update(float delta) override;

    // Public for scripts, which may make a controller without init.
    ComController();

protected:
    ~ComController() override = default;
};

}  // namespace studio
