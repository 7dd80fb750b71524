/*
 * Declares two singletons that work as a pair: the manager maps names to records and remembers
 * what was added for each data file, and the helper holds references to sprite frames. Data comes
 * in through the file loads or the single add methods. What was added under one config path can
 * later be taken out together by removeArmatureFileInfo.
 */
#pragma once
// The process-wide store of armature records by name, with what each data
// file brought, so unloading a file removes exactly that.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "core/Scheduler.h"
#include "editor-support/studio/armature/ArmatureDatas.h"

namespace cairn {
class SpriteFrame;
}

namespace studio {

class ArmatureDataManager : public cairn::Ref {
public:
    // Holds names, not records, so an entry keeps nothing alive by itself.
    struct ConfigFileContents {
        std::vector<std::string> plistFiles;
        std::vector<std::string> armatures;
        std::vector<std::string> animations;
        std::vector<std::string> textures;
    };

    static ArmatureDataManager* getInstance();
    static void destroyInstance();

    ~ArmatureDataManager() override;
    virtual bool init();

    // A null record is ignored; otherwise the id is also noted under configFilePath.
    void addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id);
    void removeArmatureData(const std::string& id);
    void addAnimationData(const std::string& id, AnimationData* data, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id);
    void removeAnimationData(const std::string& id);
    void addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id);
    void removeTextureData(const std::string& id);

    // Turns automatic sheet loading on; the overload with image and plist paths turns it off and
    // adds that one sheet itself.
    void addArmatureFileInfo(const std::string& configFilePath);
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    void addArmatureFileInfoAsync(const std::string& configFilePath, cairn::Ref* target, cairn::SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, cairn::Ref* target, cairn::SEL_SCHEDULE selector);
    // Needs the path exactly as it was given when adding, since it is the key of the contents map.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const cairn::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const cairn::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const cairn::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }
    // Null for a file the manager has no entry for.
    const ConfigFileContents* getConfigFileContents(const std::string& configFilePath) const;

private:
    // Private, so instances come from getInstance, which has run init on them.
    ArmatureDataManager() = default;
    void registerConfigFile(const std::string& configFilePath);

    cairn::Map<std::string, ArmatureData*> _armatureDatas;
    cairn::Map<std::string, AnimationData*> _animationDatas;
    cairn::Map<std::string, TextureData*> _textureDatas;
    // One flag for the whole manager, set anew by each call that loads a data file.
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, ConfigFileContents> _configFileContents;
};

// Keeps the frames of each sprite sheet that armature data loaded alive until
// the sheet is unloaded.
class SpriteFrameCacheHelper {
public:
    static SpriteFrameCacheHelper* getInstance();
    static void destroyInstance();

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
    // Expects the sheet to be in the cache already; a sheet already held is not retained again.
    void retainSpriteFrames(const std::string& plistPath);
    void releaseSpriteFrames(const std::string& plistPath);
    void removeSpriteFrameFromFile(const std::string& plistPath);

    ~SpriteFrameCacheHelper();

private:
    SpriteFrameCacheHelper() = default;
    // Keyed by plist path. A slot is null where the cache had no frame of that name.
    std::map<std::string, std::vector<cairn::SpriteFrame*>> _retainedFrames;
};

}  // namespace studio
