/*
 * Forwards calls that name files by C string to the native engine, resolving each name to a full
 * path first. Two helpers decide whether that engine is reached: `use` records that a file was
 * passed and fetches it, while `used` answers null until that has happened. Both rest on one flag,
 * which `end` clears, so the next cycle starts idle again. A null engine turns a call into a no-op
 * or a default answer.
 */
#include "audio/simple/SimpleAudioEngine.h"

#include <cmath>
#include <new>
#include <string>

#include "audio/simple/SimpleAudioEngineNative.h"
#include "files/FileUtils.h"

namespace cairn {
namespace SimpleAudio {

namespace simpleaudioengine_cpp {

SimpleAudioEngine* g_instance = nullptr;
bool g_nativeEngineUsed = false;

std::string resolve(const char* filePath) {
    if (!filePath) return std::string();
    return FileUtils::getInstance()->fullPathForFilename(std::string(filePath));
}

// `fmin` and `fmax` ignore a NaN operand, so NaN becomes 1.0 at the inner call and stays there;
// `std::clamp` would let it through. 1.5 gives 1.0 and -0.2 gives 0.0.
float clampVolume(float volume) {
    return static_cast<float>(std::fmax(0.0, std::fmin(1.0, static_cast<double>(volume))));
}

// The native engine once a file was passed; null before, or when it could
// not be made.
cairn::SimpleAudioEngine* used() { return g_nativeEngineUsed ? cairn::SimpleAudioEngine::sharedEngine() : nullptr; }

// The native engine for a call that passes a file.
cairn::SimpleAudioEngine* use() {
    // Set before the engine is fetched, so it stays true even when null comes back; later calls
    // then ask for the engine again, and `end` still ends it.
    g_nativeEngineUsed = true;
    return cairn::SimpleAudioEngine::sharedEngine();
}

}  // namespace simpleaudioengine_cpp

namespace sae = simpleaudioengine_cpp;

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // A failed allocation answers null instead of throwing, and the next call tries again.
    if (!sae::g_instance) sae::g_instance = new (std::nothrow) SimpleAudioEngine;
    return sae::g_instance;
}

SimpleAudioEngine* SimpleAudioEngine::existingInstance() { return sae::g_instance; }

void SimpleAudioEngine::end() {
    if (sae::g_instance) {
        delete sae::g_instance;
        sae::g_instance = nullptr;
    }
    // The `cairn::` qualifier matters: inside this namespace the bare name means this class, and
    // the call would recurse. The flag is tested apart from the instance, so the native engine is
    // ended even when no instance exists.
    if (sae::g_nativeEngineUsed) cairn::SimpleAudioEngine::end();
    sae::g_nativeEngineUsed = false;
}

bool SimpleAudioEngine::nativeEngineUsed() { return sae::g_nativeEngineUsed; }

SimpleAudioEngine* SimpleAudioEngine::replaceInstanceForTesting(SimpleAudioEngine* instance) {
    SimpleAudioEngine* previous = sae::g_instance;
    sae::g_instance = instance;
    return previous;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    const std::string path = sae::resolve(filePath);
    if (auto* e = sae::use()) e->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    const std::string path = sae::resolve(filePath);
    if (auto* e = sae::use()) e->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    if (auto* e = sae::used()) e->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (auto* e = sae::used()) e->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (auto* e = sae::used()) e->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (auto* e = sae::used()) e->rewindBackgroundMusic();
}

// With no native engine the null test short-circuits to false, and nothing is opened just to
// answer the question.
bool SimpleAudioEngine::willPlayBackgroundMusic() {
    auto* e = sae::used();
    return e && e->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    auto* e = sae::used();
    return e && e->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    auto* e = sae::used();
    return e ? e->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // A volume set before any file was passed is dropped, not remembered: setting 0.5 and then
    // starting the first track does not apply 0.5. Callers need to preload or play first.
    if (auto* e = sae::used()) e->setBackgroundMusicVolume(sae::clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    auto* e = sae::used();
    return e ? e->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    // Dropped in the same way before the first file. Afterwards 1.7 reaches the native engine as
    // 1.0.
    if (auto* e = sae::used()) e->setEffectsVolume(sae::clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    const std::string path = sae::resolve(filePath);
    auto* e = sae::use();
    // Pitch, pan and gain are passed on as given; unlike the volumes they are not clamped here.
    // Without an engine the caller gets the same id as for a muted effect.
    return e ? e->playEffect(path, loop, pitch, pan, gain) : kCDSoundIdMuted;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    // The id is not compared with the two sentinels here; whatever `playEffect` answered is handed
    // on unchanged, as in the resume and stop calls.
    if (auto* e = sae::used()) e->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    if (auto* e = sae::used()) e->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    if (auto* e = sae::used()) e->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    if (auto* e = sae::used()) e->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    if (auto* e = sae::used()) e->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    if (auto* e = sae::used()) e->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    const std::string path = sae::resolve(filePath);
    if (auto* e = sae::use()) e->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    const std::string path = sae::resolve(filePath);
    // Takes a file name but uses `used`, not `use`: before a first preload or play this class has
    // loaded nothing, so unloading has no reason to open the engine. The name is resolved as in
    // `preloadEffect`, so that both pass the native engine full paths.
    if (auto* e = sae::used()) e->unloadEffect(path);
}

}  // namespace SimpleAudio
}  // namespace cairn
