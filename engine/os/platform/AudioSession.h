#pragma once
// The application's audio session: its category, whether it is active, and
// the interruption notice (another app or a call takes the audio). The
// platform delivers interruptions on the main thread; tests post them
// there themselves. The simple audio stack's manager may be built on a
// worker (it sets the category there), so the state is locked; observers
// are main thread only.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cairn {
namespace os {

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback, PlayAndRecord };

// The interruption notice's type key: 1 when an interruption began, 0 when
// it ended; other values reach the observers as they were posted.
constexpr int kAudioSessionInterruptionEnded = 0;
constexpr int kAudioSessionInterruptionBegan = 1;

class AudioSession {
public:
    static AudioSession& shared();

    bool setCategory(AudioSessionCategory category);
    AudioSessionCategory category() const;
    bool setActive(bool active);
    bool isActive() const;
    // Whether another application plays audio ("othr").
    bool isOtherAudioPlaying() const;
    // The current audio route ("rout"); false when there is none.
    bool route(std::string* out) const;

    // Observers of the interruption notice, by owner, called in the order
    // they were added.
    void observeInterruption(const void* owner, std::function<void(int type)> handler);
    void removeObserver(const void* owner);
    void postInterruption(int type);

    // Tests: a refused category change; the next `count` activations (or
    // deactivations) refused, -1 for all of them; what the two queries
    // answer; and back to a fresh session.
    void setCategoryFailsForTesting(bool fails);
    void setActiveFailuresForTesting(int count);
    void setOtherAudioPlayingForTesting(bool playing);
    // `hasRoute` false: no route at all.
    void setRouteForTesting(bool hasRoute, const std::string& route = "Speaker");
    // setActive calls so far, refused ones included.
    int setActiveCallsForTesting() const;
    void reset();

private:
    struct Entry {
        const void* owner;
        std::function<void(int)> handler;
    };
    std::vector<Entry> _observers;
    mutable std::mutex _mutex;
    AudioSessionCategory _category = AudioSessionCategory::SoloAmbient;
    bool _active = false;
    bool _categoryFails = false;
    int _activeFailures = 0;
    int _activeCalls = 0;
    bool _otherAudioPlaying = false;
    bool _hasRoute = true;
    std::string _route = "Speaker";
};

}  // namespace os
}  // namespace cairn
