#include "platform/MoviePlayer.h"

#include "platform/ServiceNotices.h"

namespace cairn {
namespace os {

MoviePlayer::MoviePlayer() : _alive(std::make_shared<bool>(true)) {}

MoviePlayer::~MoviePlayer() { *_alive = false; }

void MoviePlayer::setState(State state) {
    if (_state == state) return;
    _state = state;
    post(false);
}

void MoviePlayer::stop() {
    _time = 0;
    setState(State::Stopped);
}

void MoviePlayer::reachEnd() { post(true); }

void MoviePlayer::post(bool finished) {
    std::weak_ptr<bool> alive = _alive;
    postServiceNotice([this, alive, finished] {
        auto a = alive.lock();
        if (!a || !*a || !_observer) return;
        if (finished)
            _observer->playbackDidFinish(*this);
        else
            _observer->playbackStateDidChange(*this);
    });
}

}  // namespace os
}  // namespace cairn
