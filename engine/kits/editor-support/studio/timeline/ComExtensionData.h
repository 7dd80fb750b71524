#pragma once
// The component the studio readers attach to every node they configure: the
// editor's user data for the node and its action tag, through which a
// timeline action finds the node. A node carries at most one, found by the
// component name.
#include <string>

#include "scene2d/Component.h"

namespace studio {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public cairn::Component {
public:
    static const std::string COMPONENT_NAME;  // "ComExtensionData"

    static ComExtensionData* create();
    cairn::Component* createCopyForClonedWidget() const override;
    // The class-name registry's creator; the same as create.
    static cairn::Ref* createInstance();

    ComExtensionData();
    ~ComExtensionData() override;

    bool init() override;
    void onEnter() override {}
    void onExit() override { onRemove(); }
    void onAdd() override {}
    void onRemove() override {}

    virtual void setCustomProperty(const std::string& customProperty) { _customProperty = customProperty; }
    virtual std::string getCustomProperty() const { return _customProperty; }
    bool getExtensionText(std::string* text) const override {
        if (text) *text = getCustomProperty();
        return true;
    }
    // The tag lives in the timeline data, which the timeline runtime shares.
    virtual void setActionTag(int actionTag);
    virtual int getActionTag() const;

    timeline::ActionTimelineData* getTimelineData() const { return _timelineData; }

protected:
    std::string _customProperty;
    timeline::ActionTimelineData* _timelineData = nullptr;  // retained
};

// Replaces the node's extension component (if any) by a new one holding
// these values, so a node never carries two. False when none could be made.
bool attachComExtensionData(cairn::Node* node, const std::string& customProperty, int actionTag);

}  // namespace studio
