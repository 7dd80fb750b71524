/*
 * Lets tests play audio without a sound card and check what was rendered. The backend is chosen
 * through environment variables, samples pass through 16-bit files, and tones are measured on the
 * first channel. Time moves only when a test pumps the Director's scheduler by hand. The fixture
 * puts a null GL table in place for the length of a case and restores the previous one after its
 * teardown.
 */
#include "AudioTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/AppLifecycle.h"
#include "platform/AudioSession.h"
#include "platform/GL.h"
#include "platform/RunLoop.h"

namespace cairn {
namespace test {
namespace audio {

void useNullBackend() { setenv("ALSOFT_DRIVERS", "null", 1); }

void useNoBackend() { setenv("ALSOFT_DRIVERS", "no-such-backend", 1); }

std::string useWaveBackend(const std::string& configDir, const std::string& outputFile) {
    // The directory must end in a separator, since the name is appended as is: "/tmp/x/" gives
    // "/tmp/x/alsoft.conf".
    const std::string conf = configDir + "alsoft.conf";
    std::ofstream out(conf);
    out << "[general]\n"
        << "drivers = wave\n"
        << "sample-type = int16\n"
        << "frequency = 44100\n"
        << "channels = stereo\n"
        << "period_size = 512\n"
        << "periods = 2\n"
        << "[wave]\n"
        << "file = " << outputFile << "\n";
    // Closing flushes the settings to the file before the environment points the audio library at
    // it.
    out.close();
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return conf;
}

bool writeWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // The division drops an incomplete last frame: 5 samples on 2 channels write 2 frames.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

std::vector<int16_t> sine(int frames, int rate, int channels, double freq, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // An amplitude of at most 1 keeps the scaled value within int16_t; 0.5 peaks at about
        // 16384.
        const double v = amplitude * std::sin(2 * M_PI * freq * i / rate);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return out;
}

bool readPcm(const std::string& path, PcmFile& out) {
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0);
    const sf_count_t got = sf_readf_short(f, out.samples.data(), info.frames);
    // The buffer was sized from the frame count in the header. Cutting it to what was decoded
    // keeps a truncated file from ending in false silence.
    out.samples.resize(static_cast<size_t>(got) * info.channels);
    sf_close(f);
    return true;
}

double tonePower(const PcmFile& pcm, size_t begin, size_t end, double freq) {
    // Clipping the range to the recording and returning early on an empty one also keeps n from
    // being 0 in the final division.
    end = std::min(end, pcm.frames());
    if (end <= begin) return 0.0;
    const size_t n = end - begin;
    const double w = 2 * M_PI * freq / pcm.rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = begin; i < end; ++i) {
        const double x = pcm.samples[i * pcm.channels] / 32768.0;
        // The recurrence carries just two past values, so one frequency is measured in a single
        // pass without a full transform.
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A full-scale sine over n samples gives (n/2)^2.
    return power / ((n / 2.0) * (n / 2.0));
}

size_t firstLoudFrame(const PcmFile& pcm, int threshold, size_t from) {
    for (size_t i = from; i < pcm.frames(); ++i)
        if (std::abs(static_cast<int>(pcm.samples[i * pcm.channels])) >= threshold) return i;
    return pcm.frames();
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const double limit = nowSeconds() + timeoutSeconds;
    while (!done() && nowSeconds() < limit) {
        // Scheduler time advances 1 ms a step while the wall clock advances at least that much, so
        // scheduled delays may take longer than their nominal time.
        scheduler->update(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is asked again even if it has just answered true, so it must bear repeated
    // calls.
    return done();
}

void pumpFor(double seconds) {
    const double limit = nowSeconds() + seconds;
    // The extra second leaves the condition, not the timeout, to end the wait.
    pumpUntil([limit] { return nowSeconds() >= limit; }, seconds + 1.0);
}

void AudioTest::SetUp() {
    // A backend already chosen by the test or the environment is kept.
    if (!std::getenv("ALSOFT_DRIVERS")) useNullBackend();
    _oldTable = gl::install(gl::nullTable());
}

void AudioTest::TearDown() {
    experimental::AudioEngine::end();
    experimental::AudioEngine::setEnabled(true);
    experimental::AudioEngine::setMaxAudioInstance(24);
    os::AudioSession::shared().reset();
    os::AppLifecycle::shared().reset();
    Director::getInstance()->resume();
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    os::RunLoop::main().reset();
    // The null table stays until the end, so GL calls made by the teardown above land in it and
    // not in the restored table.
    gl::install(_oldTable);
}

}  // namespace audio
}  // namespace test
}  // namespace cairn
