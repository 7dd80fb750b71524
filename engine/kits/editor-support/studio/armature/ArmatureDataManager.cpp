/*
 * Stores armature, animation and texture records by name and notes under each data file which
 * names and sprite sheets were added for it. A load registers the file, chooses whether sheets
 * load automatically and passes the path to DataReaderHelper. Removal follows the notes back into
 * the three maps and the sprite frame helper. That helper holds its own references to the frames
 * of the sheets it loads, until the sheet is removed or the helper destroyed.
 */
#include "editor-support/studio/armature/ArmatureDataManager.h"

#include "base/Value.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrameCache.h"

namespace studio {

namespace {
ArmatureDataManager* s_armatureDataManager = nullptr;
SpriteFrameCacheHelper* s_spriteFrameCacheHelper = nullptr;
}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_armatureDataManager) {
        auto* m = new ArmatureDataManager();
        if (!m->init()) {
            delete m;
            return nullptr;
        }
        s_armatureDataManager = m;
    }
    return s_armatureDataManager;
}

void ArmatureDataManager::destroyInstance() {
    SpriteFrameCacheHelper::destroyInstance();
    DataReaderHelper::destroyInstance();
    // Released rather than deleted, since the manager is reference-counted; with the pointer
    // cleared, a later getInstance builds a fresh one.
    if (s_armatureDataManager) s_armatureDataManager->release();
    s_armatureDataManager = nullptr;
}

ArmatureDataManager::~ArmatureDataManager() {
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    // Covers a destruction that did not come through destroyInstance, so getInstance cannot return
    // a dead object.
    if (s_armatureDataManager == this) s_armatureDataManager = nullptr;
}

bool ArmatureDataManager::init() {
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* data,
                                          const std::string& configFilePath) {
    // Checked first, so a null record leaves no name in the file's notes. The [] below creates the
    // entry if the file was not registered.
    if (!data) return;
    _configFileContents[configFilePath].armatures.push_back(id);
    _armatureDatas.insert(id, data);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) { return _armatureDatas.at(id); }

void ArmatureDataManager::removeArmatureData(const std::string& id) { _armatureDatas.erase(id); }

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* data,
                                           const std::string& configFilePath) {
    if (!data) return;
    _configFileContents[configFilePath].animations.push_back(id);
    _animationDatas.insert(id, data);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) { return _animationDatas.at(id); }

void ArmatureDataManager::removeAnimationData(const std::string& id) { _animationDatas.erase(id); }

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath) {
    if (!data) return;
    _configFileContents[configFilePath].textures.push_back(id);
    _textureDatas.insert(id, data);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) { return _textureDatas.at(id); }

void ArmatureDataManager::removeTextureData(const std::string& id) { _textureDatas.erase(id); }

void ArmatureDataManager::registerConfigFile(const std::string& configFilePath) {
    // emplace leaves an existing entry alone, so loading a file again keeps the names noted
    // before.
    _configFileContents.emplace(configFilePath, ConfigFileContents());
}

const ArmatureDataManager::ConfigFileContents* ArmatureDataManager::getConfigFileContents(
    const std::string& configFilePath) const {
    // find, unlike [], adds no entry for an unknown path. The returned pointer survives the adding
    // of other files and dies when this file's entry is erased.
    auto it = _configFileContents.find(configFilePath);
    return it == _configFileContents.end() ? nullptr : &it->second;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    registerConfigFile(configFilePath);
    // Set before the load, so isAutoLoadSpriteFile gives this call's choice while the file is
    // read.
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    registerConfigFile(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, cairn::Ref* target,
                                                   cairn::SEL_SCHEDULE selector) {
    registerConfigFile(configFilePath);
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, cairn::Ref* target,
                                                   cairn::SEL_SCHEDULE selector) {
    registerConfigFile(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFileAsync(imagePath, plistPath, configFilePath, target, selector);
    // The sheet is added before this call returns, whatever stage the data load has reached.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    // A copy, so the loops do not depend on the live entry. An unknown path makes an empty entry
    // here, which the erase below takes away again.
    const ConfigFileContents contents = _configFileContents[configFilePath];
    for (const auto& name : contents.armatures) removeArmatureData(name);
    for (const auto& name : contents.animations) removeAnimationData(name);
    for (const auto& name : contents.textures) removeTextureData(name);
    for (const auto& plist : contents.plistFiles)
        SpriteFrameCacheHelper::getInstance()->removeSpriteFrameFromFile(plist);
    _configFileContents.erase(configFilePath);
    DataReaderHelper::removeLoadedFile(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    // Noted under the data file so that removeArmatureFileInfo can unload the sheet with it.
    _configFileContents[configFilePath].plistFiles.push_back(plistPath);
    SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance() {
    if (!s_spriteFrameCacheHelper) s_spriteFrameCacheHelper = new SpriteFrameCacheHelper();
    return s_spriteFrameCacheHelper;
}

void SpriteFrameCacheHelper::destroyInstance() {
    // The destructor gives back the frames still held. Deleting null does nothing, so a repeated
    // call is harmless.
    delete s_spriteFrameCacheHelper;
    s_spriteFrameCacheHelper = nullptr;
}

SpriteFrameCacheHelper::~SpriteFrameCacheHelper() {
    for (auto& entry : _retainedFrames) {
        cairn::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(entry.first);
        for (auto* frame : entry.second)
            if (frame) frame->release();
    }
    _retainedFrames.clear();
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath) {
    // The cache must be filled first: retainSpriteFrames looks the frames up there by name.
    cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    retainSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::retainSpriteFrames(const std::string& plistPath) {
    // A sheet added twice still has one reference per frame from here, matching the single release
    // later.
    if (_retainedFrames.count(plistPath)) return;
    auto* files = cairn::FileUtils::getInstance();
    // The plist is read here for its frame names, which are the keys of its frames dictionary.
    const cairn::ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<cairn::SpriteFrame*> frames;
    auto it = dict.find("frames");
    // A sheet without a frames dictionary holds nothing to keep alive.
    if (it != dict.end() && it->second.getType() == cairn::Value::Type::MAP) {
        auto* cache = cairn::SpriteFrameCache::getInstance();
        for (const auto& entry : it->second.asValueMap()) {
            cairn::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (frame) frame->retain();
            // A frame the cache lacks is stored as null, hence the checks before release.
            frames.push_back(frame);
        }
    }
    // Recorded even when empty, so the guard at the top spares a second read of the file.
    _retainedFrames[plistPath] = std::move(frames);
}

void SpriteFrameCacheHelper::releaseSpriteFrames(const std::string& plistPath) {
    // A sheet with no record is left alone, so a repeated call cannot drop the same reference
    // twice.
    auto it = _retainedFrames.find(plistPath);
    if (it == _retainedFrames.end()) return;
    for (auto* frame : it->second)
        if (frame) frame->release();
    _retainedFrames.erase(it);
}

void SpriteFrameCacheHelper::removeSpriteFrameFromFile(const std::string& plistPath) {
    // Both have to let go: the cache's entry and the reference taken in retainSpriteFrames would
    // each keep a frame alive.
    cairn::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    releaseSpriteFrames(plistPath);
}

}  // namespace studio
