/*
 * Checks a request against the records kept per id, path and profile, then hands the accepted ones
 * to the implementation and notes what changed. A sound enters the records in play2d once the
 * implementation has given it an id, becomes PLAYING through markPlaying, and leaves through
 * remove, which the implementation also calls when it retires a player. Because stopping a sound
 * can run that same removal, the code here looks ids up again after such calls. The worker pool at
 * the top runs decode tasks and shares its state with its threads, so that end can part from a
 * worker that does not finish.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "audio/AudioEngineImpl.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "files/FileUtils.h"

namespace cairn {
namespace experimental {

namespace audioengine {
constexpr unsigned int kMaxInstancesCeiling = 24;
// Times at or below this count as zero: a minDelay this small sets no limit, and a lastPlayTime
// this small means that the profile has not started a sound yet.
constexpr double kTimeDelayPrecision = 0.0001;

// Implementations left to decodes that did not end: reachable for as long
// as those may still use them.
std::vector<AudioEngineImpl*>& abandonedAudioEngines() {
    // Created with new and not deleted, so the list outlives static destruction and the pointers
    // in it stay reachable until the process is gone.
    static auto* list = new std::vector<AudioEngineImpl*>;
    return *list;
}
}  // namespace audioengine

const int AudioEngine::INVALID_AUDIO_ID = -1;
const float AudioEngine::TIME_UNKNOWN = -1.0f;

// The filePath in a record points at a key of _audioPathIDMap. Unordered map keys keep their
// address through a rehash, so the pointer holds until that path's entry is erased.
std::unordered_map<int, AudioEngine::AudioInfo> AudioEngine::_audioIDInfoMap;
std::unordered_map<std::string, std::list<int>> AudioEngine::_audioPathIDMap;
// Records keep pointers to these helpers. No entry is erased here, not even by end, so a named
// profile keeps its values and its last start time when the engine is made anew.
std::unordered_map<std::string, AudioEngine::ProfileHelper> AudioEngine::_audioPathProfileHelperMap;
unsigned int AudioEngine::_maxInstances = audioengine::kMaxInstancesCeiling;
AudioEngine::ProfileHelper* AudioEngine::_defaultProfileHelper = nullptr;
AudioEngineImpl* AudioEngine::_audioEngineImpl = nullptr;
AudioEngineThreadPool* AudioEngine::s_threadPool = nullptr;
bool AudioEngine::_isEnabled = true;

// Owned jointly by the pool and its worker threads: a detached worker can still lock the mutex and
// set its flag after the pool object is gone.
struct AudioEngineThreadPool::State {
    std::vector<std::thread> workers;
    std::deque<std::function<void()>> tasks;
    std::mutex mutex;
    std::condition_variable condition;
    bool stop = false;
    // Per worker, under the mutex: it has left its loop.
    std::vector<bool> exited;
    std::condition_variable exitedCondition;
};

// The flags get their full size before the first thread starts, since a worker writes to its own
// index. A negative thread count gives a pool without workers.
AudioEngineThreadPool::AudioEngineThreadPool(int threads) : _state(std::make_shared<State>()) {
    _state->exited.assign(static_cast<size_t>(std::max(threads, 0)), false);
    for (size_t i = 0; i < _state->exited.size(); ++i)
        _state->workers.emplace_back(&AudioEngineThreadPool::threadFunc, _state, i);
}

AudioEngineThreadPool::~AudioEngineThreadPool() { stop(); }

// Runs in three steps: refuse new work and drop the queue, wait a bounded time for the workers to
// leave their loops, then join those that did and detach the others. A second call finds no
// workers and answers 0, which is what the destructor meets after an explicit stop.
size_t AudioEngineThreadPool::stop(double seconds) {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        if (_state->workers.empty()) return 0;
        _state->stop = true;
        dropped.swap(_state->tasks);
        _state->condition.notify_all();
    }
    // Outside the lock: a dropped task's destructor tells its cache.
    dropped.clear();
    std::vector<std::thread> workers;
    std::vector<bool> exited;
    {
        std::unique_lock<std::mutex> lock(_state->mutex);
        // The wait releases the mutex, which the workers need to set their flags. Negative seconds
        // become 0, so the flags are then checked without waiting.
        _state->exitedCondition.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), [this] {
            return std::find(_state->exited.begin(), _state->exited.end(), false) == _state->exited.end();
        });
        workers.swap(_state->workers);
        // Copied under the same lock as the swap, so the loop below decides from one fixed
        // picture. A worker that leaves its loop later is still detached, not joined.
        exited = _state->exited;
    }
    size_t left = 0;
    for (size_t i = 0; i < workers.size(); ++i) {
        if (exited[i]) {
            // Returns promptly, because the worker set its flag as the last step before leaving
            // its thread function.
            workers[i].join();
        } else {
            // Destroying a std::thread that is still joinable ends the program, so a busy worker
            // has to be detached before the vector goes.
            workers[i].detach();
            ++left;
        }
    }
    if (left > 0)
        log("AudioEngine: %zu decode worker(s) still busy %.1f s after the engine was asked to end; they are left "
            "running, with what their decodes use",
            left, seconds);
    return left;
}

// After a stop the task is not stored; it goes away with the caller's last copy, and whatever it
// captured is destroyed unrun.
void AudioEngineThreadPool::addTask(const std::function<void()>& task) {
    std::lock_guard<std::mutex> lock(_state->mutex);
    if (_state->stop) return;
    _state->tasks.push_back(task);
    _state->condition.notify_one();
}

// Stop is checked before the queue, so a worker that finishes a task after a stop leaves without
// taking another.
void AudioEngineThreadPool::threadFunc(std::shared_ptr<State> state, size_t index) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (state->stop) {
                state->exited[index] = true;
                state->exitedCondition.notify_all();
                return;
            }
            if (state->tasks.empty()) {
                // May wake without cause or after another worker took the task, so the loop starts
                // over and checks both stop and the queue again.
                state->condition.wait(lock);
                continue;
            }
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        // Runs without the mutex, so other workers can take tasks and addTask does not block
        // during a decode. The task is destroyed at the end of this pass, also outside the lock.
        task();
    }
}

// Makes whichever of the implementation and the pool is missing, so it can be called before every
// use. The answer speaks for the implementation alone; addTask checks the pool itself.
bool AudioEngine::lazyInit() {
    // A game that quits without ending the engine (os.exit, a plain return
    // from main) leaves streams playing; their threads must stop before the
    // audio library tears itself down at exit, which runs after this step.
    static const bool exitStep = std::atexit([] {
                                     if (_audioEngineImpl) _audioEngineImpl->stopStreamsForExit();
                                     delete s_threadPool;
                                     s_threadPool = nullptr;
                                 }) == 0;
    (void)exitStep;
    if (!_audioEngineImpl) {
        _audioEngineImpl = new (std::nothrow) AudioEngineImpl();
        if (!_audioEngineImpl) return false;
        if (!_audioEngineImpl->init()) {
            // A half-built implementation is deleted here, which also releases what its init had
            // opened, and the next call tries again from the start.
            delete _audioEngineImpl;
            _audioEngineImpl = nullptr;
            return false;
        }
    }
    if (!s_threadPool) s_threadPool = new (std::nothrow) AudioEngineThreadPool(4);
    return true;
}

void AudioEngine::end() {
    // The pool stops first, because the count of busy workers decides whether the implementation
    // may be deleted or must stay for their decodes.
    const size_t busy = s_threadPool ? s_threadPool->stop() : 0;
    delete s_threadPool;
    s_threadPool = nullptr;
    if (busy > 0 && _audioEngineImpl) {
        _audioEngineImpl->leaveToRunningDecodes();
        audioengine::abandonedAudioEngines().push_back(_audioEngineImpl);
    } else {
        delete _audioEngineImpl;
    }
    _audioEngineImpl = nullptr;
    // The implementation took its players with it: the ids it handed out
    // are gone, and a new one hands out the same numbers again.
    for (auto& entry : _audioIDInfoMap) {
        // Named profiles outlive the engine, so ids left in their lists would go on counting
        // against maxInstances.
        if (entry.second.profileHelper) entry.second.profileHelper->audioIDs.remove(entry.first);
    }
    _audioIDInfoMap.clear();
    _audioPathIDMap.clear();
    // Callers (scripts among them) may still hold the default profile they
    // got from getDefaultProfile: it stays where it is, back at its
    // initial values, and forgets the ids that are gone.
    if (_defaultProfileHelper) *_defaultProfileHelper = ProfileHelper();
}

AudioProfile* AudioEngine::getDefaultProfile() {
    if (!_defaultProfileHelper) _defaultProfileHelper = new (std::nothrow) ProfileHelper();
    return _defaultProfileHelper ? &_defaultProfileHelper->profile : nullptr;
}

// All limits of the front are checked before the implementation is asked, so a sound refused by
// them takes no source and no id.
int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
    if (!_isEnabled) return INVALID_AUDIO_ID;
    if (!lazyInit()) return INVALID_AUDIO_ID;
    if (!FileUtils::getInstance()->isFileExist(filePath)) return INVALID_AUDIO_ID;

    ProfileHelper* profileHelper = nullptr;
    // The default profile is recognised by its address. Any other profile is copied into the
    // helper filed under its name, so profiles of equal name share one list of ids and one last
    // start time, and the values passed last apply.
    if (profile && (!_defaultProfileHelper || profile != &_defaultProfileHelper->profile)) {
        profileHelper = &_audioPathProfileHelperMap[profile->name];
        profileHelper->profile = *profile;
    } else {
        profileHelper = _defaultProfileHelper;
    }

    if (_audioIDInfoMap.size() >= _maxInstances) {
        cairn::log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (profileHelper) {
        if (profileHelper->profile.maxInstances != 0 &&
            profileHelper->audioIDs.size() >= profileHelper->profile.maxInstances) {
            cairn::log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        if (profileHelper->profile.minDelay > audioengine::kTimeDelayPrecision) {
            const double now = utils::gettime();
            // With minDelay 0.5 and the last start at 10.0, a start at 10.4 is refused (0.4 is
            // within the delay) and one at 10.6 passes.
            if (profileHelper->lastPlayTime > audioengine::kTimeDelayPrecision &&
                now - profileHelper->lastPlayTime <= profileHelper->profile.minDelay) {
                cairn::log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return INVALID_AUDIO_ID;
            }
        }
    }

    // NaN is neither below 0 nor above 1: it becomes silence, not a gain
    // OpenAL would refuse.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;

    const int audioID = _audioEngineImpl->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID) return INVALID_AUDIO_ID;

    auto pathEntry = _audioPathIDMap.find(filePath);
    if (pathEntry == _audioPathIDMap.end()) pathEntry = _audioPathIDMap.emplace(filePath, std::list<int>()).first;
    pathEntry->second.push_back(audioID);

    AudioInfo& info = _audioIDInfoMap[audioID];
    // Starts from the defaults: the state is INITIALIZING until markPlaying is called, and the
    // duration is unknown until getDuration asks for it.
    info = AudioInfo();
    info.volume = volume;
    info.loop = loop;
    info.filePath = &pathEntry->first;

    if (profileHelper) {
        // Noted once the implementation has accepted the sound, so refused attempts do not push
        // the next permitted start further away.
        profileHelper->lastPlayTime = utils::gettime();
        profileHelper->audioIDs.push_back(audioID);
    }
    info.profileHelper = profileHelper;
    return audioID;
}

// A known id implies a live implementation, since end clears the records together with it; the
// same holds for the other methods that look up an id first.
void AudioEngine::setLoop(int audioID, bool loop) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.loop != loop) {
        _audioEngineImpl->setLoop(audioID, loop);
        it->second.loop = loop;
    }
}

bool AudioEngine::isLoop(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end()) return it->second.loop;
    cairn::log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

void AudioEngine::setVolume(int audioID, float volume) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end()) return;
    if (!(volume >= 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;
    // After the clamp the value is a number, so this comparison can skip repeated settings; NaN
    // would differ from everything, itself included.
    if (it->second.volume != volume) {
        _audioEngineImpl->setVolume(audioID, volume);
        it->second.volume = volume;
    }
}

float AudioEngine::getVolume(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end()) return it->second.volume;
    cairn::log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

// Applies to PLAYING sounds. One that is still INITIALIZING is left as it is.
void AudioEngine::pause(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.state == AudioState::PLAYING) {
        _audioEngineImpl->pause(audioID);
        it->second.state = AudioState::PAUSED;
    }
}

void AudioEngine::pauseAll() {
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.state == AudioState::PLAYING) {
            _audioEngineImpl->pause(entry.first);
            entry.second.state = AudioState::PAUSED;
        }
    }
}

void AudioEngine::resume(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.state == AudioState::PAUSED) {
        _audioEngineImpl->resume(audioID);
        it->second.state = AudioState::PLAYING;
    }
}

void AudioEngine::resumeAll() {
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.state == AudioState::PAUSED) {
            _audioEngineImpl->resume(entry.first);
            entry.second.state = AudioState::PLAYING;
        }
    }
}

void AudioEngine::stop(int audioID) {
    if (_audioIDInfoMap.count(audioID) == 0 || !_audioEngineImpl) return;
    _audioEngineImpl->stop(audioID);
    // The implementation's stop runs its update, which may have removed the record already; remove
    // then finds nothing and returns.
    remove(audioID);
}

// Can be called twice for the same id. The path's list stays in the map even when it becomes
// empty, and it is reached through the record, so the record is erased last.
void AudioEngine::remove(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end()) return;
    if (it->second.profileHelper) it->second.profileHelper->audioIDs.remove(audioID);
    auto pathEntry = _audioPathIDMap.find(*it->second.filePath);
    if (pathEntry != _audioPathIDMap.end()) pathEntry->second.remove(audioID);
    _audioIDInfoMap.erase(it);
}

void AudioEngine::stopAll() {
    if (!_audioEngineImpl) return;
    _audioEngineImpl->stopAll();
    // Covers the records still left after the implementation's own update, so no profile keeps
    // counting a stopped sound.
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.profileHelper) entry.second.profileHelper->audioIDs.remove(entry.first);
    }
    _audioPathIDMap.clear();
    _audioIDInfoMap.clear();
}

// Stops every sound of the path before the cache is given up, because their players use that
// cache.
void AudioEngine::uncache(const std::string& filePath) {
    if (!_audioEngineImpl) return;
    auto pathEntry = _audioPathIDMap.find(filePath);
    if (pathEntry != _audioPathIDMap.end()) {
        // Stopping runs the implementation's update, which may remove
        // finished ids from the live list.
        const std::list<int> ids = pathEntry->second;
        for (int audioID : ids) {
            if (_audioIDInfoMap.count(audioID) == 0) continue;
            _audioEngineImpl->stop(audioID);
            // Looked up anew, since the stop above may have erased this record and made an earlier
            // iterator invalid.
            auto info = _audioIDInfoMap.find(audioID);
            if (info == _audioIDInfoMap.end()) continue;
            if (info->second.profileHelper) info->second.profileHelper->audioIDs.remove(audioID);
            _audioIDInfoMap.erase(info);
        }
        _audioPathIDMap.erase(filePath);
    }
    _audioEngineImpl->uncache(filePath);
}

void AudioEngine::uncacheAll() {
    if (!_audioEngineImpl) return;
    stopAll();
    _audioEngineImpl->uncacheAll();
}

float AudioEngine::getDuration(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING) return TIME_UNKNOWN;
    // Asked until the implementation knows the answer, then kept in the record. The unknown value
    // is exactly -1, so comparing floats for equality works here.
    if (it->second.duration == TIME_UNKNOWN) it->second.duration = _audioEngineImpl->getDuration(audioID);
    return it->second.duration;
}

bool AudioEngine::setCurrentTime(int audioID, float time) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING) return false;
    return _audioEngineImpl->setCurrentTime(audioID, time);
}

float AudioEngine::getCurrentTime(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING) return 0.0f;
    return _audioEngineImpl->getCurrentTime(audioID);
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback) {
    if (_audioIDInfoMap.count(audioID) == 0) return;
    _audioEngineImpl->setFinishCallback(audioID, callback);
}

// Accepts 1 to 24; 0 and 25 are refused and leave the limit as it was. A lower limit stops nothing
// that is alive, it just makes play2d refuse until enough sounds have ended.
bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    if (maxInstances > 0 && maxInstances <= static_cast<int>(audioengine::kMaxInstancesCeiling)) {
        _maxInstances = static_cast<unsigned int>(maxInstances);
        return true;
    }
    return false;
}

int AudioEngine::getMaxAudioInstance() { return static_cast<int>(_maxInstances); }

int AudioEngine::getPlayingAudioCount() { return static_cast<int>(_audioIDInfoMap.size()); }

AudioEngine::AudioState AudioEngine::getState(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    return it == _audioIDInfoMap.end() ? AudioState::ERROR : it->second.state;
}

// The pointer leads into the shared helper. For a named profile, changes made through it last
// until a play2d with a profile of that name copies its own values over them.
AudioProfile* AudioEngine::getProfile(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || !it->second.profileHelper) return nullptr;
    return &it->second.profileHelper->profile;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
    auto it = _audioPathProfileHelperMap.find(profileName);
    return it == _audioPathProfileHelperMap.end() ? nullptr : &it->second.profile;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
    if (!_isEnabled) {
        if (callback) callback(false);
        return;
    }
    lazyInit();
    if (!_audioEngineImpl) return;
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        if (callback) callback(false);
        return;
    }
    _audioEngineImpl->preload(filePath, callback);
}

void AudioEngine::setEnabled(bool isEnabled) {
    if (_isEnabled == isEnabled) return;
    _isEnabled = isEnabled;
    // Disabling stops all sounds; enabling again restarts none of them.
    if (!_isEnabled) stopAll();
}

bool AudioEngine::isEnabled() { return _isEnabled; }

void AudioEngine::addTask(const std::function<void()>& task) {
    lazyInit();
    // Without a pool the task is not queued, and it ends like a dropped one when its last copy is
    // destroyed.
    if (_audioEngineImpl && s_threadPool) s_threadPool->addTask(task);
}

// The call comes through the scheduler's queue, so the sound may have been removed in the
// meantime; an unknown id is ignored.
void AudioEngine::markPlaying(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end()) it->second.state = AudioState::PLAYING;
}

// Answers a copy, so the path stays usable after the record and the map key it came from are gone.
std::string AudioEngine::pathOf(int audioID) {
    auto it = _audioIDInfoMap.find(audioID);
    return it == _audioIDInfoMap.end() || !it->second.filePath ? std::string() : *it->second.filePath;
}

}  // namespace experimental
}  // namespace cairn
