// The sound engine on openal-soft's null backend. A first effect decodes
// on the main thread: loadBuffer of 1 s of stereo 16-bit at 44100 Hz, from
// a WAV and from an MP3, as a multiple of copying the same PCM once
// ("x_copy"). Then playSound per call, as a multiple of a play the
// blocked group refuses after the same checks ("x_refused").
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/simple/CDSoundEngine.h"
#include "audio/simple/CDUtilities.h"

using namespace cairn;

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate;  // 1 s

std::string benchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/cairn-bench-sound-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
    }
    return dir;
}

std::vector<int16_t> tone() {
    std::vector<int16_t> s(static_cast<size_t>(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i)
        s[static_cast<size_t>(i) * 2] = s[static_cast<size_t>(i) * 2 + 1] =
            static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / kRate));
    return s;
}

std::string writeFile(const std::string& name, int format) {
    const std::string path = benchDir() + name;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return std::string();
    const std::vector<int16_t> s = tone();
    sf_writef_short(f, s.data(), kFrames);
    sf_close(f);
    return path;
}

// One engine per benchmark, closed after it.
struct Engine {
    Engine() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        e = new CDSoundEngine;
        e->init();
    }
    ~Engine() { e->release(); }
    CDSoundEngine* e;
};

// This thread's CPU time: the null backend mixes on a thread of its own,
// and other processes share the machine.
double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// One copy of the PCM into a fresh block: what an engine that kept
// decoded samples would pay at least.
double copySecondsPerRun() {
    const std::vector<int16_t> pcm = tone();
    const size_t bytes = pcm.size() * 2;
    const int runs = 400;
    const double t0 = now();
    for (int i = 0; i < runs; ++i) {
        void* block = std::malloc(bytes);
        std::memcpy(block, pcm.data(), bytes);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        std::free(block);
    }
    return (now() - t0) / runs;
}

void loadAgainstCopy(benchmark::State& state, const std::string& path) {
    Engine engine;
    CDSoundEngine* e = engine.e;
    if (path.empty() || !e->functioning()) {
        state.SkipWithError("no file or no OpenAL");
        return;
    }
    const double copy = copySecondsPerRun();
    const double t0 = now();
    for (auto _ : state) benchmark::DoNotOptimize(e->loadBuffer(1, path));
    const double perLoad = (now() - t0) / static_cast<double>(state.iterations());
    state.counters["x_copy"] = perLoad / copy;
}

void BM_LoadBufferWav(benchmark::State& state) {
    loadAgainstCopy(state, writeFile("one_second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16));
}
BENCHMARK(BM_LoadBufferWav)->Unit(benchmark::kMicrosecond);

void BM_LoadBufferMp3(benchmark::State& state) {
    loadAgainstCopy(state, writeFile("one_second.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
}
BENCHMARK(BM_LoadBufferMp3)->Unit(benchmark::kMicrosecond);

double refusedSecondsPerPlay(CDSoundEngine* e) {
    const int sizes[] = {16, 16};
    e->defineSourceGroups(sizes, 2);
    e->setSourceGroupEnabled(1, true);
    const int runs = 20000;
    const double t0 = now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(e->playSound(0, 1, 1.0f, 0.0f, 1.0f, false));
    return (now() - t0) / runs;
}

void BM_PlaySound(benchmark::State& state) {
    Engine engine;
    CDSoundEngine* e = engine.e;
    const std::vector<int16_t> pcm = tone();
    if (!e->functioning() ||
        !e->loadBufferFromData(0, pcm.data(), AL_FORMAT_STEREO16, static_cast<ALsizei>(pcm.size() / 10 * 2), kRate)) {
        state.SkipWithError("no OpenAL");
        return;
    }
    const double refused = refusedSecondsPerPlay(e);
    const double t0 = now();
    // Group 0's 16 sources in rotation: each play stops what its source
    // played before.
    for (auto _ : state) benchmark::DoNotOptimize(e->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    const double perPlay = (now() - t0) / static_cast<double>(state.iterations());
    state.counters["x_refused"] = perPlay / refused;
    e->stopAllSounds();
}
BENCHMARK(BM_PlaySound)->Unit(benchmark::kMicrosecond);

}  // namespace
