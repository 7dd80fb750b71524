/*
 * Forwards music and effect calls to the one shared audio engine and keeps a file path, a loop
 * flag and the id of the last effect begun by start. The preload calls set the path and clear the
 * flag, and the play calls without arguments use both. serialize fills this state from a scene
 * record and may start music at once. Volume, background music and all-effects calls act on the
 * engine, so they reach sounds begun by other components too.
 */
#include "editor-support/studio/ComAudio.h"

#include <new>

#include "audio/simple/SimpleAudioEngine.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/SerData.h"
#include "files/FileUtils.h"

namespace studio {

namespace comaudio {

cairn::SimpleAudio::SimpleAudioEngine* engine() { return cairn::SimpleAudio::SimpleAudioEngine::getInstance(); }

const char* orEmpty(const char* path) { return path ? path : ""; }

}  // namespace comaudio

using comaudio::engine;
using comaudio::orEmpty;

ComAudio::ComAudio() { _name = COMPONENT_NAME; }

ComAudio* ComAudio::create() {
    auto* audio = new (std::nothrow) ComAudio();
    if (!audio) return nullptr;
    audio->init();
    audio->autorelease();
    return audio;
}

cairn::Ref* ComAudio::createInstance() { return create(); }

bool ComAudio::init() { return true; }

void ComAudio::onEnter() {}
void ComAudio::onAdd() {}

// Sounds belong to the shared engine: leaving the scene silences them all.
void ComAudio::onExit() {
    stopBackgroundMusic(true);
    stopAllEffects();
}

// Detaching silences the engine just as leaving the scene does, whoever started the sounds.
void ComAudio::onRemove() {
    stopBackgroundMusic(true);
    stopAllEffects();
}

void ComAudio::end() { cairn::SimpleAudio::SimpleAudioEngine::end(); }

// Makes path the component's own file and turns looping off, so a caller who wants a loop must
// call setLoop afterwards.
void ComAudio::preloadBackgroundMusic(const char* path) {
    engine()->preloadBackgroundMusic(orEmpty(path));
    setFile(path);
    _loop = false;
}

void ComAudio::playBackgroundMusic(const char* path, bool loop) { engine()->playBackgroundMusic(orEmpty(path), loop); }
void ComAudio::playBackgroundMusic(const char* path) { playBackgroundMusic(path, false); }
void ComAudio::playBackgroundMusic() { playBackgroundMusic(_filePath.c_str(), _loop); }
void ComAudio::stopBackgroundMusic(bool releaseData) { engine()->stopBackgroundMusic(releaseData); }
void ComAudio::stopBackgroundMusic() { stopBackgroundMusic(false); }
void ComAudio::pauseBackgroundMusic() { engine()->pauseBackgroundMusic(); }
void ComAudio::resumeBackgroundMusic() { engine()->resumeBackgroundMusic(); }
void ComAudio::rewindBackgroundMusic() { engine()->rewindBackgroundMusic(); }
bool ComAudio::willPlayBackgroundMusic() { return engine()->willPlayBackgroundMusic(); }
bool ComAudio::isBackgroundMusicPlaying() { return engine()->isBackgroundMusicPlaying(); }
float ComAudio::getBackgroundMusicVolume() { return engine()->getBackgroundMusicVolume(); }
void ComAudio::setBackgroundMusicVolume(float volume) { engine()->setBackgroundMusicVolume(volume); }
float ComAudio::getEffectsVolume() { return engine()->getEffectsVolume(); }
void ComAudio::setEffectsVolume(float volume) { engine()->setEffectsVolume(volume); }

uint32_t ComAudio::playEffect(const char* path, bool loop) {
    return engine()->playEffect(orEmpty(path), loop, 1.0f, 0.0f, 1.0f);
}
uint32_t ComAudio::playEffect(const char* path) { return playEffect(path, false); }
uint32_t ComAudio::playEffect() { return playEffect(_filePath.c_str(), _loop); }

void ComAudio::pauseEffect(uint32_t soundId) { engine()->pauseEffect(soundId); }
void ComAudio::pauseAllEffects() { engine()->pauseAllEffects(); }
void ComAudio::resumeEffect(uint32_t soundId) { engine()->resumeEffect(soundId); }
void ComAudio::resumeAllEffects() { engine()->resumeAllEffects(); }
void ComAudio::stopEffect(uint32_t soundId) { engine()->stopEffect(soundId); }
void ComAudio::stopAllEffects() { engine()->stopAllEffects(); }

// Shares _filePath with the music preload: whichever preload ran last decides what the play calls
// without a path use.
void ComAudio::preloadEffect(const char* path) {
    engine()->preloadEffect(orEmpty(path));
    setFile(path);
    _loop = false;
}

void ComAudio::unloadEffect(const char* path) { engine()->unloadEffect(orEmpty(path)); }

// orEmpty matters here because assigning a null pointer to a std::string is undefined; null clears
// the file instead.
void ComAudio::setFile(const char* path) { _filePath = orEmpty(path); }

// Only the latest id is kept: after two starts, stop acts on the second effect.
void ComAudio::start() { _startedSoundId = playEffect(); }
void ComAudio::stop() { stopEffect(_startedSoundId); }

// The name is already set when a later check fails. An empty path counts as success for a binary
// record and as failure for a JSON one; with a path present, a class name other than the two
// handled below fails.
bool ComAudio::serialize(void* r) {
    ComRecord rec;
    if (!readComRecord(static_cast<SerData*>(r), 4, rec)) return false;
    if (!rec.hasFile || rec.resourceType != 0) return false;
    setName(rec.comName);
    const bool loop = rec.loop != 0;
    // Binary files write an empty path for a component with no sound yet.
    if (rec.file.empty()) return !rec.json;
    const std::string path = cairn::FileUtils::getInstance()->fullPathForFilename(rec.file);
    if (rec.className == "CCBackgroundAudio") {
        preloadBackgroundMusic(path.c_str());
        // Must follow the preload, which has just reset _loop to false.
        _loop = loop;
        engine()->playBackgroundMusic(path.c_str(), loop);
        return true;
    }
    if (rec.className == "CCComAudio") {
        preloadEffect(path.c_str());
        return true;
    }
    return false;
}

CAIRN_REGISTER_STUDIO_TYPE(ComAudio, "ComAudio");

}  // namespace studio
