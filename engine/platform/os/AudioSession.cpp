/*
 * Keeps one process-wide session whose setters only record state, while interruption notices go
 * out synchronously to handlers registered per owner. The session is created on first use and
 * never deleted, so references to it stay valid until exit.
 */
#include "platform/os/AudioSession.h"

namespace cairn {
namespace os {

AudioSession& AudioSession::shared() {
    static AudioSession* session = new AudioSession;
    return *session;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    if (_categoryFails) return false;
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    _active = active;
    return true;
}

void AudioSession::observeInterruption(const void* owner, std::function<void(int)> handler) {
    _observers.push_back(Entry{owner, std::move(handler)});
}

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
    // Walking the copy keeps iteration valid when a handler changes the list. The live list is
    // checked again before each call, so an owner removed earlier in the round is skipped, and one
    // added during it waits for the next notice.
    for (const auto& entry : snapshot) {
        bool present = false;
        for (const auto& e : _observers)
            if (e.owner == entry.owner) present = true;
        if (present) entry.handler(type);
    }
}

void AudioSession::reset() {
    _observers.clear();
    _category = AudioSessionCategory::SoloAmbient;
    _active = false;
    _categoryFails = false;
}

}  // namespace os
}  // namespace cairn
