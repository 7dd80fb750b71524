/*
 * Keeps animations by name in one shared instance and builds them from property lists. A file is
 * read into a dictionary, its "properties" give the format number and the sprite sheets to load,
 * and the parser for that format turns each entry under "animations" into an Animation stored
 * under the entry's key. Both parsers find frames by name in SpriteFrameCache, so the sheets have
 * to be loaded before parsing begins. Malformed entries and unknown frame names are passed over,
 * and the rest of the list is still read.
 */
#include "scene2d/AnimationCache.h"

#include "base/Log.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {

namespace animation_cache_cpp {
AnimationCache* s_instance = nullptr;

// Returns a reference to the stored value, or to one shared null Value when the key is missing, so
// callers can test the type or isNull() without a second lookup. The reference points into the map
// and is good only while that map lives.
const Value& get(const ValueMap& map, const char* key) {
    static const Value none;
    auto it = map.find(key);
    return it == map.end() ? none : it->second;
}
}  // namespace animation_cache_cpp

namespace acc = animation_cache_cpp;

// Created on first use, with no locking around the check.
AnimationCache* AnimationCache::getInstance() {
    if (!animation_cache_cpp::s_instance) {
        animation_cache_cpp::s_instance = new AnimationCache();
        animation_cache_cpp::s_instance->init();
    }
    return animation_cache_cpp::s_instance;
}

// Drops the reference held here and clears the pointer, so a later getInstance() starts again with
// an empty cache.
void AnimationCache::destroyInstance() { CC_SAFE_RELEASE_NULL(animation_cache_cpp::s_instance); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (name.empty()) return;
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::parseVersion1(const ValueMap& animations) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& entry : animations) {
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& dict = entry.second.asValueMap();
        const Value& frameNames = acc::get(dict, "frames");
        const Value& delay = acc::get(dict, "delay");
        // Both keys are required; an entry without them is left out.
        if (frameNames.getType() != Value::Type::VECTOR || delay.isNull()) {
            log("AnimationCache: animation %s lacks \"frames\" or \"delay\"", entry.first.c_str());
            continue;
        }
        if (frameNames.asValueVector().empty()) continue;
        Vector<AnimationFrame*> frames(static_cast<ssize_t>(frameNames.asValueVector().size()));
        for (const Value& name : frameNames.asValueVector()) {
            SpriteFrame* frame = frameCache->getSpriteFrameByName(name.asString());
            if (!frame) continue;
            frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
        }
        // When no name could be found, nothing is stored under this key.
        if (frames.empty()) continue;
        AnimationCache::getInstance()->addAnimation(Animation::create(frames, delay.asFloat(), 1), entry.first);
    }
}

void AnimationCache::parseVersion2(const ValueMap& animations) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& entry : animations) {
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& dict = entry.second.asValueMap();
        const Value& loops = acc::get(dict, "loops");
        const bool restoreOriginalFrame = acc::get(dict, "restoreOriginalFrame").asBool();
        const Value& frameArray = acc::get(dict, "frames");
        if (frameArray.getType() != Value::Type::VECTOR || frameArray.asValueVector().empty()) continue;
        Vector<AnimationFrame*> frames(static_cast<ssize_t>(frameArray.asValueVector().size()));
        for (const Value& item : frameArray.asValueVector()) {
            if (item.getType() != Value::Type::MAP) continue;
            const ValueMap& frameDict = item.asValueMap();
            SpriteFrame* frame = frameCache->getSpriteFrameByName(acc::get(frameDict, "spriteframe").asString());
            if (!frame) continue;
            const float delayUnits = acc::get(frameDict, "delayUnits").asFloat();
            const Value& notification = acc::get(frameDict, "notification");
            // Only a dictionary is kept as the frame's user info; a missing key or another type
            // gives an empty map.
            const ValueMap userInfo =
                notification.getType() == Value::Type::MAP ? notification.asValueMap() : ValueMap();
            frames.pushBack(AnimationFrame::create(frame, delayUnits, userInfo));
        }
        const float delayPerUnit = acc::get(dict, "delayPerUnit").asFloat();
        // A missing "loops" means one pass. The test is for null, not for zero, so an explicit 0
        // is passed on as 0.
        const unsigned int loopCount = loops.isNull() ? 1u : static_cast<unsigned int>(loops.asInt());
        Animation* animation = Animation::create(frames, delayPerUnit, loopCount);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        AnimationCache::getInstance()->addAnimation(animation, entry.first);
    }
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    const Value& animations = acc::get(dictionary, "animations");
    if (animations.isNull()) return;
    // A dictionary without "properties" is read as format 1 and loads no sheets; its frames must
    // already be in SpriteFrameCache.
    int version = 1;
    const Value& properties = acc::get(dictionary, "properties");
    if (!properties.isNull()) {
        if (properties.getType() != Value::Type::MAP) {
            log("AnimationCache: \"properties\" of %s is not a dictionary", plist.c_str());
            return;
        }
        const ValueMap& props = properties.asValueMap();
        const Value& format = acc::get(props, "format");
        const Value& sheets = acc::get(props, "spritesheets");
        // Once "properties" exists, both keys are required, and lacking either ends the call
        // before any sheet is loaded. An empty "spritesheets" list is accepted.
        if (format.isNull() || sheets.getType() != Value::Type::VECTOR) {
            log("AnimationCache: \"properties\" of %s lacks \"format\" or \"spritesheets\"", plist.c_str());
            return;
        }
        version = format.asInt();
        for (const Value& sheet : sheets.asValueVector()) {
            const std::string path = FileUtils::getInstance()->fullPathFromRelativeFile(sheet.asString(), plist);
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
        }
    }
    // Checked after the sheets are loaded, so they stay in SpriteFrameCache even when no animation
    // can be read.
    if (animations.getType() != Value::Type::MAP) return;
    switch (version) {
        case 1:
            parseVersion1(animations.asValueMap());
            break;
        case 2:
            parseVersion2(animations.asValueMap());
            break;
        // Other format numbers add no animations and log nothing.
        default:
            break;
    }
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    if (plist.empty()) {
        log("%s error:file name is empty!", "addAnimationsWithFile");
        return;
    }
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dict.empty()) log("AnimationCache::addAnimationsWithFile error:%s not exist!", plist.c_str());
    // An empty dictionary is passed on too; having no "animations" key, it makes the call return
    // at once.
    addAnimationsWithDictionary(dict, plist);
}

}  // namespace cairn
