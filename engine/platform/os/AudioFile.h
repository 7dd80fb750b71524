#pragma once
// The converting audio-file reader: opens a sound file of one of the
// accepted types (WAV, AIFF, CAF, FLAC, MP3) and delivers it as signed
// 16-bit interleaved PCM at the file's own rate and channel count, with
// frame-exact seeking. Other containers are refused; Ogg among them, since
// its seeking is not frame-exact in the codec library we use.
//
// A reader belongs to the thread that opened it. Several readers may read
// the same file at once. Tests replace how paths open (AudioFileTesting).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cairn {
namespace os {

class AudioFile {
public:
    virtual ~AudioFile() = default;

    virtual double sampleRate() const = 0;
    virtual unsigned channels() const = 0;
    // The length the file reports, in frames; a decoder may deliver more.
    virtual int64_t lengthFrames() const = 0;
    // Up to `frames` frames into `dst` (frames × channels samples). Answers
    // the frames delivered, 0 at the end, -1 on a read error.
    virtual int64_t readS16(int16_t* dst, int64_t frames) = 0;
    // Positions the next read at `frame`; the reported end is allowed.
    virtual bool seekFrame(int64_t frame) = 0;
};

// Non-zero `status` values are the reader's own error codes; 0 on success.
std::unique_ptr<AudioFile> openAudioFile(const std::string& path, int* status);
// The file system's reader, whatever hook is set (for hooks that wrap it).
std::unique_ptr<AudioFile> openAudioFileDirect(const std::string& path, int* status);
// The same reader over bytes the caller keeps alive while the reader lives.
std::unique_ptr<AudioFile> openAudioMemory(const void* data, size_t size, int* status);

class AudioFileTesting {
public:
    using OpenHook = std::function<std::unique_ptr<AudioFile>(const std::string& path, int* status)>;
    // Answers openAudioFile while set (any thread may call the hook); null
    // restores the file system. Set it before the readers' threads start.
    static void setOpenHook(OpenHook hook);
};

}  // namespace os
}  // namespace cairn
