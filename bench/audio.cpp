// The audio engine on openal-soft's null backend: the main-thread cost of
// starting sounds (accepted against refused by the instance limit), decode
// speed as multiples of real time, and how long stop and uncache block the
// main thread while a 1 MiB sound is decoding (as a share of a 60 Hz frame).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioDecoder.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/GL.h"

using namespace cairn;
using namespace cairn::experimental;

namespace {

// Generates sine tones in a temporary folder and uses them to time AudioEngine calls and
// AudioDecoder reads. The engine benchmarks call startEngine() before lazyInit(), since the
// backend has to be chosen before the audio device opens, and finish with AudioEngine::end(). No
// main loop runs here, so preloadAndWait() and pump() step the director's scheduler by hand. The
// decode benchmarks use the decoder alone and need neither the engine nor the scheduler.
std::string benchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/cairn-bench-audio-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
    }
    return dir;
}

std::string writeTone(const std::string& name, int frames, int rate, int channels) {
    const std::string path = benchDir() + name;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // Samples are interleaved: in stereo, frame 3 of channel 1 is at index 3 * 2 + 1 = 7. All
    // channels carry the same sine, whose peak of 10000 fits into 16 bits.
    std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(10000 * std::sin(i * 0.05));
    // This call counts frames, not single samples, so the channel count is not multiplied in.
    sf_writef_short(f, s.data(), frames);
    sf_close(f);
    return path;
}

std::string mp3Fixture() { return std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/audio/stereo_44100.mp3"; }

void startEngine() {
    static bool once = false;
    if (once) return;
    once = true;
    // Has to be set before OpenAL starts up; the last argument replaces a value already in the
    // environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    gl::install(gl::nullTable());
}

// Real time has to pass as well as scheduler time, so that the engine's own threads can get on
// with their work between the updates.
void pump(double seconds) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        scheduler->update(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void preloadAndWait(const std::string& path) {
    bool done = false;
    // The callback writes to a local by reference, which is sound because the function does not
    // return until the callback has run. It sets done whether or not the preload succeeded.
    AudioEngine::preload(path, [&](bool) { done = true; });
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    while (!done) {
        scheduler->update(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// 24 sounds started in one frame from a decoded cache.
void BM_Play2dCached(benchmark::State& state) {
    startEngine();
    const std::string path = writeTone("short.wav", 4410, 44100, 2);
    AudioEngine::lazyInit();
    preloadAndWait(path);
    for (auto _ : state) {
        for (int i = 0; i < 24; ++i) benchmark::DoNotOptimize(AudioEngine::play2d(path));
        state.PauseTiming();
        // Frees the instances outside the timing. Without it the next round would run into the
        // instance limit and measure refusals.
        AudioEngine::stopAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 24);
    AudioEngine::end();
}
BENCHMARK(BM_Play2dCached)->Unit(benchmark::kMicrosecond);

// The same 24 calls refused by the instance limit: the baseline of the
// front's bookkeeping alone.
void BM_Play2dRefused(benchmark::State& state) {
    startEngine();
    const std::string path = writeTone("short.wav", 4410, 44100, 2);
    AudioEngine::lazyInit();
    preloadAndWait(path);
    // Takes up the instances before timing starts. The loop below has no stopAll(), unlike the
    // benchmark above, so its calls find the limit reached.
    for (int i = 0; i < 24; ++i) AudioEngine::play2d(path);
    for (auto _ : state)
        for (int i = 0; i < 24; ++i) benchmark::DoNotOptimize(AudioEngine::play2d(path));
    state.SetItemsProcessed(state.iterations() * 24);
    AudioEngine::stopAll();
    AudioEngine::end();
}
BENCHMARK(BM_Play2dRefused)->Unit(benchmark::kMicrosecond);

void decodeWhole(benchmark::State& state, const std::string& path) {
    double audioSeconds = 0;
    for (auto _ : state) {
        // A new decoder for each iteration, so the cost of opening the file is part of the result.
        AudioDecoder d;
        d.open(path.c_str());
        // Room for 4410 frames, a tenth of a second at 44100 Hz. read() returns the number of
        // frames it delivered, and 0 ends the loop.
        std::vector<char> block(static_cast<size_t>(4410) * d.getBytesPerFrame());
        uint32_t frames = 0;
        while (uint32_t n = d.read(4410, block.data())) frames += n;
        // The long WAV gives 441000 / 44100 = 10 seconds per iteration. Ten iterations measured at
        // 0.5 seconds in total would be reported as 200 times real time.
        audioSeconds += static_cast<double>(frames) / d.getSampleRate();
    }
    // Seconds of sound per second of decoding.
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

void BM_DecodeWav(benchmark::State& state) { decodeWhole(state, writeTone("long.wav", 441000, 44100, 2)); }
BENCHMARK(BM_DecodeWav)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3(benchmark::State& state) { decodeWhole(state, mp3Fixture()); }
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

// stop, then uncache, of a 1 MiB sound right after its decode started.
void BM_StallDuringDecode(benchmark::State& state) {
    startEngine();
    // 262144 frames of 2 channels with 2 bytes each are 1,048,576 bytes.
    const std::string path = writeTone("mebibyte.wav", 262144, 44100, 2);
    AudioEngine::lazyInit();
    double longest = 0;
    for (auto _ : state) {
        const int id = AudioEngine::play2d(path);
        // Gives the decode time to get under way, so that stop() arrives while it is running.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto t0 = std::chrono::steady_clock::now();
        AudioEngine::stop(id);
        const auto t1 = std::chrono::steady_clock::now();
        // Also drops the cached sound, so the next iteration has to decode it again.
        AudioEngine::uncache(path);
        const auto t2 = std::chrono::steady_clock::now();
        // Keeps the longest single call over all iterations, not the sum of the two.
        longest = std::max(
            {longest, std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count()});
        state.PauseTiming();
        // Lets work left over from the stopped sound finish before the next round, outside the
        // timing.
        pump(0.01);
        state.ResumeTiming();
    }
    // A stall of 0.005 seconds is reported as 0.3 of a frame.
    state.counters["longest_stall_frames"] = longest / (1.0 / 60.0);
    AudioEngine::end();
}
BENCHMARK(BM_StallDuringDecode)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
