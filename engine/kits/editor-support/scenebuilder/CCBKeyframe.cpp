#include "editor-support/scenebuilder/CCBKeyframe.h"

namespace scenebuilder {

CCBKeyframe::~CCBKeyframe() { CC_SAFE_RELEASE(_object); }

void CCBKeyframe::setObject(cairn::Ref* object) {
    // Retain first: the same object given again must survive its release.
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(_object);
    _object = object;
}

}  // namespace scenebuilder
