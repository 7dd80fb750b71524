#pragma once
// The process-wide store of frame animations by name, filled by code or
// from animation property lists (formats 1 and 2) that also name the
// sprite sheets their frames come from.
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "scene2d/Animation.h"

namespace cairn {

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    AnimationCache() = default;
    ~AnimationCache() override = default;
    bool init() { return true; }

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name);

    // `plist` is the path sprite-sheet names are resolved against.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
    void addAnimationsWithFile(const std::string& plist);

private:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

}  // namespace cairn
