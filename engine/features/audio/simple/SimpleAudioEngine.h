#pragma once
// The simple audio engine as its callers (scripts, the studio audio
// component) see it: one background-music track and any number of effects,
// addressed by file name. Each name is resolved through the file utilities
// (unknown names become the empty path, which loads nothing) and the call
// goes to the native engine (`audio/simple/SimpleAudioEngineNative.h`).
//
// Nothing is opened before a file is passed: until one of the four calls
// that take a file (the two preloads, playBackgroundMusic, playEffect) has
// run, the other calls do nothing and the getters answer 0.0 or false; so
// a script that only reads volumes never opens OpenAL. Volumes are clamped
// to 0..1, NaN to 1.0. Main thread only.

namespace cairn {
namespace SimpleAudio {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // The instance if there is one; never makes it.
    static SimpleAudioEngine* existingInstance();
    // Deletes the instance and, once a file was passed, ends the native
    // engine.
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The music data stays either way.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    // The OpenAL source name, or 267312043 (muted, not loaded) or 267313068
    // (no source).
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    virtual ~SimpleAudioEngine();

    // Whether a file has been passed since the start or the last end.
    static bool nativeEngineUsed();

    // Puts a stand-in (a subclass that records the calls) in the place of
    // the instance and returns the previous one, which is not deleted; null
    // gives the place back to the next getInstance.
    static SimpleAudioEngine* replaceInstanceForTesting(SimpleAudioEngine* instance);

protected:
    SimpleAudioEngine() = default;
};

}  // namespace SimpleAudio
}  // namespace cairn
