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

#include "base/FileOpen.h"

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
// A path that names a FIFO, a device or a socket is refused with a logged
// line (`base/FileOpen.h`); the open waits on what it names only when
// `wait` allows it, for a worker its owner lets go. ID3v2 tags in front of
// the sound are skipped before the codec library sees the bytes, so the
// checks below and the library read the same stream. A FLAC file whose
// metadata blocks (walked as the decoder walks them) claim more bytes than
// it holds is refused, with a logged line, before the codec library
// allocates them; so is a WAV with a chunk
// or LIST entry that claims more than the rest of the file, on which the
// codec library's header walk can spin for ever (a data chunk that claims
// too much still plays up to the end of the file), and an RF64 WAV, which
// is not played.
std::unique_ptr<AudioFile> openAudioFile(const std::string& path, int* status, OpenWait wait = OpenWait::Never);
// The file system's reader, whatever hook is set (for hooks that wrap it).
std::unique_ptr<AudioFile> openAudioFileDirect(const std::string& path, int* status, OpenWait wait = OpenWait::Never);
// The same reader over bytes the caller keeps alive while the reader lives.
std::unique_ptr<AudioFile> openAudioMemory(const void* data, size_t size, int* status);

// The plain audio-file reader: a WAV file as stored, RIFF (little-endian)
// or RIFX (big-endian), with no conversion. It describes the stream the
// way the platform's plain reader does and hands out the data chunk's
// bytes unchanged. A data chunk that claims more than the file holds ends
// with the file. Its open never waits on what the path names.
constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'
constexpr uint32_t kAudioFormatALaw = 0x616C6177;       // 'alaw'
constexpr uint32_t kAudioFormatULaw = 0x756C6177;       // 'ulaw'
constexpr uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr uint32_t kAudioFormatFlagIsPacked = 1u << 3;

struct AudioStreamDescription {
    double sampleRate = 0.0;
    // 0 for an encoding this reader has no name for.
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

// Open failures of the plain reader.
constexpr int kPlainAudioFileUnreadable = 1;  // missing, unreadable or not a regular file
constexpr int kPlainAudioFileNotWave = 2;     // neither RIFF nor RIFX WAVE
constexpr int kPlainAudioFileMalformed = 3;   // no usable format or data chunk

class PlainAudioFile {
public:
    virtual ~PlainAudioFile() = default;

    const AudioStreamDescription& dataFormat() const { return _format; }
    // The data chunk's size in bytes (as far as the file holds it).
    uint64_t audioDataByteCount() const { return _dataSize; }
    // Up to `count` bytes of the audio data from `offset` into `dst`;
    // answers how many were read.
    virtual uint32_t readBytes(uint64_t offset, uint32_t count, void* dst) = 0;

protected:
    AudioStreamDescription _format;
    uint64_t _dataSize = 0;
};

std::unique_ptr<PlainAudioFile> openPlainAudioFile(const std::string& path, int* status);
// Over bytes the caller keeps alive while the reader lives.
std::unique_ptr<PlainAudioFile> openPlainAudioMemory(const void* data, size_t size, int* status);

class AudioFileTesting {
public:
    using OpenHook = std::function<std::unique_ptr<AudioFile>(const std::string& path, int* status)>;
    // Answers openAudioFile while set (any thread may call the hook); null
    // restores the file system. Set it before the readers' threads start.
    static void setOpenHook(OpenHook hook);
};

}  // namespace os
}  // namespace cairn
