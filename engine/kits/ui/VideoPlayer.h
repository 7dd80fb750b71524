#pragma once
// A movie laid over the engine's surface in the platform's movie view,
// following the widget's place, size and visibility. Entering the running
// scene resumes the movie, leaving it pauses. The platform reports playback
// states as play events: 0 playing, 1 paused, 2 stopped, 3 completed. On
// this platform the movie player is a stand-in that decodes nothing
// (platform/MoviePlayer.h).
#include <functional>
#include <memory>
#include <string>

#include "platform/MoviePlayer.h"
#include "ui/Widget.h"

namespace cairn {
namespace experimental {
namespace ui {

class VideoPlayer;

// The native movie view: one platform player at a time.
class UIVideoViewWrapperIos : private os::MoviePlayerObserver {
public:
    explicit UIVideoViewWrapperIos(VideoPlayer* player);
    ~UIVideoViewWrapperIos() override;

    // 0 a file path, 1 a network address; replaces the player.
    void setURL(int sourceKind, const std::string& url);
    void setFrame(int left, int top, int width, int height);
    void play();
    void pause();
    void resume();
    void stop();
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;

    os::MoviePlayer* moviePlayer() const { return _moviePlayer.get(); }
    Rect frame() const {
        return Rect(static_cast<float>(_left), static_cast<float>(_top), static_cast<float>(_width),
                    static_cast<float>(_height));
    }
    bool isVisibleFlag() const { return _visible; }

private:
    void playbackStateDidChange(os::MoviePlayer& player) override;
    void playbackDidFinish(os::MoviePlayer& player) override;
    void dropPlayer();

    int _left = 0, _top = 0, _width = 0, _height = 0;
    bool _keepRatio = false;
    // Before a player exists the view counts as shown.
    bool _visible = true;
    VideoPlayer* _videoPlayer;
    std::unique_ptr<os::MoviePlayer> _moviePlayer;
};

class VideoPlayer : public cairn::ui::Widget {
public:
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    using ccVideoPlayerCallback = std::function<void(Ref*, EventType)>;

    static VideoPlayer* create();

    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return _videoURL; }
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return _videoURL; }
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    virtual bool isPlaying() const { return _isPlaying; }
    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool fullscreen);
    virtual bool isFullScreenEnabled() const;
    virtual void addEventListener(const ccVideoPlayerCallback& callback) { _eventCallback = callback; }
    virtual void onPlayEvent(int event);

    void pause() override;
    void resume() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;

    UIVideoViewWrapperIos* getVideoView() const { return _videoView; }

protected:
    VideoPlayer();
    ~VideoPlayer() override;

    cairn::ui::Widget* createCloneInstance() override;
    void copySpecialProperties(cairn::ui::Widget* model) override;

    enum class Source { FILENAME = 0, URL = 1 };

    bool _isPlaying = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoURL;
    Source _videoSource = Source::FILENAME;
    ccVideoPlayerCallback _eventCallback;
    UIVideoViewWrapperIos* _videoView = nullptr;
};

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
