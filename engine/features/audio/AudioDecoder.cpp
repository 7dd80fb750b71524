/*
 * Reads an audio file as interleaved 16-bit PCM, counted in frames. `open` checks the file and
 * fills in the format, after which `seek` and the read methods work on the open file until `close`
 * resets everything. Failures are logged and returned as false or 0 rather than thrown.
 */
#include "audio/AudioDecoder.h"

#include <cstring>

#include "audio/AudioLog.h"
#include "platform/AudioFile.h"
#include "base/MathBase.h"

namespace cairn {
namespace experimental {

namespace audiodecoder {
constexpr const char* kTag = "AudioDecoder";
}

AudioDecoder::AudioDecoder() = default;

AudioDecoder::~AudioDecoder() { close(); }

bool AudioDecoder::open(const char* path) {
    using audiodecoder::kTag;
    if (path == nullptr || std::strlen(path) == 0) {
        audioLog('E', kTag, 57, "(path == nullptr || strlen(path) == 0) failed, message: Invalid path!");
        return false;
    }
    int status = 0;
    // Decoders run on workers, which the engine lets go when a decode does
    // not come back: the open may wait on what the path names.
    std::unique_ptr<os::AudioFile> file = os::openAudioFile(path, &status, os::OpenWait::Allowed);
    if (!file) {
        audioLog('E', kTag, 65, "(status != noErr) failed, message: ExtAudioFileOpenURL FAILED, Error = %d", status);
        return false;
    }
    if (file->channels() > 2) {
        audioLog('E', kTag, 73,
                 "(fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported Format, channel count is greater "
                 "than stereo!");
        return false;
    }
    const int64_t length = file->lengthFrames();
    if (length <= 0) {
        audioLog('E', kTag, 99, "(totalFrames <= 0) failed, message: Total frames is 0, it's an invalid audio file: %s",
                 path);
        return false;
    }
    // Frame positions are 32-bit and the top value means "no frame": a
    // longer file could not be read or sought to the end, so it is refused
    // rather than cut.
    if (length >= static_cast<int64_t>(INVALID_FRAME_INDEX)) {
        audioLog('E', kTag, 100, "(totalFrames >= INVALID_FRAME_INDEX) failed, message: Too many frames: %s", path);
        return false;
    }
    const double rate = file->sampleRate();
    // Written as a negated comparison so that NaN is refused as well; the upper bound is the
    // largest 32-bit value.
    if (!(rate >= 1.0) || rate > 4294967295.0) {
        audioLog('E', kTag, 101, "(sampleRate < 1) failed, message: Invalid sample rate: %s", path);
        return false;
    }
    _channelCount = file->channels();
    _sampleRate = saturatingCast<uint32_t>(rate);
    // Two bytes per sample and channel: 2 for mono, 4 for stereo.
    _bytesPerFrame = 2 * _channelCount;
    _totalFrames = static_cast<uint32_t>(length);
    // The members are set only after every check has passed, so a refused file leaves the decoder
    // as it was.
    _file = std::move(file);
    _isOpened = true;
    return true;
}

// May return fewer frames than asked for. The buffer must hold `framesToRead` times the bytes per
// frame.
uint32_t AudioDecoder::read(uint32_t framesToRead, char* pcmBuf) {
    using audiodecoder::kTag;
    if (!isOpened()) {
        audioLog('E', kTag, 136, "(!isOpened()) failed, message: decoder isn't openned");
        return 0;
    }
    if (framesToRead == 0) {
        audioLog('E', kTag, 138, "(framesToRead == 0) failed, message: frameToRead is 0");
        return 0;
    }
    if (framesToRead == INVALID_FRAME_INDEX) {
        audioLog('E', kTag, 137,
                 "(framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is INVALID_FRAME_INDEX");
        return 0;
    }
    if (pcmBuf == nullptr) {
        audioLog('E', kTag, 139, "(pcmBuf == nullptr) failed, message: pcmBuf is nullptr");
        return 0;
    }
    const int64_t n = _file->readS16(reinterpret_cast<int16_t*>(pcmBuf), framesToRead);
    // End of file and read errors both come back as 0, so a caller cannot tell them apart and
    // simply stops.
    if (n <= 0) return 0;
    return static_cast<uint32_t>(n);
}

// Repeats `read` until the request is met or it returns 0, then fills the remainder with silence.
// Asked for 4410 frames with 4000 left, it zeroes the last 410 and returns 4000, so the result
// counts real frames only.
uint32_t AudioDecoder::readExactFrames(uint32_t framesToRead, char* pcmBuf) {
    uint32_t done = 0;
    while (done < framesToRead) {
        const uint32_t n = read(framesToRead - done, pcmBuf + static_cast<size_t>(done) * _bytesPerFrame);
        if (n == 0) break;
        done += n;
    }
    if (done < framesToRead && pcmBuf)
        std::memset(pcmBuf + static_cast<size_t>(done) * _bytesPerFrame, 0,
                    static_cast<size_t>(framesToRead - done) * _bytesPerFrame);
    return done;
}

// The offset is in frames from the start. An offset equal to the total is passed on too, which the
// cache uses to look for frames past the reported end.
bool AudioDecoder::seek(uint32_t frameOffset) {
    using audiodecoder::kTag;
    if (!isOpened()) {
        audioLog('E', kTag, 179, "(!isOpened()) failed, message: decoder isn't openned");
        return false;
    }
    if (frameOffset == INVALID_FRAME_INDEX) {
        audioLog('E', kTag, 180,
                 "(frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is INVALID_FRAME_INDEX");
        return false;
    }
    return _file->seekFrame(frameOffset);
}

// Can be called repeatedly: the cache closes the decoder before it runs callbacks, and the
// destructor then closes it again without effect.
void AudioDecoder::close() {
    _file.reset();
    _isOpened = false;
    _totalFrames = 0;
    _bytesPerFrame = 0;
    _sampleRate = 0;
    _channelCount = 0;
}

}  // namespace experimental
}  // namespace cairn
