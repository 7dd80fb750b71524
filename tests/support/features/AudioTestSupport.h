#pragma once
// Shared pieces of the audio tests: choosing openal-soft's backend before
// the first OpenAL call of the process (CTest runs every case in a process
// of its own), writing and reading WAV files, pumping the Scheduler, and a
// Goertzel detector for tones in rendered output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/GL.h"

namespace cairn {
namespace test {
namespace audio {

// The null backend: sound is mixed and dropped.
void useNullBackend();
// The wave backend writing 16-bit stereo at 44100 Hz to `outputFile`.
// Returns the config file's path.
std::string useWaveBackend(const std::string& configDir, const std::string& outputFile);
// A backend list naming no backend at all: no device opens.
void useNoBackend();

// 16-bit PCM WAV of interleaved samples.
bool writeWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples);
// A sine of `freq` Hz on every channel.
std::vector<int16_t> sine(int frames, int rate, int channels, double freq, double amplitude = 0.5);

struct PcmFile {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};
// Any file the codec library reads (the wave backend writes the extensible
// WAV form), as 16-bit samples.
bool readPcm(const std::string& path, PcmFile& out);

// Relative power of `freq` in channel 0 of frames [begin, end): 1.0 for a
// full-scale sine, near 0 for silence or other tones.
double tonePower(const PcmFile& pcm, size_t begin, size_t end, double freq);
// First frame whose absolute sample value on channel 0 reaches `threshold`;
// the frame count when none does.
size_t firstLoudFrame(const PcmFile& pcm, int threshold, size_t from = 0);

// Runs Scheduler updates every millisecond until `done` holds or `timeout`
// passes; answers `done()`.
bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);
// Runs Scheduler updates for `seconds`.
void pumpFor(double seconds);

double nowSeconds();

// Tears the audio engine and the Director down between cases.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDir _temp;
    gl::Table _oldTable;
};

}  // namespace audio
}  // namespace test
}  // namespace cairn
