/*
 * Plays sounds through a fixed set of OpenAL sources, one per player, with one shared cache per
 * file path. A play takes a free source, finds or creates the cache, and registers a callback that
 * starts the player once the cache is ready; the decode itself runs as a task on the front's
 * workers. The scheduled update finds players that were stopped or reached their end and retires
 * them, which returns the source and removes the front's record. Tasks hold plain pointers to
 * caches, so a cache whose decode is still running is set aside at its address and destroyed
 * later. The session handler switches the context off and on around audio interruptions.
 */
#include "audio/AudioEngineImpl.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "audio/AudioContext.h"
#include "audio/AudioEngine.h"
#include "audio/AudioLog.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "platform/AppLifecycle.h"
#include "platform/AudioSession.h"
#include "platform/RunLoop.h"

namespace cairn {
namespace experimental {

// File-local: the name says so, since unity builds join sources.
constexpr const char* kAudioEngineImplTag = "AudioEngine-inl";

// The device and context of the one live engine, null when there is none. Teardown resets both,
// and the destructor relies on null to skip what was not opened.
static ALCdevice* s_ALDevice = nullptr;
static ALCcontext* s_ALContext = nullptr;
// True from the beginning of an interruption to its end. The two flags below carry work over to
// the next change of activity: switching on after an interruption that ended while inactive, and
// switching off after one that began while active.
static bool s_sessionInterrupted = false;
static bool s_resumeOnBecomingActive = false;
static bool s_pauseOnResignActive = false;

static bool audioEngineImplAppIsActive() { return os::AppLifecycle::shared().state() == os::AppState::Active; }

// Watches the audio session and the application's activity. Both kinds of
// notice arrive on the main thread, so pausing and resuming the Director
// here is safe.
class AudioEngineSessionHandler {
public:
    // All observers are registered under this object's address, which the destructor uses to
    // remove them; the callbacks capture it and must not outlive it.
    AudioEngineSessionHandler() {
        os::AudioSession::shared().observeInterruption(this, [this](int type) { handleInterruption(type); });
        os::NoticeCenter::shared().observe(os::kWillResignActiveNotice, this,
                                           [this](const os::Notice&) { willResignActive(); });
        os::NoticeCenter::shared().observe(os::kDidBecomeActiveNotice, this,
                                           [this](const os::Notice&) { didBecomeActive(); });
        if (!os::AudioSession::shared().setCategory(os::AudioSessionCategory::Ambient))
            audioLog('E', kAudioEngineImplTag, 122, "Fail to set audio session.");
    }
    ~AudioEngineSessionHandler() {
        os::AudioSession::shared().removeObserver(this);
        os::NoticeCenter::shared().removeObserver(this);
    }
    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

private:
    // Began and ended each split on whether the application is active. A beginning switches the
    // context off at once when inactive, else at the next resign; an end switches it on at once
    // when active, else at the next activation.
    void handleInterruption(int type) {
        if (type == os::kAudioSessionInterruptionBegan) {
            s_sessionInterrupted = true;
            if (!audioEngineImplAppIsActive()) {
                audioLog('D', kAudioEngineImplTag, 142,
                         "AVAudioSessionInterruptionTypeBegan, application != UIApplicationStateActive, "
                         "alcMakeContextCurrent(nullptr)");
                audiocontext::switchOff();
            } else {
                audioLog('D', kAudioEngineImplTag, 147,
                         "AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, "
                         "pauseOnResignActive = true");
                s_pauseOnResignActive = true;
            }
        } else if (type == os::kAudioSessionInterruptionEnded) {
            s_sessionInterrupted = false;
            if (!audioEngineImplAppIsActive()) {
                audioLog('D', kAudioEngineImplTag, 170,
                         "AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, "
                         "resumeOnBecomingActive = true");
                s_resumeOnBecomingActive = true;
            } else {
                audioLog('D', kAudioEngineImplTag, 158,
                         "AVAudioSessionInterruptionTypeEnded, application == UIApplicationStateActive, "
                         "alcMakeContextCurrent(s_ALContext)");
                // The session is activated before the context is switched on, the same order as in
                // didBecomeActive.
                os::AudioSession::shared().setActive(true);
                audiocontext::switchOn();
                // The Director may have been paused by didBecomeActive, when the application came
                // back during the interruption; this end of the interruption lets it run again.
                if (Director::getInstance()->isPaused()) {
                    audioLog('D', kAudioEngineImplTag, 164,
                             "AVAudioSessionInterruptionTypeEnded, director was paused, try to resume it.");
                    Director::getInstance()->resume();
                }
            }
        }
    }

