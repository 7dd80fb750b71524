/*
 * Builds one shared audio manager under a class-wide lock, on the caller's thread or on a queue
 * worker, and passes playback calls to two long sources that each wrap a platform player. A source
 * records paused and stopped flags next to its player, and those flags decide later whether a
 * resume has an effect. The mode selects the session category and whether music may play, and is
 * applied again when the application becomes active after a resign. An interruption switches the
 * session and the sound engine's context off; its end brings both back, retrying the session on a
 * thread that is joined before another starts.
 */
#include "audio/simple/CDAudioManager.h"

#include <chrono>
#include <new>

#include "audio/AudioContext.h"
#include "audio/simple/CDUtilities.h"
#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

namespace cairn {

const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

namespace cdaudiomanager {

const char* const kSecondInstance = "Attempted to allocate a second instance of a singleton.";

// Allocated once and never freed, so the lock stays usable while statics are destroyed at exit. It
// is recursive because sharedManager holds it while calling allocInstance, and initAsynchronously
// while calling configure, and both lock it again.
std::recursive_mutex& classLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

CDAudioManager* g_sharedManager = nullptr;
bool g_configured = false;
int g_configuredMode = kCDModeEffectsAndMusicUnlessOtherAudio;
// Atomic so that sharedManagerState can read it without the class lock. Ending the manager leaves
// it as it is; only resetForTesting puts it back to None.
std::atomic<int> g_managerState{kCDManagerStateNone};
std::atomic<double> g_retryInterval{0.5};

// The queue of the asynchronous start; kept so a later start waits for it.
std::unique_ptr<os::OperationQueue>& startQueue() {
    static std::unique_ptr<os::OperationQueue> q;
    return q;
}

// Logs when the script layer does not take the message, and then returns: callers have to leave by
// themselves after a failed assertion.
void assertFailed(const char* msg) {
    if (!cc_assert_script_compatible(msg)) log("Assert failed: %s", msg);
}

}  // namespace cdaudiomanager

// ---- CDLongAudioSource ----

CDLongAudioSource* CDLongAudioSource::create() {
    auto* source = new (std::nothrow) CDLongAudioSource;
    if (source && source->init()) {
        source->autorelease();
        return source;
    }
    delete source;
    return nullptr;
}

bool CDLongAudioSource::init() {
    _state = kCDLongSourceUnloaded;
    _volume = 1.0f;
    _numberOfLoops = 0;
    _enabled = true;
    return true;
}

CDLongAudioSource::~CDLongAudioSource() = default;

// Clears _stopped as well as _paused, so a resume after this does start the player, from position
// 0.
void CDLongAudioSource::returnToStart() {
    _paused = false;
    if (_player) {
        _player->pause();
        _player->setCurrentTime(0.0);
    }
    _stopped = false;
}

// A new path replaces the player, while the path already loaded only goes back to the start. The
// state becomes loaded even when the file gave no player, which is why the other methods test
// _player too.
void CDLongAudioSource::load(const std::string& path) {
    if (_state == kCDLongSourceLoaded && path == _filePath) {
        // Reloading the track playing keeps its player; it must not start
        // it (the play that usually follows does).
        returnToStart();
    } else {
        _player.reset();
        _filePath = path;
        std::string error;
        _player = os::AudioPlayer::createWithContentsOfFile(CDUtilities::fullPathFromRelativePath(path), &error);
        if (_player) {
            _player->prepareToPlay();
            _player->setDelegate(this);
            // Only a newly opened file is announced; going back to the start of the same path is
            // not.
            if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
        } else {
            log("CDLongAudioSource: cannot load '%s': %s", path.c_str(), error.c_str());
        }
    }
    // Volume and loop count live in the source, so values set before loading, or for an earlier
    // track, carry over to the new player.
    if (_player) {
        _player->setVolume(_volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _state = kCDLongSourceLoaded;
}

void CDLongAudioSource::play() {
    // A disabled source ignores the call before any flag changes. Otherwise clearing _systemPaused
    // takes the source out of the resign handling, so becoming active will not resume it a second
    // time.
    if (!_enabled) return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player) _player->play();
}

void CDLongAudioSource::stop() {
    _paused = false;
    // Blocks resume until play, rewind or a return to the start clears the flag.
    _stopped = true;
    if (_player) _player->stop();
}

void CDLongAudioSource::pause() {
    _paused = true;
    if (_player) _player->pause();
}

void CDLongAudioSource::rewind() {
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        _player->play();
    }
    _stopped = false;
}

void CDLongAudioSource::resume() {
    // After pause, resume continues; after pause and then stop it does nothing, because stop left
    // _stopped set.
    if (_stopped) return;
    _paused = false;
    if (_player) _player->play();
}

bool CDLongAudioSource::isPlaying() const {
    if (_state == kCDLongSourceUnloaded || !_player) return false;
    return _player->isPlaying();
}

void CDLongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted the value is only stored. With volume 1, then mute, then setVolume(0.3), the
    // player stays at 0 and unmuting gives it 0.3.
    if (_state == kCDLongSourceLoaded && !_mute && _player) _player->setVolume(volume);
}

