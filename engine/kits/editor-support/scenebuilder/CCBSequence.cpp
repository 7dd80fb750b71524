#include "editor-support/scenebuilder/CCBSequence.h"

namespace scenebuilder {

CCBSequence::~CCBSequence() {
    CC_SAFE_RELEASE(_callbackChannel);
    CC_SAFE_RELEASE(_soundChannel);
}

void CCBSequence::setCallbackChannel(CCBSequenceProperty* channel) {
    CC_SAFE_RETAIN(channel);
    CC_SAFE_RELEASE(_callbackChannel);
    _callbackChannel = channel;
}

void CCBSequence::setSoundChannel(CCBSequenceProperty* channel) {
    CC_SAFE_RETAIN(channel);
    CC_SAFE_RELEASE(_soundChannel);
    _soundChannel = channel;
}

}  // namespace scenebuilder