    void willResignActive() {
        audioLog('D', kAudioEngineImplTag, 177, "UIApplicationWillResignActiveNotification");
        if (s_pauseOnResignActive) {
            // Cleared as it is used, so a later resign without a new interruption leaves the
            // context on.
            s_pauseOnResignActive = false;
            audioLog('D', kAudioEngineImplTag, 181,
                     "UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)");
            audiocontext::switchOff();
        }
    }

    void didBecomeActive() {
        audioLog('D', kAudioEngineImplTag, 187, "UIApplicationDidBecomeActiveNotification");
        if (s_resumeOnBecomingActive) {
            s_resumeOnBecomingActive = false;
            audioLog('D', kAudioEngineImplTag, 191,
                     "UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)");
            if (os::AudioSession::shared().setCategory(os::AudioSessionCategory::Ambient)) {
                os::AudioSession::shared().setActive(true);
                audiocontext::switchOn();
            } else {
                audioLog('E', kAudioEngineImplTag, 195, "Fail to set audio session.");
            }
        } else if (s_sessionInterrupted) {
            audioLog('D', kAudioEngineImplTag, 203, "Audio session is still interrupted, pause director!");
            Director::getInstance()->pause();
        }
    }
};

AudioEngineImpl::AudioEngineImpl() = default;

// Stops the players but deletes nothing and leaves the map whole. It holds the mutex that _play2d
// takes, so a start cannot be looked up halfway through.
void AudioEngineImpl::stopStreamsForExit() {
    std::lock_guard<std::mutex> lock(_threadMutex);
    for (auto& entry : _audioPlayers) entry.second->destroy();
}

// Takes the place of the destructor when workers are still busy: the players go, while the caches
// and the open device and context stay for the decodes. The object itself must stay allocated
// afterwards, since the running tasks point into its cache map.
void AudioEngineImpl::leaveToRunningDecodes() {
    if (_scheduler) _scheduler->unschedule(CC_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
    // Marks the update as not scheduled, matching the unschedule above.
    _lazyInitLoop = true;
    audiocontext::bindThreadForTeardown();
    // Tells the decodes that their result is no longer wanted. Caches set aside earlier already
    // had this flag set by letGo.
    for (auto& entry : _audioCaches) entry.second._flags->destroyed.store(true);
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        for (auto& entry : _audioPlayers) delete entry.second;
        _audioPlayers.clear();
    }
    // As after a teardown, no engine is live; the decodes keep the context
    // they bound for their task, and a new engine opens its own.
    audiocontext::unbindThread();
    // The device and context are forgotten here, not closed, so the next init can open its own
    // pair without touching the ones in use.
    alcMakeContextCurrent(nullptr);
    audiocontext::setContext(nullptr);
    s_ALContext = nullptr;
    s_ALDevice = nullptr;
    _sessionHandler.reset();
}

AudioEngineImpl::~AudioEngineImpl() {
    // Unscheduled first, so the scheduler holds no call into an object that is being destroyed.
    if (_scheduler) _scheduler->unschedule(CC_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
    audiocontext::bindThreadForTeardown();

    // Players first: their streaming threads read the caches and the
    // sources that go away below.
    for (auto& entry : _audioPlayers) {
        entry.second->destroy();
        delete entry.second;
    }
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        _audioPlayers.clear();
    }

    // The pool has stopped with every worker out of its loop (the engine
    // is left to its decodes otherwise): no decode runs, so no cache waits.
    if (s_ALContext) {
        // OpenAL refuses to delete a buffer that is still attached to a source, so the sources go
        // before the caches and any buffers those hold.
        alDeleteSources(kMaxSources, _alSources);
        _audioCaches.clear();
        _letGoCaches.clear();
        audiocontext::unbindThread();
        // A context must not be current when it is destroyed, so it is released from this thread
        // beforehand.
        alcMakeContextCurrent(nullptr);
        audiocontext::setContext(nullptr);
        alcDestroyContext(s_ALContext);
    }
    // Covers an engine without a context; after the branch above the containers are already empty
    // and this does nothing.
    _audioCaches.clear();
    _letGoCaches.clear();
    // Closed last, because a device cannot be closed while it still has a context.
    if (s_ALDevice) alcCloseDevice(s_ALDevice);
    // Nothing may point at the closed device and the destroyed context: a
    // failing init after this would otherwise destroy them a second time.
    s_ALContext = nullptr;
    s_ALDevice = nullptr;
    _sessionHandler.reset();
}

ALCdevice* AudioEngineImpl::device() { return s_ALDevice; }
ALCcontext* AudioEngineImpl::context() { return s_ALContext; }

// Answers false at the first step that fails and cleans nothing up itself: the caller deletes the
// object, and the destructor releases whatever was opened by then.
bool AudioEngineImpl::init() {
    if (!_sessionHandler) _sessionHandler.reset(new AudioEngineSessionHandler);

    s_ALDevice = alcOpenDevice(nullptr);
    if (!s_ALDevice) return false;

    s_ALContext = alcCreateContext(s_ALDevice, nullptr);
    if (!s_ALContext) return false;
    alcMakeContextCurrent(s_ALContext);
    audiocontext::setContext(s_ALContext);
    audiocontext::bindMainThread();

    // Reading the error also clears it, so the check below reports on generating the sources and
    // not on something earlier.
    alGetError();
    alGenSources(kMaxSources, _alSources);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kAudioEngineImplTag, 292, "%s:generating sources failed! error = %x",
                 "bool cairn::experimental::AudioEngineImpl::init()", error);
        return false;
    }
    // This OpenAL has no buffers-processed notification: streaming threads
    // refill on their 75 ms wait.
    for (ALuint source : _alSources) _unusedSourcesPool.push_back(source);

    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);

    // Set at the very end of a successful init, which is why the teardown paths test it for null.
    _scheduler = Director::getInstance()->getScheduler();
    audioLog('I', kAudioEngineImplTag, 364, "OpenAL was initialized successfully!");
    return true;
}