void CDLongAudioSource::setMute(bool mute) {
    if (mute == _mute) return;
    if (_player) _player->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // The pause silences the player and returnToStart then clears the flags and the position.
    // Enabling again starts nothing; it only lets play work.
    if (!enabled) {
        pause();
        returnToStart();
    }
}

void CDLongAudioSource::setNumberOfLoops(int64_t loops) {
    if (_player) _player->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(os::AudioPlayer*, bool) {
    if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(os::AudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(os::AudioPlayer* player) {
    if (!player) return;
    // Background music stays silent after an interruption if the current mode does not allow it;
    // other sources play on without asking. The class lock keeps end from taking the manager away
    // during the check, and is released before the player starts.
    if (_backgroundMusic) {
        std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
        if (cdaudiomanager::g_sharedManager && !cdaudiomanager::g_sharedManager->willPlayBackgroundMusic()) return;
    }
    player->play();
}

// ---- CDAudioManager: the singleton ----

CDAudioManager* CDAudioManager::allocInstance() {
    std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
    if (cdaudiomanager::g_sharedManager) {
        cdaudiomanager::assertFailed(cdaudiomanager::kSecondInstance);
        return nullptr;
    }
    // The new manager is not registered here: sharedManager stores it only after init has
    // succeeded.
    return new (std::nothrow) CDAudioManager;
}

CDAudioManager* CDAudioManager::sharedManager() {
    // Held for the whole build, so a call made during an asynchronous start waits for the worker
    // and gets the same manager. If init fails the pointer stays null and the next call tries
    // again.
    std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
    if (!cdaudiomanager::g_sharedManager) {
        if (!cdaudiomanager::g_configured) cdaudiomanager::g_configuredMode = kCDModeEffectsAndMusicUnlessOtherAudio;
        CDAudioManager* manager = allocInstance();
        if (!manager) return nullptr;
        if (!manager->init(cdaudiomanager::g_configuredMode)) {
            manager->release();
            return nullptr;
        }
        // Pointer and state are set before the notice goes out, so a handler calling sharedManager
        // on this thread re-enters the lock and gets this manager instead of building another.
        cdaudiomanager::g_sharedManager = manager;
        cdaudiomanager::g_managerState.store(kCDManagerStateReady);
        os::NoticeCenter::shared().post(kCDN_AudioManagerInitialised);
    }
    return cdaudiomanager::g_sharedManager;
}

int CDAudioManager::sharedManagerState() { return cdaudiomanager::g_managerState.load(); }

void CDAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
    // A second call, or one made after the manager is ready, returns here and its mode is ignored.
    // Since the state changes to Starting under the lock, two quick calls queue a single build.
    if (cdaudiomanager::g_managerState.load() != kCDManagerStateNone) return;
    cdaudiomanager::g_managerState.store(kCDManagerStateStarting);
    configure(mode);
    auto& queue = cdaudiomanager::startQueue();
    if (!queue) queue.reset(new os::OperationQueue);
    queue->addOperation([] { CDAsynchInitialiser().main(); });
}

void CDAudioManager::waitForAsynchronousStart() {
    os::OperationQueue* queue = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
        queue = cdaudiomanager::startQueue().get();
    }
    // Waits without the class lock: the worker needs that lock in sharedManager, and waiting while
    // holding it would deadlock.
    if (queue) queue->waitUntilAllOperationsAreFinished();
}

void CDAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
    // Read only when a manager is built; one that already exists keeps its mode.
    cdaudiomanager::g_configuredMode = mode;
    cdaudiomanager::g_configured = true;
}

