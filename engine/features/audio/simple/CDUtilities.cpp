#include "audio/simple/CDUtilities.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/AudioFile.h"
#include "platform/Bundle.h"
#include "base/MathBase.h"

namespace cairn {

namespace cdutilities {

// The last path component's extension, without the dot; empty when it
// has none.
std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    return name.substr(dot + 1);
}

// The formats of the four layouts OpenAL takes without an extension.
ALenum formatFor(unsigned channels, unsigned bits) {
    if (channels > 1) return bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    return bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

// OpenAL takes sizes as ALsizei: a block past that cannot be handed over.
constexpr uint64_t kMaxPcmBytes = static_cast<uint64_t>(std::numeric_limits<ALsizei>::max());

}  // namespace cdutilities

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (!relPath.empty() && relPath[0] == '/') return relPath;
    const size_t slash = relPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? std::string() : relPath.substr(0, slash);
    // An empty name would name the bundle's folder itself.
    if (name.empty()) return relPath;
    const std::string full = os::Bundle::main().pathForResource(name, std::string(), directory);
    return full.empty() ? relPath : full;
}

void* CDReadAudioFilePcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate) {
    const std::string ext = cdutilities::extensionOf(path);
    if (ext.empty() || strcasecmp(ext.c_str(), "wav") == 0)
        return CDReadWavePcm(path, outDataSize, outDataFormat, outSampleRate);
    return CDReadConvertedPcm(path, outDataSize, outDataFormat, outSampleRate);
}

void* CDReadWavePcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate) {
    int status = 0;
    std::unique_ptr<os::PlainAudioFile> file = os::openPlainAudioFile(path, &status);
    if (!file) return nullptr;
    const os::AudioStreamDescription& d = file->dataFormat();
    if (d.channelsPerFrame > 2 || d.formatID != os::kAudioFormatLinearPCM ||
        (d.formatFlags & os::kAudioFormatFlagIsBigEndian) || (d.bitsPerChannel != 16 && d.bitsPerChannel != 8))
        return nullptr;
    const uint64_t byteCount = file->audioDataByteCount();
    if (byteCount > cdutilities::kMaxPcmBytes) return nullptr;
    const uint32_t size = static_cast<uint32_t>(byteCount);
    // One byte at least, so an empty data chunk still gives a block.
    void* data = std::calloc(size ? size : 1, 1);
    if (!data) return nullptr;
    const uint32_t read = file->readBytes(0, size, data);
    if (outDataSize) *outDataSize = static_cast<ALsizei>(read);
    if (outDataFormat) *outDataFormat = cdutilities::formatFor(d.channelsPerFrame, d.bitsPerChannel);
    if (outSampleRate) *outSampleRate = saturatingCast<ALsizei>(d.sampleRate);
    return data;
}

void* CDReadConvertedPcm(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat, ALsizei* outSampleRate) {
    int status = 0;
    std::unique_ptr<os::AudioFile> file = os::openAudioFile(path, &status);
    if (!file) return nullptr;
    const unsigned channels = file->channels();
    if (channels > 2 || channels == 0) return nullptr;
    const double rate = file->sampleRate();
    if (!(rate >= 1.0 && rate <= static_cast<double>(std::numeric_limits<ALsizei>::max()))) return nullptr;
    const int64_t frames = file->lengthFrames();
    if (frames < 0) return nullptr;
    const uint32_t bytesPerFrame = 2 * channels;
    // The whole file must fit one OpenAL buffer; a longer one is refused
    // rather than cut to a wrapped size.
    if (static_cast<uint64_t>(frames) > cdutilities::kMaxPcmBytes / bytesPerFrame) return nullptr;
    const uint32_t size = static_cast<uint32_t>(frames) * bytesPerFrame;
    void* data = std::calloc(size ? size : 1, 1);
    if (!data) return nullptr;
    // A decoder may hold more than the length it reported: the read stops
    // at the block's end.
    int64_t done = 0;
    auto* out = static_cast<int16_t*>(data);
    while (done < frames) {
        const int64_t n = file->readS16(out + done * channels, frames - done);
        if (n < 0) {
            std::free(data);
            return nullptr;
        }
        if (n == 0) break;
        done += n;
    }
    if (outDataSize) *outDataSize = static_cast<ALsizei>(size);
    if (outDataFormat) *outDataFormat = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    if (outSampleRate) *outSampleRate = saturatingCast<ALsizei>(rate);
    return data;
}

}  // namespace cairn