// The first request for a path creates its cache and queues one decode; later requests find the
// entry and join it. The pointer returned stays good while the map grows, and also when the entry
// is set aside by letGo.
AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback) {
    audiocontext::bindMainThread();
    AudioCache* cache = nullptr;
    auto it = _audioCaches.find(filePath);
    if (it != _audioCaches.end()) {
        cache = &it->second;
    } else {
        // Builds the cache in place inside the map node, since the task and the players keep its
        // address.
        auto inserted =
            _audioCaches.emplace(std::piecewise_construct, std::forward_as_tuple(filePath), std::forward_as_tuple());
        cache = &inserted.first->second;
        cache->_fileFullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
        const unsigned int cacheId = cache->getId();
        // The ticket tells the cache when the pool drops the task unrun, so
        // its teardown does not wait for a decode that never comes.
        struct Ticket {
            // Shared with the cache but not owned by it alone, so the task can read the flags even
            // when the cache no longer exists.
            std::shared_ptr<AudioCache::TaskFlags> flags;
            bool ran = false;
            ~Ticket() {
                if (!ran) flags->readTaskSkipped.store(true);
            }
        };
        // Queued before the decode starts: a decode that ends at once on a
        // worker must still answer on the next update, not here.
        if (callback) cache->_loadCallbacks.push_back(std::move(callback));
        // Emptied so that the check after this block does not register the same callback again; a
        // moved-from function has no guaranteed state.
        callback = nullptr;
        // std::function copies what it holds, so the ticket is shared: its destructor runs once,
        // when the last copy of the task is gone, and not for each copy made on the way into the
        // queue.
        auto ticket = std::make_shared<Ticket>();
        ticket->flags = cache->taskFlags();
        AudioEngine::addTask([cache, cacheId, ticket] {
            // Set before anything else, so from here the ticket's destructor stays silent and the
            // task reports for itself.
            ticket->ran = true;
            // The cache may have been let go while the task waited in the queue. The task then
            // marks itself as skipped and leaves without using the cache pointer.
            if (ticket->flags->destroyed.load()) {
                ticket->flags->readTaskSkipped.store(true);
                return;
            }
            // Scoped to the task: the context is bound for the decode and given up when the task
            // returns.
            audiocontext::ThreadBinding binding;
            cache->readDataTask(cacheId);
        });
    }
    // Reached with a callback when the cache already existed, so its decode may be waiting,
    // running or over.
    if (callback) cache->addLoadCallback(callback);
    return cache;
}

