/*
 * Places a platform movie view over the engine's surface and keeps it in step with a widget. Calls
 * on the widget go down to the wrapper, which holds at most one native player and remembers frame,
 * visibility and scaling for the next one. Playback changes travel back up: the native player
 * tells the wrapper as its observer, the wrapper calls onPlayEvent with a number, and that updates
 * _isPlaying before the listener runs. A source has to be set before play, stop, seekTo or pause
 * reach a movie.
 */
#include "ui/VideoPlayer.h"

#include <new>

#include "director/Director.h"
#include "view/EAGLView.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "base/MathBase.h"

namespace cairn {
namespace experimental {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(VideoPlayer, "drawn by a native view that the platform places over the surface");

// ------------------------------------------------------------ native view

UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* player) : _videoPlayer(player) {}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    dropPlayer();
    _videoPlayer = nullptr;
}

// The observer is detached before stop(), so tearing a player down sends no stopped event. The
// destructor depends on this, since it runs while the owning widget is being destroyed.
void UIVideoViewWrapperIos::dropPlayer() {
    if (!_moviePlayer) return;
    _moviePlayer->setObserver(nullptr);
    _moviePlayer->stop();
    _moviePlayer.reset();
}

// Each source gets a new player, so the remembered scaling and visibility are applied again here.
// If the allocation fails, _moviePlayer stays null and the other methods do nothing with it.
void UIVideoViewWrapperIos::setURL(int sourceKind, const std::string& url) {
    dropPlayer();
    _moviePlayer.reset(new (std::nothrow) os::MoviePlayer());
    if (!_moviePlayer) return;
    _moviePlayer->setContentURL(sourceKind == 1 ? url : "file://" + url);
    _moviePlayer->setSourceType(sourceKind == 1 ? os::MoviePlayer::SourceType::Streaming
                                                : os::MoviePlayer::SourceType::File);
    _moviePlayer->setAllowsAirPlay(false);
    _moviePlayer->setControlStyle(1);
    _moviePlayer->setScalingMode(_keepRatio ? os::MoviePlayer::Scaling::AspectFit : os::MoviePlayer::Scaling::Fill);
    _moviePlayer->setHidden(!_visible);
    // Attached last, so the setup calls above cannot report to the widget.
    _moviePlayer->setObserver(this);
}

// The numbers are stored even without a player; play() hands them to one created later.
void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_moviePlayer) _moviePlayer->setFrame(frame());
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer) return;
    // setURL() does not place the new player, so the last known frame is applied before it starts.
    _moviePlayer->setFrame(frame());
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer) _moviePlayer->pause();
}

// Restarts a movie only from the paused state, so one that was stopped stays stopped when the
// widget resumes.
void UIVideoViewWrapperIos::resume() {
    if (_moviePlayer && _moviePlayer->playbackState() == os::MoviePlayer::State::Paused) _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer) _moviePlayer->stop();
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (_moviePlayer) _moviePlayer->setCurrentPlaybackTime(seconds);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    _visible = visible;
    if (_moviePlayer) _moviePlayer->setHidden(!visible);
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatio = enabled;
    if (_moviePlayer)
        _moviePlayer->setScalingMode(enabled ? os::MoviePlayer::Scaling::AspectFit : os::MoviePlayer::Scaling::Fill);
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer) _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const { return _moviePlayer && _moviePlayer->isFullscreen(); }

// The numbers sent must match VideoPlayer::EventType, because onPlayEvent casts them straight to
// it. Any other state sends nothing.
void UIVideoViewWrapperIos::playbackStateDidChange(os::MoviePlayer& player) {
    if (!_videoPlayer) return;
    switch (player.playbackState()) {
        case os::MoviePlayer::State::Stopped:
            _videoPlayer->onPlayEvent(2);
            break;
        case os::MoviePlayer::State::Playing:
            _videoPlayer->onPlayEvent(0);
            break;
        case os::MoviePlayer::State::Paused:
            _videoPlayer->onPlayEvent(1);
            break;
    }
}

// A finish in the Stopped state is not reported as completed, since that state already has its own
// event, 2.
void UIVideoViewWrapperIos::playbackDidFinish(os::MoviePlayer& player) {
    if (_videoPlayer && player.playbackState() != os::MoviePlayer::State::Stopped) _videoPlayer->onPlayEvent(3);
}

// ------------------------------------------------------------ the widget

VideoPlayer::VideoPlayer() : _videoView(new (std::nothrow) UIVideoViewWrapperIos(this)) {}

VideoPlayer::~VideoPlayer() {
    delete _videoView;
    _videoView = nullptr;
}

