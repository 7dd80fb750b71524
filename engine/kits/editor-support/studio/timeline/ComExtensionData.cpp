/*
 * Carries a node's custom property text and holds its action tag in a separate, retained
 * ActionTimelineData. attachComExtensionData builds a filled component and swaps it in for the old
 * one, which it finds by the name the constructor sets.
 */
#include "editor-support/studio/timeline/ComExtensionData.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "scene2d/Node.h"

namespace studio {

const std::string ComExtensionData::COMPONENT_NAME = "ComExtensionData";

ComExtensionData* ComExtensionData::create() {
    auto* com = new (std::nothrow) ComExtensionData();
    if (com && com->init()) {
        com->autorelease();
        return com;
    }
    delete com;
    return nullptr;
}

cairn::Ref* ComExtensionData::createInstance() { return create(); }

ComExtensionData::ComExtensionData() { _name = COMPONENT_NAME; }

ComExtensionData::~ComExtensionData() {
    if (_timelineData) _timelineData->release();
}

bool ComExtensionData::init() {
    // A second init keeps the existing data and its tag.
    if (_timelineData) return true;
    _timelineData = timeline::ActionTimelineData::create(0);
    if (!_timelineData) return false;
    // create returns autoreleased data, so this reference keeps it past the pool's next drain; the
    // destructor gives it back.
    _timelineData->retain();
    return true;
}

void ComExtensionData::setActionTag(int actionTag) {
    if (_timelineData) _timelineData->setActionTag(actionTag);
}

int ComExtensionData::getActionTag() const { return _timelineData ? _timelineData->getActionTag() : 0; }

bool attachComExtensionData(cairn::Node* node, const std::string& customProperty, int actionTag) {
    if (!node) return false;
    ComExtensionData* com = ComExtensionData::create();
    if (!com) return false;
    com->setCustomProperty(customProperty);
    com->setActionTag(actionTag);
    // The old component goes only once the new one is ready, so a failed create leaves the node as
    // it was.
    if (node->getComponent(ComExtensionData::COMPONENT_NAME)) node->removeComponent(ComExtensionData::COMPONENT_NAME);
    return node->addComponent(com);
}

CAIRN_REGISTER_STUDIO_TYPE(ComExtensionData, "ComExtensionData");

cairn::Component* ComExtensionData::createCopyForClonedWidget() const {
    // Goes through create, so the copy owns timeline data of its own.
    ComExtensionData* copy = ComExtensionData::create();
    if (!copy) return nullptr;
    copy->setEnabled(isEnabled());
    copy->setName(getName());
    copy->setCustomProperty(getCustomProperty());
    return copy;
}

}  // namespace studio