// Takes a source, makes a player, ties it to the cache and registers the start. The id is returned
// before the sound is known to play; a failed load shows up later, when update retires the player.
int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume) {
    if (!s_ALDevice) return AudioEngine::INVALID_AUDIO_ID;
    audiocontext::bindMainThread();
    if (_unusedSourcesPool.empty()) return AudioEngine::INVALID_AUDIO_ID;
    const ALuint source = _unusedSourcesPool.front();
    _unusedSourcesPool.pop_front();

    auto* player = new (std::nothrow) AudioPlayer;
    if (!player) {
        // Put back where it was taken from, so a failed allocation does not cost a source.
        _unusedSourcesPool.push_front(source);
        return AudioEngine::INVALID_AUDIO_ID;
    }
    player->_alSource = source;
    player->_loop.store(loop);
    player->_volume = volume;

    AudioCache* cache = preload(filePath, nullptr);
    player->setCache(cache);

    const int audioID = _currentAudioID;
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        // Entered before the play callback is registered, because the callback looks the player up
        // by id. The lock ends first as well: _play2d takes the same mutex, which must not be
        // locked twice by one thread.
        _audioPlayers[audioID] = player;
    }
    cache->addPlayCallback([this, cache, audioID] { _play2d(cache, audioID); });
    scheduleUpdate();
    // Counted up after a successful start, so refused plays use up no number.
    return _currentAudioID++;
}

void AudioEngineImpl::scheduleUpdate() {
    // _lazyInitLoop is true while no update is scheduled, so repeated calls do not schedule it
    // twice.
    if (!_lazyInitLoop || !_scheduler) return;
    _lazyInitLoop = false;
    // Every 0.05 seconds, so the end of a sound is noticed about 20 times a second.
    _scheduler->schedule(CC_SCHEDULE_SELECTOR(AudioEngineImpl::update), this, 0.05f, CC_REPEAT_FOREVER, 0.0f, false);
}

// Runs when the cache has an outcome. The player is looked up by id and not captured, since the
// sound may have been stopped before its file was loaded.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioID) {
    if (!cache->destroyed() && cache->state() == AudioCache::LoadState::READY) {
        std::lock_guard<std::mutex> lock(_threadMutex);
        auto it = _audioPlayers.find(audioID);
        if (it != _audioPlayers.end() && it->second->play2d()) {
            // Passed to the scheduler's queue instead of called directly: if this runs inside the
            // front's play2d, the record for the id does not exist yet and a direct call would
            // find nothing. It also keeps the front's maps on the main thread.
            _scheduler->performFunctionInMainThread([audioID] { AudioEngine::markPlaying(audioID); });
        }
    } else {
        audioLog('D', kAudioEngineImplTag, 463, "AudioEngineImpl::_play2d, cache was destroyed or not ready!");
        std::lock_guard<std::mutex> lock(_threadMutex);
        auto it = _audioPlayers.find(audioID);
        // Marks the player and leaves it in the map; the next update retires it without a finish
        // callback.
        if (it != _audioPlayers.end()) it->second->_removeByAudioEngine.store(true);
    }
}

AudioPlayer* AudioEngineImpl::playerForTesting(int audioID) const {
    auto it = _audioPlayers.find(audioID);
    return it == _audioPlayers.end() ? nullptr : it->second;
}

AudioCache* AudioEngineImpl::cacheForTesting(const std::string& filePath) {
    auto it = _audioCaches.find(filePath);
    return it == _audioCaches.end() ? nullptr : &it->second;
}

void AudioEngineImpl::setVolume(int audioID, float volume) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return;
    audiocontext::bindMainThread();
    AudioPlayer* player = it->second;
    // Stored in every case. The source's gain is changed here just for a player that is ready.
    player->_volume = volume;
    if (player->isReady()) {
        alSourcef(player->_alSource, AL_GAIN, volume);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            audioLog('E', kAudioEngineImplTag, 494, "%s: audio id = %d, error = %x",
                     "void cairn::experimental::AudioEngineImpl::setVolume(int, float)", audioID, error);
    }
}

void AudioEngineImpl::setLoop(int audioID, bool loop) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return;
    audiocontext::bindMainThread();
    AudioPlayer* player = it->second;
    // Before the start there is nothing to change on the source, so the wish is stored in the
    // player.
    if (!player->isReady()) {
        player->_loop.store(loop);
        return;
    }
    if (player->isStreaming()) {
        // A streaming player handles looping itself: AL_LOOPING would repeat the buffers queued at
        // the moment, not the whole file.
        player->setLoop(loop);
        return;
    }
    alSourcei(player->_alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog('E', kAudioEngineImplTag, 515, "%s: audio id = %d, error = %x",
                 "void cairn::experimental::AudioEngineImpl::setLoop(int, bool)", audioID, error);
}

