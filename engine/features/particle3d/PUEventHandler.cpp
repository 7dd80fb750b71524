/*
 * Builds the handler named by a script block, adds it to the enclosing observer and feeds the
 * block's children to the translator of that type. The handler is stored as the node's context
 * before the children are read, because their translators look it up through their parent node.
 */
#include "particle3d/PUEventHandler.h"

#include "base/Log.h"
#include "particle3d/PUEventHandlerManager.h"
#include "particle3d/PUObserver.h"

namespace cairn {

// Overrides call this first and then copy their own fields. A null target is ignored.
void PUEventHandler::copyAttributesTo(PUEventHandler* handler) {
    if (!handler) return;
    handler->_name = _name;
    handler->_eventHandlerType = _eventHandlerType;
    handler->_parentObserver = _parentObserver;
    handler->_eventHandlerScale = _eventHandlerScale;
}

void PUEventHandlerTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    // The cast is unchecked, so the caller must pass an object node; its name field holds the type
    // word.
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    PUEventHandlerManager* manager = PUEventHandlerManager::getInstance();
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    // An unregistered type is dropped without a message, along with its children.
    if (!typeTranslator) return;
    _handler = manager->createEventHandler(type);
    if (!_handler) return;
    _handler->setEventHandlerType(type);

    // An alias has no context. A top-level "observer" block was taken as
    // the system, so its context is no observer: the handler has nowhere
    // to go.
    PUAbstractNode* parent = obj->parent;
    if (parent && parent->type == PUAbstractNodeType::OBJECT &&
        static_cast<PUObjectAbstractNode*>(parent)->className == "observer") {
        if (auto* observer = static_cast<PUObserver*>(parent->contextOf(PUContextKind::OBSERVER)))
            observer->addEventHandler(_handler);
        else if (parent->context)
            log("particle script %s:%u: handler '%s' is not inside an observer; it is ignored", obj->file.c_str(),
                obj->line, type.c_str());
    }

    if (!obj->values.empty()) {
        std::string name;
        if (getString(*obj->values.front(), &name)) _handler->setName(name);
    }
    // The property translators fetch the handler from this context; set any later, they would find
    // none and their properties would be reported as unexpected.
    obj->setContext(_handler, PUContextKind::EVENT_HANDLER);
    // The member serves only while the handler is being built. It is cleared before the loop
    // because processNode may lead to further blocks.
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
