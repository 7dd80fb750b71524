#pragma once
// A component that plays background music and sound effects through the
// shared simple audio engine. As a playable it starts its own file as an
// effect and stops exactly the effect it started.
#include <cstdint>
#include <string>

#include "core/Protocols.h"
#include "scene2d/Component.h"

namespace studio {

class ComAudio : public cairn::Component, public cairn::PlayableProtocol {
public:
    static constexpr const char* COMPONENT_NAME = "CCComAudio";

    static ComAudio* create();
    static cairn::Ref* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;
    // The record is a SerData: background music is preloaded and started at
    // once, an effect only preloaded.
    bool serialize(void* r) override;

    static void end();
    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop);
    void playBackgroundMusic(const char* path);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    uint32_t playEffect(const char* path, bool loop);
    uint32_t playEffect(const char* path);
    uint32_t playEffect();
    void pauseEffect(uint32_t soundId);
    void pauseAllEffects();
    void resumeEffect(uint32_t soundId);
    void resumeAllEffects();
    void stopEffect(uint32_t soundId);
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    void setFile(const char* path);
    const char* getFile() const { return _filePath.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

    void start() override;
    void stop() override;

protected:
    ComAudio();
    ~ComAudio() override = default;

private:
    std::string _filePath;
    bool _loop = false;
    uint32_t _startedSoundId = 0;
};

}  // namespace studio
