/*
 * Keeps one shared engine object, with the audio manager, sound engine and buffer manager it uses
 * held in file-level pointers. sharedEngine() builds them through allocInstance() and init(), and
 * end() takes them down. Between those two calls, music calls go straight to the manager, while
 * effect calls first turn a path into a buffer id and then hand that id to the sound engine. The
 * forwarding methods use the pointers without a null test, so they need a successful init() before
 * them and no end() since.
 */
#include "audio/simple/SimpleAudioEngineNative.h"

#include <mutex>
#include <new>

#include "audio/simple/CDSoundSource.h"
#include "base/Log.h"
#include "core/ScriptSupport.h"

namespace cairn {

namespace simpleaudioenginenative_cpp {

// Recursive because sharedEngine() holds the lock while it calls allocInstance(), which takes it
// again; a plain mutex would deadlock there. The mutex is allocated once and not deleted, so it
// stays usable while other statics are destroyed at exit.
std::recursive_mutex& classLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// This pointer and g_bufferManager own a reference, which end() releases. The manager and sound
// engine pointers are borrowed and only get set to null.
SimpleAudioEngine* g_sharedEngine = nullptr;
CDAudioManager* g_audioManager = nullptr;
CDSoundEngine* g_soundEngine = nullptr;
CDBufferManager* g_bufferManager = nullptr;

}  // namespace simpleaudioenginenative_cpp

namespace saen = simpleaudioenginenative_cpp;

// ---- CDBufferManager ----

bool CDBufferManager::initWithEngine(CDSoundEngine* engine) {
    _soundEngine = engine;
    // Spares early rehashing; more than 64 files can still be loaded.
    _loadedBuffers.reserve(64);
    _nextBufferId = 0;
    return true;
}

// Ids stay dense: with files A and B loaded as 0 and 1, releasing A puts 0 on the freed list, the
// next new file takes 0 and the one after it takes 2.
int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) return found->second;
    if (!create || !_soundEngine) return -1;
    int id;
    if (!_freedBuffers.empty()) {
        id = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        id = _nextBufferId++;
    }
    if (!_soundEngine->loadBuffer(id, filePath)) {
        // A failed load gives its id back, so repeated failures don't use up numbers.
        _freedBuffers.push_back(id);
        return -1;
    }
    // Recorded only once the load has succeeded, so a path that failed is tried again on the next
    // call.
    _loadedBuffers[filePath] = id;
    return id;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    // Looks up with create off: releasing a path that was not loaded must not load it first.
    const int id = bufferForFile(filePath, false);
    if (id == -1) return;
    if (_soundEngine) _soundEngine->unloadBuffer(id);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(id);
}

// ---- SimpleAudioEngine: the singleton ----

SimpleAudioEngine* SimpleAudioEngine::allocInstance() {
    std::lock_guard<std::recursive_mutex> lock(saen::classLock());
    // Tests the published pointer, which sharedEngine() sets after init(), so its own call gets
    // through here.
    if (saen::g_sharedEngine) {
        const char* msg = "Attempted to allocate a second instance of a singleton.";
        // The message is logged only when the script layer has not taken the assertion over.
        if (!cc_assert_script_compatible(msg)) log("Assert failed: %s", msg);
        return nullptr;
    }
    return new (std::nothrow) SimpleAudioEngine;
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(saen::classLock());
    if (!saen::g_sharedEngine) {
        SimpleAudioEngine* engine = allocInstance();
        if (!engine) return nullptr;
        if (!engine->init()) {
            // Drops the only reference, so the destructor runs and clears the manager and sound
            // engine pointers.
            engine->release();
            return nullptr;
        }
        // Published last: after a failed init() the pointer is still null and the next call starts
        // again.
        saen::g_sharedEngine = engine;
    }
    return saen::g_sharedEngine;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(saen::classLock());
    saen::g_audioManager = nullptr;
    CDAudioManager::end();
    CC_SAFE_RELEASE_NULL(saen::g_bufferManager);
    // When this is the last reference, the destructor runs here and clears the sound engine
    // pointer as well.
    CC_SAFE_RELEASE_NULL(saen::g_sharedEngine);
}

