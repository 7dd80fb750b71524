#pragma once
// The platform's player of one long sound (background music): load with an
// error, prepare, play, pause, stop, position, volume and loops. The file is
// read through the converting reader (`platform/AudioFile.h`) and
// streamed by a thread of the player's own into a source of the players'
// OpenAL device and context, which no other audio stack shares: the sound
// engines' listener gains never touch music, nor music theirs.
//
// Threads: every call comes from the main thread (the player is made and
// destroyed there); OpenAL is reached only from the streaming thread. The
// end of playback reaches the delegate on the main thread, through the
// Scheduler's queue (`platform/ServiceNotices.h`), and is dropped when
// the player is gone by then. Audio-session interruptions pause the player
// and tell the delegate.
#include <cstdint>
#include <memory>
#include <string>

namespace cairn {
namespace os {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(AudioPlayer*) {}
    virtual void audioPlayerEndInterruption(AudioPlayer*) {}
};

class AudioPlayer {
public:
    // Null with `error` set when the file does not open (missing, not a
    // sound, more than two channels, empty) or no output device opens.
    static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path, std::string* error);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Fills the stream ahead, so the first play starts at once.
    bool prepareToPlay();
    // From the current position; answers false only when the stream thread
    // has no source.
    bool play();
    void pause();
    // Like pause, but the queued data is dropped; the position is kept.
    void stop();
    bool isPlaying() const;

    // Seconds from the start; the end of playback returns it to 0.
    double currentTime() const;
    // Clamped to the track; NaN counts as 0.
    void setCurrentTime(double seconds);
    double duration() const;

    // 0..1 (NaN gives 1.0).
    float volume() const;
    void setVolume(float volume);
    // Plays after the first: 0 plays once, -1 repeats forever.
    int64_t numberOfLoops() const;
    void setNumberOfLoops(int64_t loops);

    // Not retained.
    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return _delegate; }

    const std::string& path() const { return _path; }

private:
    struct Stream;
    AudioPlayer() = default;
    void finished(bool successfully);

    std::string _path;
    AudioPlayerDelegate* _delegate = nullptr;
    std::shared_ptr<Stream> _stream;
    // Read by the main-thread notices: whether this player still lives.
    std::shared_ptr<bool> _alive;
};

}  // namespace os
}  // namespace cairn