void CDAudioManager::end() {
    // A build still under way must finish first, or it would install a manager after the pointer
    // was cleared. The release happens outside the lock, when sharedManager can no longer hand the
    // old manager out.
    waitForAsynchronousStart();
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
        manager = cdaudiomanager::g_sharedManager;
        cdaudiomanager::g_sharedManager = nullptr;
    }
    if (manager) manager->release();
}

void CDAudioManager::resetForTesting() {
    // Comes before the state returns to None, so no earlier asynchronous start is still running
    // when a new one becomes possible.
    end();
    std::lock_guard<std::recursive_mutex> lock(cdaudiomanager::classLock());
    cdaudiomanager::g_configured = false;
    cdaudiomanager::g_configuredMode = kCDModeEffectsAndMusicUnlessOtherAudio;
    cdaudiomanager::g_managerState.store(kCDManagerStateNone);
    cdaudiomanager::g_retryInterval.store(0.5);
}

void CDAudioManager::setActivationRetryIntervalForTesting(double seconds) {
    cdaudiomanager::g_retryInterval.store(seconds);
}

void CDAsynchInitialiser::main() {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // The queue's worker outlives the manager: it must not keep the sound
    // engine's context bound.
    if (manager && manager->soundEngine())
        experimental::audiocontext::unbindThreadFrom(manager->soundEngine()->openALContext());
}

// ---- CDAudioManager: the instance ----

bool CDAudioManager::init(int mode) {
    os::AudioSession::shared().observeInterruption(this, [this](int type) { handleInterruption(type); });
    _mode = mode;
    _completionListener = nullptr;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    _isObservingAppEvents = false;
    _enabled = true;
    setMode(mode);
    _soundEngine = new (std::nothrow) CDSoundEngine;
    // A false return here or in the loop leaves some members null. sharedManager then releases the
    // manager, and the destructor copes with such a half-built one.
    if (!_soundEngine || !_soundEngine->init()) return false;
    for (int i = 0; i < 2; ++i) {
        _channels[i] = new (std::nothrow) CDLongAudioSource;
        if (!_channels[i] || !_channels[i]->init()) return false;
        // Only channel 0 is marked, so only its return from an interruption depends on
        // willPlayBackgroundMusic.
        _channels[i]->setBackgroundMusic(i == 0);
    }
    _backgroundMusic = _channels[0];
    // The manager is made the delegate of channel 0 alone, so the end of a track on channel 1 does
    // not call the completion listener.
    _backgroundMusic->setDelegate(this);
    os::NoticeCenter::shared().observe(kCDN_BadAlContext, this, [this](const os::Notice&) { badAlContextHandler(); });
    return true;
}

CDAudioManager::~CDAudioManager() {
    // The retry thread captures this manager and must be joined before its members go.
    stopActivationRetries();
    if (_backgroundMusic) stopBackgroundMusic();
    CC_SAFE_RELEASE_NULL(_soundEngine);
    os::AudioSession::shared().removeObserver(this);
    os::NoticeCenter::shared().removeObserver(this);
    audioSessionSetActive(false);
    // _backgroundMusic is a second pointer to channel 0 without a reference of its own, so it is
    // only cleared afterwards, not released.
    for (auto*& channel : _channels) CC_SAFE_RELEASE_NULL(channel);
    _backgroundMusic = nullptr;
}