// A null _videoView is caught here, which is why the other methods use the pointer unchecked. On
// any failure the half-made widget is deleted and null returned.
VideoPlayer* VideoPlayer::create() {
    auto* player = new (std::nothrow) VideoPlayer();
    if (player && player->_videoView && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

void VideoPlayer::setFileName(const std::string& videoPath) {
    // The resolved full path is what gets stored, so getFileName() returns that and not the name
    // passed in.
    _videoURL = FileUtils::getInstance()->fullPathForFilename(videoPath);
    _videoSource = Source::FILENAME;
    _videoView->setURL(0, _videoURL);
}

void VideoPlayer::setURL(const std::string& videoURL) {
    _videoURL = videoURL;
    _videoSource = Source::URL;
    _videoView->setURL(1, _videoURL);
}

void VideoPlayer::play() {
    if (!_videoURL.empty()) _videoView->play();
}

void VideoPlayer::stop() {
    if (!_videoURL.empty()) _videoView->stop();
}

void VideoPlayer::seekTo(float sec) {
    if (!_videoURL.empty()) _videoView->seekTo(sec);
}

void VideoPlayer::pause() {
    Widget::pause();
    if (!_videoURL.empty()) _videoView->pause();
}

void VideoPlayer::resume() {
    Widget::resume();
    if (!_videoURL.empty()) _videoView->resume();
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable) {
    // Both this flag and the wrapper's start as false, so skipping an unchanged value leaves the
    // two equal.
    if (_keepAspectRatioEnabled == enable) return;
    _keepAspectRatioEnabled = enable;
    _videoView->setKeepRatioEnabled(enable);
}

void VideoPlayer::setFullScreenEnabled(bool fullscreen) { _videoView->setFullScreenEnabled(fullscreen); }

bool VideoPlayer::isFullScreenEnabled() const { return _videoView->isFullScreenEnabled(); }

// _isPlaying follows reported events, so play() alone does not set it. It is updated before the
// callback, and a listener asking isPlaying() sees the new state.
void VideoPlayer::onPlayEvent(int event) {
    _isPlaying = event == static_cast<int>(EventType::PLAYING);
    if (!_eventCallback) return;
    // A listener may drop the player.
    retain();
    _eventCallback(this, static_cast<EventType>(event));
    // This may destroy the widget, so no member may be touched after it.
    release();
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    Widget::draw(renderer, transform, flags);
    // With an unchanged transform the native view keeps the frame it was last given.
    if (!(flags & FLAGS_TRANSFORM_DIRTY)) return;
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (!glview) return;
    const Size frame = glview->getFrameSize();
    const float sx = glview->getScaleX(), sy = glview->getScaleY();
    const Size win = director->getWinSize();
    auto* eagl = static_cast<CCEAGLView*>(glview->getEAGLView());
    const float c = eagl ? eagl->contentScaleFactor() : glview->getContentScaleFactor();
    const Vec2 lb = convertToWorldSpace(Vec2::ZERO);
    const Vec2 rt = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    // Engine y grows upwards and the native view's downwards, so the top edge comes from the upper
    // corner rt, with its sign turned. With frame 960x640, scale 2, window 480x320 and c 2,
    // corners (100,50) and (300,150) give left (480 - 280) / 2 = 100, top (320 + 20) / 2 = 170,
    // width 200 and height 100.
    _videoView->setFrame(saturatingInt((frame.width / 2 + sx * (lb.x - win.width / 2)) / c),
                         saturatingInt((frame.height / 2 - sy * (rt.y - win.height / 2)) / c),
                         saturatingInt((rt.x - lb.x) * sx / c), saturatingInt((rt.y - lb.y) * sy / c));
}

void VideoPlayer::setVisible(bool visible) {
    Widget::setVisible(visible);
    // Hiding takes effect at once, while showing waits for onEnter() if the widget is not in the
    // running scene.
    if (!visible || isRunning()) _videoView->setVisible(visible);
}

void VideoPlayer::onEnter() {
    Widget::onEnter();
    if (isVisible()) _videoView->setVisible(true);
}

void VideoPlayer::onExit() {
    Widget::onExit();
    // Only the native view is hidden. The widget's own flag is untouched, so onEnter() can show
    // the movie again.
    _videoView->setVisible(false);
}

cairn::ui::Widget* VideoPlayer::createCloneInstance() { return VideoPlayer::create(); }

void VideoPlayer::copySpecialProperties(cairn::ui::Widget* widget) {
    auto* model = dynamic_cast<VideoPlayer*>(widget);
    // A model of another type makes the cast null, and nothing is copied.
    if (!model) return;
    _isPlaying = model->_isPlaying;
    _videoURL = model->_videoURL;
    _keepAspectRatioEnabled = model->_keepAspectRatioEnabled;
    _videoSource = model->_videoSource;
    _eventCallback = model->_eventCallback;
}

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
