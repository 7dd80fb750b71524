/*
 * Creates and copies the layout parameters. Cloning runs in two virtual steps: createCloneInstance
 * makes an object of the right kind, then copyProperties fills it, so a new subclass has to
 * override both to be cloned whole.
 */
#include "ui/LayoutParameter.h"

#include <new>

namespace cairn {
namespace ui {

const Margin Margin::ZERO = Margin(0, 0, 0, 0);

namespace layoutparameter {

template <typename T>
T* make() {
    T* p = new (std::nothrow) T();
    if (p) p->autorelease();
    return p;
}

}  // namespace layoutparameter

LayoutParameter* LayoutParameter::create() { return layoutparameter::make<LayoutParameter>(); }

// Returns null if the new instance could not be allocated.
LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* p = createCloneInstance();
    if (p) p->copyProperties(this);
    return p;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (!model) return;
    _margin = model->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() { return layoutparameter::make<LinearLayoutParameter>(); }

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

// A model of another kind still passes on its margin, while the gravity stays as it was.
void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->_linearGravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() { return layoutparameter::make<RelativeLayoutParameter>(); }

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

// The placed flag _put is not copied, as it belongs to a layout run; a clone starts with it false.
void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->_relativeAlign);
        setRelativeName(relative->_relativeLayoutName);
        setRelativeToWidgetName(relative->_relativeWidgetName);
    }
}

}  // namespace ui
}  // namespace cairn
