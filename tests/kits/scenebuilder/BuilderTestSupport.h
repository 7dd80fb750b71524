/*
 * Steps a scene by hand with fixed time steps and swaps the global audio engine for one that only
 * logs calls. The audio engine and the resolution scale are shared by the whole process, so
 * TearDown puts both back before the base class cleans up. The maker functions return autoreleased
 * objects, which a test has to hand to an owner if they are to last.
 */
#pragma once
// Shared pieces of the builder tests: a running scene driven by fixed-dt
// frames, keyframe and sequence makers, and a simple audio engine that
// records the effects it is asked to play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "base/Value.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace buildertest {

using scenebuilder::CCBKeyframe;
using scenebuilder::CCBSequence;
using scenebuilder::CCBSequenceProperty;

struct PlayedEffect {
    std::string file;
    bool loop;
    float pitch, pan, gain;
};

class RecordingAudio : public SimpleAudio::SimpleAudioEngine {
public:
    unsigned int playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) override {
        // A null path is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        played.push_back({filePath ? filePath : "", loop, pitch, pan, gain});
        return 1;
    }
    std::vector<PlayedEffect> played;
};

inline Value xy(float x, float y) { return Value(ValueVector{Value(x), Value(y)}); }
inline Value xyType(float x, float y, int type) { return Value(ValueVector{Value(x), Value(y), Value(type)}); }

inline CCBKeyframe* keyframe(float time, const Value& value, int easing = 1, float option = 0) {
    auto* k = new CCBKeyframe();
    k->autorelease();
    k->setTime(time);
    k->setValue(value);
    k->setEasingType(easing);
    k->setEasingOpt(option);
    return k;
}

// Keeps the keyframes in the order given; nothing here sorts them by time.
inline CCBSequenceProperty* property(const char* name, const std::vector<CCBKeyframe*>& keyframes) {
    auto* p = new CCBSequenceProperty();
    p->autorelease();
    p->setName(name);
    for (CCBKeyframe* k : keyframes) p->getKeyframes().pushBack(k);
    return p;
}

inline CCBSequence* sequence(int id, const char* name, float duration, int chained = -1) {
    auto* s = new CCBSequence();
    s->autorelease();
    s->setSequenceId(id);
    s->setName(name);
    s->setDuration(duration);
    s->setChainedSequenceId(chained);
    return s;
}

class BuilderTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        // One frame of zero length is stepped before the test body, so nodes are added to a scene
        // that has already had a frame.
        director->mainLoop(0);
        // The replaced engine is kept for TearDown, since the recorder is a member of the fixture
        // and the global must not point to it once the fixture is gone.
        previousAudio = SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(&audio);
    }
    void TearDown() override {
        SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(previousAudio);
        scenebuilder::CCBReader::setResolutionScale(1.0f);
        actiontest::ActionTest::TearDown();
    }
    // The first frame after a run starts its actions and counts no time.
    void frames(int n, float dt = 0.25f) {
        // With the default step, frames(6) moves a newly run action on by 5 * 0.25 = 1.25 seconds,
        // as its first frame adds nothing.
        for (int i = 0; i < n; ++i) director->mainLoop(dt);
    }

    Scene* scene = nullptr;
    RecordingAudio audio;
    SimpleAudio::SimpleAudioEngine* previousAudio = nullptr;
};

}  // namespace buildertest
}  // namespace cairn
