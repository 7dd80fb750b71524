// The audio decoder over bytes: the converting reader opens them from
// memory in place of a file, and the decoder runs the reads and seeks the
// engine's cache and streaming players make; the plain WAV reader of the
// sound engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "FuzzTarget.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioEngine.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "platform/AudioFile.h"

using namespace cairn;

// The FLAC decoder sizes its block buffers from a frame's header alone: each
// channel's samples and residuals at 32 bits, up to 8 channels of 65535
// samples (4.2 MB from 72 bytes).
CAIRN_FUZZ_MEMORY_BOUND(audio_decoder, 64.0, int64_t(8) << 20);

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

// The FLAC decoder's block buffers (up to 4.2 MB, opened twice when a sound
// streams), and a short sound decoded whole: up to 1 MiB of PCM.
CAIRN_FUZZ_MEMORY_BOUND(audio_file, 64.0, int64_t(12) << 20);

// A sound file as the audio engine meets it: preloaded from the file
// system into its cache by a worker (decoded whole when short, its first
// blocks only when it streams), then played for a few frames, moved within
// and dropped from the cache.
CAIRN_FUZZ_TARGET(audio_file) {
    // OpenAL without a device: what is played goes nowhere.
    static const bool quiet = setenv("ALSOFT_DRIVERS", "null", 0) == 0;
    (void)quiet;
    fuzz::setUpEngine();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto frames = [scheduler](int count) {
        for (int i = 0; i < count; ++i) {
            scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // A name of its own each time: the engine keeps what it learnt of a
    // path (a failed decode among it) past the uncache.
    static int inputs = 0;
    const std::string path = fuzz::writeScratchFile("sound-" + std::to_string(++inputs) + ".wav", data, size);
    bool answered = false, loaded = false;
    experimental::AudioEngine::preload(path, [&answered, &loaded](bool ok) {
        answered = true;
        loaded = ok;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answered && std::chrono::steady_clock::now() < end) frames(1);
    if (loaded) {
        const int id = experimental::AudioEngine::play2d(path);
        if (id != experimental::AudioEngine::INVALID_AUDIO_ID) {
            frames(4);
            const float duration = experimental::AudioEngine::getDuration(id);
            if (duration > 0) experimental::AudioEngine::setCurrentTime(id, duration / 2);
            frames(4);
            experimental::AudioEngine::stop(id);
        }
    }
    experimental::AudioEngine::uncache(path);
    frames(1);
    std::remove(path.c_str());
}
