#pragma once
// Implemented by a document's owner, its root or a node that wants the
// document's named outlets and custom properties handed to it.

#include "base/Value.h"

namespace cairn {
class Node;
class Ref;
}  // namespace cairn

namespace scenebuilder {

class CCBMemberVariableAssigner {
public:
    virtual ~CCBMemberVariableAssigner() = default;
    // True when the outlet was taken.
    virtual bool onAssignMemberVariable(cairn::Ref* target, const char* memberVariableName, cairn::Node* node) = 0;
    virtual bool onAssignCustomProperty(cairn::Ref*, const char*, const cairn::Value&) { return false; }
};

}  // namespace scenebuilder
