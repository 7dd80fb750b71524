#pragma once
// The builder's own actions, run by the animation manager next to the
// engine's: a sprite-frame switch, a sound effect, rotations to an angle
// that never wrap, and an ease that jumps to the end at once.

#include <string>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

namespace cairn {
class SpriteFrame;
}

namespace scenebuilder {

class CCBSetSpriteFrame : public cairn::ActionInstant {
public:
    static CCBSetSpriteFrame* create(cairn::SpriteFrame* spriteFrame);
    bool initWithSpriteFrame(cairn::SpriteFrame* spriteFrame);

    // Only a sprite target with a frame changes.
    void update(float time) override;
    CCBSetSpriteFrame* clone() const override;
    CCBSetSpriteFrame* reverse() const override;

    CCBSetSpriteFrame() = default;
    ~CCBSetSpriteFrame() override;

private:
    cairn::SpriteFrame* _spriteFrame = nullptr;
};

// Plays through the simple audio engine with pitch 1, pan 0 and gain 1; the
// stored pitch, pan and gain are kept only for the copies.
class CCBSoundEffect : public cairn::ActionInstant {
public:
    static CCBSoundEffect* create(const std::string& soundFile, float pitch, float pan, float gain);
    bool initWithSoundFile(const std::string& soundFile, float pitch, float pan, float gain);

    void update(float time) override;
    CCBSoundEffect* clone() const override;
    CCBSoundEffect* reverse() const override;

    const std::string& getSoundFile() const { return _soundFile; }
    float getPitch() const { return _pitch; }
    float getPan() const { return _pan; }
    float getGain() const { return _gain; }

private:
    std::string _soundFile;
    float _pitch = 0;
    float _pan = 0;
    float _gain = 0;
};

// Linear in degrees from the node's angle at start: 10 to 350 turns 340.
class CCBRotateTo : public cairn::ActionInterval {
public:
    static CCBRotateTo* create(float duration, float angle);
    bool initWithDuration(float duration, float angle);

    void startWithTarget(cairn::Node* target) override;
    void update(float time) override;
    CCBRotateTo* clone() const override;
    // Not reversible: the start angle is only known once started.
    CCBRotateTo* reverse() const override { return nullptr; }

protected:
    float _startAngle = 0;
    float _dstAngle = 0;
    float _diffAngle = 0;
};

// The same on rotation skew X.
class CCBRotateXTo : public CCBRotateTo {
public:
    static CCBRotateXTo* create(float duration, float angle);
    void startWithTarget(cairn::Node* target) override;
    void update(float time) override;
    CCBRotateXTo* clone() const override;
    CCBRotateXTo* reverse() const override { return nullptr; }
};

// The same on rotation skew Y.
class CCBRotateYTo : public CCBRotateTo {
public:
    static CCBRotateYTo* create(float duration, float angle);
    void startWithTarget(cairn::Node* target) override;
    void update(float time) override;
    CCBRotateYTo* clone() const override;
    CCBRotateYTo* reverse() const override { return nullptr; }
};

// Hands its inner action 0 before the start and 1 from the first step on.
class CCBEaseInstant : public cairn::ActionEase {
public:
    // Null when the inner action is null.
    static CCBEaseInstant* create(cairn::ActionInterval* action);

    void update(float time) override;
    // A copy owns a copy of the inner action: two eases sharing one inner
    // action would both retarget it.
    CCBEaseInstant* clone() const override;
    CCBEaseInstant* reverse() const override;
};

}  // namespace scenebuilder
