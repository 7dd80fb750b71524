#pragma once
// Implemented by a document's owner or root to turn the selector names of a
// document into member functions of the target. A null handler means the
// name is not resolved.

#include "actions/ActionInstant.h"
#include "extension/controls/Control.h"

namespace cairn {
class Node;
class Ref;
}  // namespace cairn

namespace scenebuilder {

typedef void (cairn::Ref::*SEL_MenuHandler)(cairn::Ref* sender);
typedef void (cairn::Ref::*SEL_CallFuncN)(cairn::Node* sender);

class CCBSelectorResolver {
public:
    virtual ~CCBSelectorResolver() = default;
    virtual SEL_MenuHandler onResolveMenuItemSelector(cairn::Ref* target, const char* selectorName) = 0;
    virtual SEL_CallFuncN onResolveCallFuncSelector(cairn::Ref*, const char*) { return nullptr; }
    // A control handler takes the sender and the one event bit it reports.
    virtual cairn::extension::Handler onResolveControlSelector(cairn::Ref*, const char*) { return nullptr; }
};

}  // namespace scenebuilder
