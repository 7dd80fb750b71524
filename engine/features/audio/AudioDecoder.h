#pragma once
// One sound file as signed 16-bit interleaved PCM at the file's own rate,
// mono or stereo. A decoder belongs to the thread that opened it; the
// cache's decode and every streaming player open their own.
#include <cstdint>
#include <memory>

namespace cairn {
namespace os {
class AudioFile;
}
namespace experimental {

class AudioDecoder {
public:
    static constexpr uint32_t INVALID_FRAME_INDEX = 0xFFFFFFFF;

    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Files with more than two channels, and files that report no frames,
    // are refused.
    bool open(const char* path);
    bool isOpened() const { return _isOpened; }
    // Up to `framesToRead` frames into `pcmBuf`; fewer near the end, 0 at
    // the end or on a failure.
    uint32_t read(uint32_t framesToRead, char* pcmBuf);
    // Reads until `framesToRead` frames are there or the file ends, and
    // fills the rest of the destination with silence. Answers the frames
    // actually read.
    uint32_t readExactFrames(uint32_t framesToRead, char* pcmBuf);
    // The reported end is a valid position: reads from there answer what
    // the file holds past its reported length.
    bool seek(uint32_t frameOffset);
    void close();

    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getBytesPerFrame() const { return _bytesPerFrame; }
    uint32_t getSampleRate() const { return _sampleRate; }
    uint32_t getChannelCount() const { return _channelCount; }

private:
    bool _isOpened = false;
    std::unique_ptr<os::AudioFile> _file;
    uint32_t _totalFrames = 0;
    uint32_t _bytesPerFrame = 0;
    uint32_t _sampleRate = 0;
    uint32_t _channelCount = 0;
};

}  // namespace experimental
}  // namespace cairn