bool AudioEngineImpl::pause(int audioID) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return false;
    audiocontext::bindMainThread();
    alSourcePause(it->second->_alSource);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kAudioEngineImplTag, 532, "%s: audio id = %d, error = %x",
                 "bool cairn::experimental::AudioEngineImpl::pause(int)", audioID, error);
        return false;
    }
    return true;
}

bool AudioEngineImpl::resume(int audioID) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return false;
    audiocontext::bindMainThread();
    // Playing a paused source continues from where it was paused.
    alSourcePlay(it->second->_alSource);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kAudioEngineImplTag, 546, "%s: audio id = %d, error = %x",
                 "bool cairn::experimental::AudioEngineImpl::resume(int)", audioID, error);
        return false;
    }
    return true;
}

void AudioEngineImpl::stop(int audioID) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return;
    audiocontext::bindMainThread();
    it->second->destroy();
    // Run at once instead of at the next tick, so players marked for removal give back their
    // source and leave the front's records before this returns.
    update(0.0f);
}

void AudioEngineImpl::stopAll() {
    audiocontext::bindMainThread();
    for (auto& entry : _audioPlayers) entry.second->destroy();
    update(0.0f);
}

float AudioEngineImpl::getDuration(int audioID) {
    auto it = _audioPlayers.find(audioID);
    // The unknown value is not kept by the front, which therefore asks again until the player is
    // ready.
    if (it == _audioPlayers.end() || !it->second->isReady()) return AudioEngine::TIME_UNKNOWN;
    return it->second->_audioCache->getDuration();
}

float AudioEngineImpl::getCurrentTime(int audioID) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return 0.0f;
    AudioPlayer* player = it->second;
    if (!player->isReady()) return 0.0f;
    // On a streaming source the offset from OpenAL counts within the queued buffers, so the
    // player's own time is used instead.
    if (player->isStreaming()) return player->getTime();
    audiocontext::bindMainThread();
    float time = 0.0f;
    alGetSourcef(player->_alSource, AL_SEC_OFFSET, &time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kAudioEngineImplTag, 594, "%s, audio id:%d,error code:%x",
                 "float cairn::experimental::AudioEngineImpl::getCurrentTime(int)", audioID, error);
        return 0.0f;
    }
    return time;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float time) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return false;
    AudioPlayer* player = it->second;
    if (!player->isReady()) return false;
    if (player->isStreaming()) return player->setTime(time);

    AudioCache* cache = player->_audioCache;
    // Refuses a position past the frames decoded so far. With 44100 of 88200 frames read at 44100
    // Hz, 1.5 s is frame 66150 and is refused, while 0.5 s is frame 22050 and passes. Once
    // everything is read, OpenAL judges the position.
    if (cache->getFramesRead() != cache->getTotalFrames() &&
        time * static_cast<float>(cache->getSampleRate()) > static_cast<float>(cache->getFramesRead())) {
        audioLog('E', kAudioEngineImplTag, 619, "%s: audio id = %d",
                 "bool cairn::experimental::AudioEngineImpl::setCurrentTime(int, float)", audioID);
        return false;
    }
    audiocontext::bindMainThread();
    alSourcef(player->_alSource, AL_SEC_OFFSET, time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kAudioEngineImplTag, 627, "%s: audio id = %d, error = %x",
                 "bool cairn::experimental::AudioEngineImpl::setCurrentTime(int, float)", audioID, error);
        return false;
    }
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback) {
    auto it = _audioPlayers.find(audioID);
    if (it == _audioPlayers.end()) return;
    // Replaces an earlier callback. It is read when the player is retired, and a stopped sound
    // does not call it.
    it->second->_finishCallback = callback;
}

// Destroys the cache if its decode is over, else sets it aside. In both cases the path leaves the
// map, so the next preload of it starts a fresh decode.
void AudioEngineImpl::uncache(const std::string& filePath) {
    audiocontext::bindMainThread();
    auto it = _audioCaches.find(filePath);
    if (it == _audioCaches.end()) return;
    if (it->second.isDecodeOver())
        _audioCaches.erase(it);
    else
        letGo(it);
}

