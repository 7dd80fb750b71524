/*
 * Loads clips from model bundles and shares them. create asks the cache first; on a miss
 * initWithFile reads the bundle, lets init turn the key lists into curves and registers the clip
 * itself. The cache holds its own reference, so a registered clip outlives the autorelease pool.
 * Curves belong to their BoneCurves, and those belong to the clip.
 */
#include "3d/Animation3D.h"

#include <vector>

#include "3d/Bundle3D.h"
#include "3d/Bundle3DData.h"
#include "files/FileUtils.h"

namespace cairn {

namespace {
Animation3DCache* s_animation3DCacheInstance = nullptr;

// Lets animation3DCurve compile for Vec3 keys, because both arms of its conditional must be valid
// for either key type. The 0 is not stored, since N is 3 there.
float animation3DW(const Vec3&) { return 0.0f; }
float animation3DW(const Quaternion& q) { return q.w; }

// Times into one array, the N components of each key into another.
template <int N, typename Key>
AnimationCurve<N>* animation3DCurve(const std::vector<Key>& keys) {
    if (keys.empty()) return nullptr;
    std::vector<float> times, values;
    times.reserve(keys.size());
    values.reserve(keys.size() * N);
    for (const Key& k : keys) {
        times.push_back(k.time);
        const float v[4] = {k.key.x, k.key.y, k.key.z, N == 4 ? animation3DW(k.key) : 0.0f};
        // Appends N of the four floats: two translation keys give 6 values, two rotation keys 8.
        values.insert(values.end(), v, v + N);
    }
    AnimationCurve<N>* curve = AnimationCurve<N>::create(times.data(), values.data(), static_cast<int>(keys.size()));
    // create hands back an autoreleased curve; this reference is the one a BoneCurves later
    // releases.
    if (curve) curve->retain();
    return curve;
}
}  // namespace

Animation3D::BoneCurves::~BoneCurves() {
    if (translationCurve) translationCurve->release();
    if (rotationCurve) rotationCurve->release();
    if (scaleCurve) scaleCurve->release();
}

// A cached clip comes back without an extra reference, so a caller that keeps it must retain it.
Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName) {
    const std::string key = FileUtils::getInstance()->fullPathForFilename(filename) + "#" + animationName;
    if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(key)) return cached;
    auto* animation = new Animation3D();
    if (!animation->initWithFile(filename, animationName)) {
        // A plain delete works here because a failed load has not reached the cache, so nobody
        // else holds a reference.
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    Bundle3D* bundle = Bundle3D::createBundle();
    Animation3DData data;
    const bool ok = bundle->load(fullPath) && bundle->loadAnimationData(animationName, &data);
    if (ok) {
        init(data);
        // The key must be built exactly as in create, or later lookups miss. If the key is already
        // taken, this clip still works but is not the shared one.
        Animation3DCache::getInstance()->addAnimation(fullPath + "#" + animationName, this);
    }
    Bundle3D::destroyBundle(bundle);
    return ok;
}

// The reference points into the map slot, so storing the new object fills the entry that
// operator[] just inserted. The three channels of a bone thus meet in one BoneCurves.
Animation3D::BoneCurves* Animation3D::curvesOf(const std::string& name) {
    BoneCurves*& curve = _boneCurves[name];
    if (!curve) curve = new BoneCurves();
    return curve;
}

// A bone listed with rotation keys alone gets null translation and scale curves, so users must
// test each channel. An empty key list still creates the bone's entry.
bool Animation3D::init(const Animation3DData& data) {
    _duration = data.totalTime;
    for (const auto& entry : data.translationKeys) {
        BoneCurves* curve = curvesOf(entry.first);
        if (AnimationCurve<3>* c = animation3DCurve<3>(entry.second)) {
            // Running init again replaces a curve, and the old one's reference has to go first.
            if (curve->translationCurve) curve->translationCurve->release();
            curve->translationCurve = c;
        }
    }
    for (const auto& entry : data.rotationKeys) {
        BoneCurves* curve = curvesOf(entry.first);
        if (AnimationCurve<4>* c = animation3DCurve<4>(entry.second)) {
            if (curve->rotationCurve) curve->rotationCurve->release();
            curve->rotationCurve = c;
        }
    }
    for (const auto& entry : data.scaleKeys) {
        BoneCurves* curve = curvesOf(entry.first);
        if (AnimationCurve<3>* c = animation3DCurve<3>(entry.second)) {
            if (curve->scaleCurve) curve->scaleCurve->release();
            curve->scaleCurve = c;
        }
    }
    return true;
}

Animation3D::BoneCurves* Animation3D::findBoneCurves(const std::string& name) const {
    auto it = _boneCurves.find(name);
    return it == _boneCurves.end() ? nullptr : it->second;
}

// Pointers from findBoneCurves die with the clip, so whoever stores them must retain the clip.
Animation3D::~Animation3D() {
    for (auto& entry : _boneCurves) delete entry.second;
}

Animation3DCache* Animation3DCache::getInstance() {
    if (!s_animation3DCacheInstance) s_animation3DCacheInstance = new Animation3DCache();
    return s_animation3DCacheInstance;
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
    auto it = _animations.find(key);
    return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
    if (!animation || _animations.count(key)) return;
    animation->retain();
    _animations.emplace(key, animation);
}

}  // namespace cairn
