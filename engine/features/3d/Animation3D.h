#pragma once
// One skeletal clip of a model file: its length in seconds and, per bone
// name, key-frame curves for translation, rotation and scale sampled at a
// normalised position. Clips stay in a process-wide cache keyed by full
// path and clip name, so a clip is parsed once.

#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "base/Ref.h"

namespace cairn {

struct Animation3DData;

class Animation3D : public Ref {
public:
    struct BoneCurves {
        AnimationCurve<3>* translationCurve = nullptr;
        AnimationCurve<4>* rotationCurve = nullptr;
        AnimationCurve<3>* scaleCurve = nullptr;
        BoneCurves() = default;
        BoneCurves(const BoneCurves&) = delete;
        BoneCurves& operator=(const BoneCurves&) = delete;
        ~BoneCurves();
    };

    // The cached clip, or a new one; null when the file or the clip does not load.
    static Animation3D* create(const std::string& filename, const std::string& animationName = "");
    bool initWithFile(const std::string& filename, const std::string& animationName);
    bool init(const Animation3DData& data);

    float getDuration() const { return _duration; }
    // Null for a name without an entry.
    BoneCurves* findBoneCurves(const std::string& name) const;
    const std::unordered_map<std::string, BoneCurves*>& getBoneCurveMap() const { return _boneCurves; }

    // Public for the scripts' "new": an empty clip of no duration.
    Animation3D() = default;

protected:
    ~Animation3D() override;
    BoneCurves* curvesOf(const std::string& name);

    std::unordered_map<std::string, BoneCurves*> _boneCurves;
    float _duration = 0.0f;
};

class Animation3DCache {
public:
    // Lives as long as the process; nothing removes a clip.
    static Animation3DCache* getInstance();

    Animation3D* getAnimation(const std::string& key) const;
    // An existing key keeps its clip.
    void addAnimation(const std::string& key, Animation3D* animation);

protected:
    Animation3DCache() = default;

    std::unordered_map<std::string, Animation3D*> _animations;
};

}  // namespace cairn
