#pragma once
// The application's audio session: its category, whether it is active, and
// the interruption notice (another app or a call takes the audio). The
// platform delivers interruptions on the main thread; tests post them
// there themselves. Main thread only.
#include <functional>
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
    AudioSessionCategory category() const { return _category; }
    bool setActive(bool active);
    bool isActive() const { return _active; }

    // Observers of the interruption notice, by owner, called in the order
    // they were added.
    void observeInterruption(const void* owner, std::function<void(int type)> handler);
    void removeObserver(const void* owner);
    void postInterruption(int type);

    // Tests: a refused category change, and back to a fresh session.
    void setCategoryFailsForTesting(bool fails) { _categoryFails = fails; }
    void reset();

private:
    struct Entry {
        const void* owner;
        std::function<void(int)> handler;
    };
    std::vector<Entry> _observers;
    AudioSessionCategory _category = AudioSessionCategory::SoloAmbient;
    bool _active = false;
    bool _categoryFails = false;
};

}  // namespace os
}  // namespace cairn
