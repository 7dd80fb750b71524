/*
 * Holds the session's state as plain values behind a mutex, with setters that let tests choose
 * what the queries and changes answer. The interruption observers form a separate list that the
 * mutex does not cover; postInterruption walks it and calls the handlers directly on the caller's
 * thread.
 */
#include "platform/AudioSession.h"

namespace cairn {
namespace os {

// Never deleted, so objects destroyed during process exit can still remove themselves.
AudioSession& AudioSession::shared() {
    static AudioSession* session = new AudioSession;
    return *session;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_categoryFails) return false;
    _category = category;
    return true;
}

AudioSessionCategory AudioSession::category() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_activeCalls;
    // A count of 2 refuses two calls and lets the third through; a negative count is not lowered,
    // so it refuses until it is set again.
    if (_activeFailures != 0) {
        if (_activeFailures > 0) --_activeFailures;
        return false;
    }
    _active = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

bool AudioSession::isOtherAudioPlaying() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

bool AudioSession::route(std::string* out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // With no route, the caller's string is left as it was.
    if (!_hasRoute) return false;
    if (out) *out = _route;
    return true;
}

void AudioSession::setCategoryFailsForTesting(bool fails) {
    std::lock_guard<std::mutex> lock(_mutex);
    _categoryFails = fails;
}

void AudioSession::setActiveFailuresForTesting(int count) {
    std::lock_guard<std::mutex> lock(_mutex);
    _activeFailures = count;
}

void AudioSession::setOtherAudioPlayingForTesting(bool playing) {
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

void AudioSession::setRouteForTesting(bool hasRoute, const std::string& route) {
    std::lock_guard<std::mutex> lock(_mutex);
    _hasRoute = hasRoute;
    _route = route;
}

int AudioSession::setActiveCallsForTesting() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _activeCalls;
}

void AudioSession::observeInterruption(const void* owner, std::function<void(int)> handler) {
    _observers.push_back(Entry{owner, std::move(handler)});
}

// Removes every entry of the owner, and does nothing when there is none.
void AudioSession::removeObserver(const void* owner) {
    for (auto it = _observers.begin(); it != _observers.end();) {
        if (it->owner == owner)
            it = _observers.erase(it);
        else
            ++it;
    }
}

void AudioSession::postInterruption(int type) {
    // An observer may remove itself (or others) while the notice goes round.
    auto snapshot = _observers;
    // The copy also keeps a handler alive while it removes itself. Owners removed during the round
    // are skipped by the check against the live list; observers added during it wait for the next
    // notice.
    for (const auto& entry : snapshot) {
        bool present = false;
        for (const auto& e : _observers)
            if (e.owner == entry.owner) present = true;
        if (present) entry.handler(type);
    }
}

void AudioSession::reset() {
    _observers.clear();
    std::lock_guard<std::mutex> lock(_mutex);
    _category = AudioSessionCategory::SoloAmbient;
    _active = false;
    _categoryFails = false;
    _activeFailures = 0;
    _activeCalls = 0;
    _otherAudioPlaying = false;
    _hasRoute = true;
    _route = "Speaker";
}

}  // namespace os
}  // namespace cairn
