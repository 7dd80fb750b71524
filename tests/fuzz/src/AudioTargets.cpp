// The audio decoder over bytes: the converting reader opens them from
// memory in place of a file, and the decoder runs the reads and seeks the
// engine's cache and streaming players make; the plain WAV reader of the
// sound engine.
#include <algorithm>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "audio/AudioDecoder.h"
#include "platform/AudioFile.h"

using namespace cairn;

// libsndfile is Debian's and not instrumented: the coverage that guides
// this target is the engine's memory reader, seeks and frame accounting.
CAIRN_FUZZ_TARGET(audio_decoder) {
    fuzz::setUpEngine();
    os::AudioFileTesting::setOpenHook(
        [data, size](const std::string&, int* status) { return os::openAudioMemory(data, size, status); });
    experimental::AudioDecoder decoder;
    if (decoder.open("fuzz-input")) {
        const uint32_t total = decoder.getTotalFrames();
        const uint32_t bpf = decoder.getBytesPerFrame();
        // The engine reads in 0.1 s steps; a few of them are enough here.
        const uint32_t step = std::max<uint32_t>(1, std::min<uint32_t>(4410, decoder.getSampleRate() / 10));
        std::vector<char> block(static_cast<size_t>(step) * bpf);
        uint32_t done = 0;
        for (int i = 0; i < 64 && done < total; ++i) {
            const uint32_t n = decoder.readExactFrames(step, block.data());
            if (n == 0) break;
            done += n;
        }
        // Past the reported end, as the cache looks for extra frames.
        if (decoder.seek(total)) decoder.read(step, block.data());
        if (decoder.seek(total / 2)) decoder.readExactFrames(step, block.data());
        decoder.seek(0);
        decoder.read(step, block.data());
    }
    decoder.close();
    os::AudioFileTesting::setOpenHook(nullptr);
}

// The plain WAV reader over bytes, and the sound engine's use of it: the
// description, then the data chunk read whole and in pieces.
CAIRN_FUZZ_TARGET(wave_pcm) {
    int status = 0;
    std::unique_ptr<os::PlainAudioFile> file = os::openPlainAudioMemory(data, size, &status);
    if (!file) return;
    const uint64_t total = file->audioDataByteCount();
    if (total > size) __builtin_trap();
    std::vector<unsigned char> block(static_cast<size_t>(total) + 1);
    if (file->readBytes(0, static_cast<uint32_t>(total), block.data()) != total) __builtin_trap();
    const uint32_t step = std::max<uint32_t>(1, file->dataFormat().bytesPerFrame);
    for (uint64_t at = 0; at < total && at < 64u * step; at += step) file->readBytes(at, step, block.data());
    file->readBytes(total, 16, block.data());
}