void AudioEngineImpl::uncacheAll() {
    audiocontext::bindMainThread();
    for (auto it = _audioCaches.begin(); it != _audioCaches.end();) {
        // Taken before the entry goes, since erasing and extracting both end the use of the
        // current iterator for this walk; the other iterators stay valid.
        auto next = std::next(it);
        if (it->second.isDecodeOver())
            _audioCaches.erase(it);
        else
            letGo(it);
        it = next;
    }
}

void AudioEngineImpl::letGo(std::unordered_map<std::string, AudioCache>::iterator it) {
    // The decode stops at its next check, or answers nobody when it comes
    // back late; the cache stays where its task points until then.
    it->second._flags->destroyed.store(true);
    // Extracting moves the map node's handle and not the cache, so the address held by the running
    // task stays right.
    _letGoCaches.push_back(_audioCaches.extract(it));
    // The caches set aside are destroyed by update, which may be idle when no sound is playing.
    scheduleUpdate();
}

void AudioEngineImpl::destroyLetGoCachesWhoseDecodeIsOver() {
    // Compacting the list moves node handles; the caches they own stay where they are until their
    // own node is erased.
    _letGoCaches.erase(std::remove_if(_letGoCaches.begin(), _letGoCaches.end(),
                                      [](const std::unordered_map<std::string, AudioCache>::node_type& node) {
                                          return node.mapped().isDecodeOver();
                                      }),
                       _letGoCaches.end());
}

// The one place where update lets a player go. The id, the source, the callback and the path are
// copied first, because the record, the map entry and the player they come from are removed below.
void AudioEngineImpl::retire(std::unordered_map<int, AudioPlayer*>::iterator it, bool finished) {
    const int audioID = it->first;
    AudioPlayer* player = it->second;
    const ALuint source = player->_alSource;
    std::function<void(int, const std::string&)> callback;
    std::string path;
    if (finished && player->_finishCallback) {
        callback = player->_finishCallback;
        path = AudioEngine::pathOf(audioID);
    }
    AudioEngine::remove(audioID);
    {
        std::lock_guard<std::mutex> lock(_threadMutex);
        _audioPlayers.erase(it);
    }
    // Deleted before its source returns to the pool, so two players do not hold the same source.
    delete player;
    _unusedSourcesPool.push_back(source);
    // The callback may end the engine or play and stop sounds, which would
    // pull this object and its maps out from under the caller: it runs from
    // the scheduler's queue once the engine call that found the end is over.
    if (!callback) return;
    if (_scheduler)
        _scheduler->performFunctionInMainThread([callback, audioID, path] { callback(audioID, path); });
    else
        callback(audioID, path);
}

void AudioEngineImpl::update(float) {
    audiocontext::bindMainThread();
    // Done on each tick, so a cache set aside goes soon after its decode has ended.
    if (!_letGoCaches.empty()) destroyLetGoCachesWhoseDecodeIsOver();
    // A finish callback may play or stop sounds, which edits the map: walk
    // a snapshot of the ids and look each one up again.
    std::vector<int> ids;
    ids.reserve(_audioPlayers.size());
    for (const auto& entry : _audioPlayers) ids.push_back(entry.first);
    for (int audioID : ids) {
        auto it = _audioPlayers.find(audioID);
        if (it == _audioPlayers.end()) continue;
        AudioPlayer* player = it->second;
        // Starts at a value that is not AL_STOPPED, so a query that writes nothing does not count
        // as an ended sound.
        ALint sourceState = 0;
        alGetSourcei(player->_alSource, AL_SOURCE_STATE, &sourceState);
        // Checked before the source's state: a stopped sound may also show AL_STOPPED, and it must
        // be retired without its finish callback.
        if (player->isRemovedByEngine()) {
            retire(it, false);
        } else if (player->isReady() && sourceState == AL_STOPPED) {
            // The player must be ready too, since a source taken from the pool can still show
            // AL_STOPPED from its previous sound while the new file loads.
            retire(it, true);
        }
    }
    if (_audioPlayers.empty() && _letGoCaches.empty() && !_lazyInitLoop) {
        // With no players and no caches set aside the update unschedules itself; the next play2d
        // or letGo schedules it again.
        _lazyInitLoop = true;
        _scheduler->unschedule(CC_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
    }
}

}  // namespace experimental
}  // namespace cairn