bool SimpleAudioEngine::init() {
    saen::g_audioManager = CDAudioManager::sharedManager();
    if (!saen::g_audioManager) return false;
    saen::g_soundEngine = saen::g_audioManager->soundEngine();
    // An earlier init() may have left a buffer manager behind; its path-to-id table must not carry
    // over to this sound engine.
    CC_SAFE_RELEASE_NULL(saen::g_bufferManager);
    saen::g_bufferManager = new (std::nothrow) CDBufferManager;
    if (!saen::g_bufferManager || !saen::g_bufferManager->initWithEngine(saen::g_soundEngine)) return false;
    _mute = false;
    _enabled = true;
    return true;
}

SimpleAudioEngine::~SimpleAudioEngine() {
    saen::g_audioManager = nullptr;
    saen::g_soundEngine = nullptr;
    // An instance whose init() failed was never published, so it must not clear a pointer that
    // isn't its own.
    if (saen::g_sharedEngine == this) saen::g_sharedEngine = nullptr;
}

CDAudioManager* SimpleAudioEngine::audioManager() const { return saen::g_audioManager; }

CDBufferManager* SimpleAudioEngine::bufferManager() const { return saen::g_bufferManager; }

// ---- music ----

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    saen::g_audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) {
    saen::g_audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    saen::g_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() { saen::g_audioManager->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { saen::g_audioManager->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { saen::g_audioManager->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { saen::g_audioManager->rewindBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return saen::g_audioManager->isBackgroundMusicPlaying(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return saen::g_audioManager->willPlayBackgroundMusic(); }

// ---- effects ----

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    // Neutral settings: unchanged pitch, centred pan, full gain.
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
    // The first play of a path loads the file inside this call; preloadEffect() moves that cost to
    // an earlier moment.
    const int buffer = saen::g_bufferManager->bufferForFile(filePath, true);
    // A file that won't load gives the muted id instead of a playing sound's id.
    if (buffer == -1) return kCDSoundIdMuted;
    return saen::g_soundEngine->playSound(buffer, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) { saen::g_soundEngine->stopSound(soundId); }

void SimpleAudioEngine::pauseEffect(ALuint soundId) { saen::g_soundEngine->pauseSound(soundId); }

void SimpleAudioEngine::resumeEffect(ALuint soundId) { saen::g_soundEngine->resumeSound(soundId); }

void SimpleAudioEngine::stopAllEffects() { saen::g_soundEngine->stopAllSounds(); }

void SimpleAudioEngine::pauseAllEffects() { saen::g_soundEngine->pauseAllSounds(); }

void SimpleAudioEngine::resumeAllEffects() { saen::g_soundEngine->resumeAllSounds(); }

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // The id is dropped, so a failed preload goes unreported here and playEffect() tries the load
    // again.
    saen::g_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    saen::g_bufferManager->releaseBufferForFile(filePath);
}

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    const int buffer = saen::g_bufferManager->bufferForFile(filePath, true);
    if (buffer == -1) return nullptr;
    return saen::g_soundEngine->soundSourceForSound(buffer, 0);
}

// ---- mute, enable, volumes ----

void SimpleAudioEngine::setMute(bool mute) {
    // Only a change reaches the manager. The flag is stored before the call, so mute() already
    // gives the new value while the manager acts on it.
    if (mute == _mute) return;
    _mute = mute;
    saen::g_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    // Filters repeats in the same way as setMute().
    if (enabled == _enabled) return;
    _enabled = enabled;
    saen::g_audioManager->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume() { return saen::g_audioManager->backgroundMusic()->volume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    saen::g_audioManager->backgroundMusic()->setVolume(volume);
}

// Effects volume is the sound engine's master gain, separate from the gain passed to playEffect().
float SimpleAudioEngine::effectsVolume() { return saen::g_audioManager->soundEngine()->masterGain(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { saen::g_audioManager->soundEngine()->setMasterGain(volume); }

}  // namespace cairn