void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
        case kCDModeEffectsOnly:
            _audioSessionCategory = os::AudioSessionCategory::Ambient;
            _willPlayBackgroundMusic = false;
            break;
        case kCDModeEffectsAndMusic:
            _audioSessionCategory = os::AudioSessionCategory::SoloAmbient;
            _willPlayBackgroundMusic = true;
            break;
        case kCDModeMediaPlayback:
            _audioSessionCategory = os::AudioSessionCategory::Playback;
            _willPlayBackgroundMusic = true;
            break;
        case kCDModePlayAndRecord:
            _audioSessionCategory = os::AudioSessionCategory::PlayAndRecord;
            _willPlayBackgroundMusic = true;
            break;
        // Covers mode 2 and any unknown value. The answer depends on the moment: with other audio
        // playing it gives Ambient and no music, otherwise SoloAmbient with music.
        // applicationDidBecomeActive asks again, so it can change between two activations.
        default: {
            const bool other = isOtherAudioPlaying();
            _audioSessionCategory = other ? os::AudioSessionCategory::Ambient : os::AudioSessionCategory::SoloAmbient;
            _willPlayBackgroundMusic = !other;
            break;
        }
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::audioSessionSetCategory(os::AudioSessionCategory category) {
    return os::AudioSession::shared().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    const bool ok = os::AudioSession::shared().setActive(active);
    // A refused request leaves the last known state. The field is atomic because the retry thread
    // also gets here.
    if (ok) _audioSessionActive = active;
    return ok;
}

bool CDAudioManager::isOtherAudioPlaying() const { return os::AudioSession::shared().isOtherAudioPlaying(); }

bool CDAudioManager::isDeviceMuted() const {
    std::string route;
    // A route that cannot be read counts as muted, just like an empty one.
    if (!os::AudioSession::shared().route(&route)) return true;
    return route.empty();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel > 1) return nullptr;
    return _channels[channel];
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::setMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    _soundEngine->setMute(mute);
    // Unmuting gives the channels their volume back but starts nothing: music requested while
    // muted was loaded and not played, and needs another play call.
    for (auto* channel : _channels) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto* channel : _channels) channel->setEnabled(enabled);
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { _backgroundMusic->load(filePath); }

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    _backgroundMusic->load(filePath);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // The track and its loop count are in place even when the mode or mute forbids playing. Asking
    // for the same path again restarts it from 0, since load went back to the start.
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic() { _backgroundMusic->stop(); }

void CDAudioManager::pauseBackgroundMusic() { _backgroundMusic->pause(); }

void CDAudioManager::rewindBackgroundMusic() { _backgroundMusic->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
    // Needs the paused flag, which stop clears, so stopped music is not brought back here.
    if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->paused()) _backgroundMusic->resume();
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return _backgroundMusic->isPlaying(); }

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    _completionListener = std::move(listener);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (_completionListener) {
        // A copy: the listener may replace itself.
        auto listener = _completionListener;
        listener();
    }
}

void CDAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    // The handlers are registered once, as a second registration would run each of them twice.
    // Passing false later does not remove them; it only changes the behavior they apply.
    if (!_isObservingAppEvents && autoHandle) {
        auto& center = os::NoticeCenter::shared();
        center.observe(os::kWillResignActiveNotice, this, [this](const os::Notice&) { applicationWillResignActive(); });
        center.observe(os::kDidBecomeActiveNotice, this, [this](const os::Notice&) { applicationDidBecomeActive(); });
        center.observe(os::kWillTerminateNotice, this, [this](const os::Notice&) { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = behavior;
}

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Used whatever the mode is; _mode is untouched so that becoming active can restore its
    // category.
    audioSessionSetCategory(os::AudioSessionCategory::Ambient);
    if (_resignBehavior == kCDResignStop) {
        for (auto* channel : _channels) channel->stop();
    } else if (_resignBehavior == kCDResignPauseAndResume) {
        for (auto* channel : _channels) {
            // Keeps a second resign, without an activation between, from losing the mark: the
            // channel is no longer playing by then and would fall into the branch that stops it.
            if (channel->systemPaused()) continue;
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->setSystemPauseLocation(
                    channel->audioSourcePlayer() ? channel->audioSourcePlayer()->currentTime() : 0.0);
                channel->pause();
            } else {
                channel->setSystemPaused(false);
                // Sets _stopped, so a channel that was not playing, one paused earlier included,
                // ignores resume until it is played or rewound.
                channel->stop();
            }
        }
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    if (!_resigned) return;
    _resigned = false;
    // Must precede the loop, because it recomputes _willPlayBackgroundMusic. In mode 2, other
    // audio that began in the meantime keeps the channels paused, and their marks remain for a
    // later activation.
    setMode(_mode);
    if (_resignBehavior == kCDResignPauseAndResume && _willPlayBackgroundMusic) {
        for (auto* channel : _channels) {
            if (!channel->systemPaused()) continue;
            channel->resume();
            channel->setSystemPaused(false);
        }
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::handleInterruption(int type) {
    if (type == os::kAudioSessionInterruptionEnded)
        audioSessionResumed();
    else if (type == os::kAudioSessionInterruptionBegan)
        audioSessionInterrupted();
    else
        log("Audio Session Interruption Notification case default.");
}

void CDAudioManager::audioSessionInterrupted() {
    // Testing and setting in one step means a repeated "began" is handled once.
    if (_interrupted.exchange(true)) return;
    // Otherwise a retry left from the previous interruption could activate the session again after
    // the next line.
    stopActivationRetries();
    audioSessionSetActive(false);
    if (_soundEngine->contextIsCurrent()) _soundEngine->switchContextOff();
}

void CDAudioManager::audioSessionResumed() {
    // The end notice and badAlContextHandler can both arrive, perhaps on different threads; only
    // the first to clear the flag does the work.
    if (!_interrupted.exchange(false)) return;
    // Effects come back at once; the session's activation may follow later.
    if (!_soundEngine->contextIsCurrent()) _soundEngine->switchContextOn();
    if (audioSessionSetActive(true)) return;
    // Joins any earlier thread, since assigning to a std::thread that is still joinable terminates
    // the program.
    stopActivationRetries();
    std::lock_guard<std::mutex> lock(_retryMutex);
    _retryCancel = false;
    _retryThread = std::thread([this] {
        const auto interval = std::chrono::duration<double>(cdaudiomanager::g_retryInterval.load());
        for (int i = 0; i < kActivationRetries; ++i) {
            {
                std::unique_lock<std::mutex> wait(_retryMutex);
                // The wait gives up the mutex while sleeping and returns true as soon as a cancel
                // is seen. It comes before each attempt because one has just failed: with 0.5 s
                // and ten rounds the thread gives up after about 5 s.
                if (_retryWake.wait_for(wait, interval, [this] { return _retryCancel; })) return;
            }
            if (audioSessionSetActive(true)) return;
        }
        log("CDAudioManager: the audio session did not become active again");
    });
}

void CDAudioManager::stopActivationRetries() {
    std::thread retry;
    {
        std::lock_guard<std::mutex> lock(_retryMutex);
        _retryCancel = true;
        // Moved out under the lock but joined outside it, since the thread needs the mutex to wake
        // and see the cancel. A second call finds an empty thread and joins nothing. Never call
        // this on the retry thread, which would join itself.
        retry = std::move(_retryThread);
    }
    _retryWake.notify_all();
    if (retry.joinable()) retry.join();
}

void CDAudioManager::waitForActivationRetries() {
    std::thread retry;
    {
        std::lock_guard<std::mutex> lock(_retryMutex);
        // Like stopActivationRetries but without the cancel, so the attempts run to success or to
        // the last one.
        retry = std::move(_retryThread);
    }
    if (retry.joinable()) retry.join();
}

void CDAudioManager::badAlContextHandler() {
    // Acts only while an interruption is still marked. audioSessionResumed clears the mark, so an
    // end notice that arrives later does nothing.
    if (_interrupted.load() && !_soundEngine->contextIsCurrent()) audioSessionResumed();
}

}  // namespace cairn
