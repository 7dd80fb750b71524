// The simple audio engine's front on openal-soft's null backend: the first
// playEffect of a 1 s stereo effect decodes it on the main thread, from a
// WAV and from an MP3. Each is reported as a multiple of a playEffect of
// the same file once it is cached ("x_cached").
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
#include "audio/simple/SimpleAudioEngine.h"

using namespace cairn;
using Front = cairn::SimpleAudio::SimpleAudioEngine;

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate;  // 1 s

std::string benchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/cairn-bench-simpleaudio-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
    }
    return dir;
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
    std::vector<int16_t> s(static_cast<size_t>(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i)
        s[static_cast<size_t>(i) * 2] = s[static_cast<size_t>(i) * 2 + 1] =
            static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / kRate));
    sf_writef_short(f, s.data(), kFrames);
    sf_close(f);
    return path;
}

// This thread's CPU time: the null backend mixes on a thread of its own.
double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void firstAgainstCached(benchmark::State& state, const std::string& path) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Front* e = Front::getInstance();
    const unsigned int first = path.empty() ? kCDSoundIdMuted : e->playEffect(path.c_str());
    if (first == kCDSoundIdMuted || first == kCDSoundIdNoSource) {
        state.SkipWithError("no file or no OpenAL");
        Front::end();
        return;
    }
    const int runs = 2000;
    const double c0 = now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(e->playEffect(path.c_str()));
    const double cached = (now() - c0) / runs;
    const double t0 = now();
    for (auto _ : state) {
        e->unloadEffect(path.c_str());
        benchmark::DoNotOptimize(e->playEffect(path.c_str()));
    }
    const double perFirst = (now() - t0) / static_cast<double>(state.iterations());
    state.counters["x_cached"] = perFirst / cached;
    e->stopAllEffects();
    Front::end();
}

void BM_FirstPlayEffectWav(benchmark::State& state) {
    firstAgainstCached(state, writeFile("one_second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16));
}
BENCHMARK(BM_FirstPlayEffectWav)->Unit(benchmark::kMicrosecond);

void BM_FirstPlayEffectMp3(benchmark::State& state) {
    firstAgainstCached(state, writeFile("one_second.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
}
BENCHMARK(BM_FirstPlayEffectMp3)->Unit(benchmark::kMicrosecond);

}  // namespace
