#pragma once
// The audio engine's OpenAL side: the device and context, a fixed pool of
// 24 sources, one cache per path and one player per audio id, the ids
// themselves, and an update every 0.05 s on the Director's Scheduler that
// retires finished sounds and destroys uncached caches whose decode has
// ended. Their finish callbacks run from the Scheduler's
// queue of main-thread functions, after the engine call that retired them,
// so a callback may end the engine or play and stop sounds.
//
// Main-thread only, apart from `_play2d` (on the worker that finishes a
// decode, inside the cache's play-callback lock). The thread mutex guards
// the players map against those workers; only the main thread inserts or
// erases, so main-thread reads of the map take no lock.
#include <AL/al.h>
#include <AL/alc.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

namespace cairn {
class Scheduler;
namespace experimental {

class AudioEngineSessionHandler;

class AudioEngineImpl : public Ref {
public:
    static constexpr int kMaxSources = 24;

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    bool init();
    int play2d(const std::string& filePath, bool loop, float volume);
    AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    bool pause(int audioID);
    bool resume(int audioID);
    void stop(int audioID);
    void stopAll();
    float getDuration(int audioID);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float time);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    // A cache whose decode is over goes at once. One still decoding (a file
    // that never finishes reading) is let go: marked destroyed, so its
    // decode answers nobody, and kept aside until the decode ends, when the
    // update destroys it. Neither call waits.
    void uncache(const std::string& filePath);
    void uncacheAll();
    // Ends every player's streaming thread and leaves the rest as it is:
    // the process is exiting and nothing runs an update again.
    void stopStreamsForExit();
    // The engine ends while decodes still run on workers left running:
    // what they can reach stays as it is (this object, its caches, those
    // let go among them, the context and the device; none is destroyed),
    // their caches are marked destroyed so a decode that ends late answers
    // nobody, the update comes off the scheduler, and every player is
    // destroyed. The object is never deleted after this.
    void leaveToRunningDecodes();
    void update(float dt);

    // The process-wide device and context of the live engine; both null
    // when there is none.
    static ALCdevice* device();
    static ALCcontext* context();

    // Tests: what a live engine holds.
    size_t playerCountForTesting() const { return _audioPlayers.size(); }
    size_t freeSourceCountForTesting() const { return _unusedSourcesPool.size(); }
    size_t letGoCacheCountForTesting() const { return _letGoCaches.size(); }
    bool isUpdateScheduledForTesting() const { return !_lazyInitLoop; }
    AudioPlayer* playerForTesting(int audioID) const;
    AudioCache* cacheForTesting(const std::string& filePath);

private:
    friend class AudioEngineSessionHandler;

    void _play2d(AudioCache* cache, int audioID);
    void retire(std::unordered_map<int, AudioPlayer*>::iterator it, bool finished);
    void scheduleUpdate();
    void letGo(std::unordered_map<std::string, AudioCache>::iterator it);
    void destroyLetGoCachesWhoseDecodeIsOver();

    ALuint _alSources[kMaxSources] = {};
    std::list<ALuint> _unusedSourcesPool;
    std::unordered_map<std::string, AudioCache> _audioCaches;
    // Uncached while their decode ran; the nodes keep each cache where its
    // decode task points.
    std::vector<std::unordered_map<std::string, AudioCache>::node_type> _letGoCaches;
    std::unordered_map<int, AudioPlayer*> _audioPlayers;
    std::mutex _threadMutex;
    bool _lazyInitLoop = true;
    int _currentAudioID = 0;
    // Retained: a script may give the Director another scheduler, and the
    // update must still be taken off the one it was put on.
    RefPtr<Scheduler> _scheduler;
    std::unique_ptr<AudioEngineSessionHandler> _sessionHandler;
};

}  // namespace experimental
}  // namespace cairn
