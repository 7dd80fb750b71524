#pragma once
// The native side of the simple audio engine: background music through
// the audio manager, effects through the sound engine after the buffer
// manager has mapped each effect's path to a loaded buffer. All effects
// play in source group 0. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/simple/CDAudioManager.h"
#include "audio/simple/CDSoundEngine.h"
#include "base/Ref.h"

namespace cairn {

class CDSoundSource;

// Paths to buffer ids of one sound engine. Paths are compared as plain
// strings; freed ids are reused last in first out.
class CDBufferManager : public Ref {
public:
    bool initWithEngine(CDSoundEngine* engine);  // initWithEngine:
    // The path's id, loading it when `create`; -1 when it is not loaded
    // (and cannot be).
    int bufferForFile(const std::string& filePath, bool create);  // bufferForFile:create:
    void releaseBufferForFile(const std::string& filePath);       // releaseBufferForFile:

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    CDSoundEngine* _soundEngine = nullptr;  // not retained
    int _nextBufferId = 0;
};

class SimpleAudioEngine : public Ref, public CDAudioInterruptProtocol {
public:
    // Under the class-wide re-entrant lock; made on first use. Null only
    // when the manager could not be made.
    static SimpleAudioEngine* sharedEngine();  // sharedEngine
    // Ends the manager too; the next use builds everything afresh.
    static void end();  // end
    // A second instance fails the assertion "Attempted to allocate a second
    // instance of a singleton." and is not made (null).
    static SimpleAudioEngine* allocInstance();  // alloc

    ~SimpleAudioEngine() override;  // dealloc
    bool init();                    // init

    void preloadBackgroundMusic(const std::string& filePath);          // preloadBackgroundMusic:
    void playBackgroundMusic(const std::string& filePath);             // playBackgroundMusic: (loops)
    void playBackgroundMusic(const std::string& filePath, bool loop);  // playBackgroundMusic:loop:
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    ALuint playEffect(const std::string& filePath, bool loop);  // playEffect:loop:
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                      float gain);  // playEffect:loop:pitch:pan:gain:
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // Autoreleased, locked to its slot while it lives; null when the file
    // does not load or no source can be had.
    CDSoundSource* soundSourceForFile(const std::string& filePath);  // soundSourceForFile:

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    CDAudioManager* audioManager() const;
    CDBufferManager* bufferManager() const;

private:
    SimpleAudioEngine() = default;
    bool _mute = false;
    bool _enabled = true;
};

}  // namespace cairn
