#include "particle3d/PUEventHandler.h"

#include "particle3d/PUEventHandlerManager.h"
#include "particle3d/PUObserver.h"

namespace cairn {

void PUEventHandler::copyAttributesTo(PUEventHandler* handler) {
    if (!handler) return;
    handler->_name = _name;
    handler->_eventHandlerType = _eventHandlerType;
    handler->_parentObserver = _parentObserver;
    handler->_eventHandlerScale = _eventHandlerScale;
}

void PUEventHandlerTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    PUEventHandlerManager* manager = PUEventHandlerManager::getInstance();
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    if (!typeTranslator) return;
    _handler = manager->createEventHandler(type);
    if (!_handler) return;
    _handler->setEventHandlerType(type);

    // Only an observer's context is an observer; an alias has none.
    PUAbstractNode* parent = obj->parent;
    if (parent && parent->type == PUAbstractNodeType::OBJECT && parent->context &&
        static_cast<PUObjectAbstractNode*>(parent)->className == "observer")
        static_cast<PUObserver*>(parent->context)->addEventHandler(_handler);

    if (!obj->values.empty()) {
        std::string name;
        if (getString(*obj->values.front(), &name)) _handler->setName(name);
    }
    obj->context = _handler;
    _handler = nullptr;

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
        } else if (child->type == PUAbstractNodeType::PROPERTY) {
            if (!typeTranslator->translateChildProperty(compiler, child))
                errorUnexpectedProperty(compiler, static_cast<PUPropertyAbstractNode*>(child));
        } else {
            errorUnexpectedToken(compiler, child);
        }
    }
}

}  // namespace cairn
