#pragma once
// A reference-counted holder of one action tag: the tag through which a
// timeline action finds the node it animates. Header-only until the rest of
// the timeline runtime sits beside it.
#include <new>

#include "base/Ref.h"

namespace studio {
namespace timeline {

class ActionTimelineData : public cairn::Ref {
public:
    static ActionTimelineData* create(int actionTag) {
        auto* data = new (std::nothrow) ActionTimelineData();
        if (data && data->init(actionTag)) {
            data->autorelease();
            return data;
        }
        delete data;
        return nullptr;
    }

    ActionTimelineData() = default;
    ~ActionTimelineData() override = default;

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual bool init(int actionTag) {
        _actionTag = actionTag;
        return true;
    }

protected:
    int _actionTag = 0;
};

}  // namespace timeline
}  // namespace studio
