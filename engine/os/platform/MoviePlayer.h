#pragma once
// The stand-in for the platform's movie player. Nothing decodes video on
// this platform: the player keeps its content address, source type,
// scaling, frame and visibility, moves between stopped, playing and paused
// as asked, and tells its observer of each state change, and of the end of
// playback, on the next turn of the main loop (through the main-thread
// queue), as the platform posts its notices. Playback ends only when a test
// says so (`reachEnd`). Main thread only.
#include <memory>
#include <string>

#include "base/Geometry.h"

namespace cairn {
namespace os {

class MoviePlayer;

class MoviePlayerObserver {
public:
    virtual ~MoviePlayerObserver() = default;
    virtual void playbackStateDidChange(MoviePlayer& /*player*/) {}
    virtual void playbackDidFinish(MoviePlayer& /*player*/) {}
};

class MoviePlayer {
public:
    enum class State { Stopped = 0, Playing = 1, Paused = 2 };
    enum class SourceType { Unknown = 0, File = 1, Streaming = 2 };
    enum class Scaling { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Not owned; notices already posted to an observer that is gone are
    // dropped when it is cleared.
    void setObserver(MoviePlayerObserver* observer) { _observer = observer; }

    void setContentURL(const std::string& url) { _url = url; }
    const std::string& contentURL() const { return _url; }
    void setSourceType(SourceType type) { _sourceType = type; }
    SourceType sourceType() const { return _sourceType; }
    void setScalingMode(Scaling mode) { _scaling = mode; }
    Scaling scalingMode() const { return _scaling; }
    void setControlStyle(int style) { _controlStyle = style; }
    int controlStyle() const { return _controlStyle; }
    void setAllowsAirPlay(bool allow) { _airPlay = allow; }
    bool allowsAirPlay() const { return _airPlay; }
    void setFullscreen(bool on, bool /*animated*/) { _fullscreen = on; }
    bool isFullscreen() const { return _fullscreen; }
    void setFrame(const Rect& frame) { _frame = frame; }
    const Rect& frame() const { return _frame; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool isHidden() const { return _hidden; }
    void setCurrentPlaybackTime(double seconds) { _time = seconds; }
    double currentPlaybackTime() const { return _time; }

    State playbackState() const { return _state; }
    void play() { setState(State::Playing); }
    void pause() { setState(State::Paused); }
    void stop();

    // Test call: the movie played to its end.
    void reachEnd();

private:
    void setState(State state);
    void post(bool finished);

    MoviePlayerObserver* _observer = nullptr;
    std::string _url;
    SourceType _sourceType = SourceType::Unknown;
    Scaling _scaling = Scaling::AspectFit;
    int _controlStyle = 0;
    bool _airPlay = true;
    bool _fullscreen = false;
    Rect _frame;
    bool _hidden = false;
    double _time = 0;
    State _state = State::Stopped;
    std::shared_ptr<bool> _alive;
};

}  // namespace os
}  // namespace cairn
