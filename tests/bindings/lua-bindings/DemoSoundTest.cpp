// The demo bundle's chime, heard the way scripts/demo records it: the shell
// runs headless with openal-soft's wave backend, and the two notes of
// res/chime.wav (880 Hz, then 1320 Hz 0.2 s later) must come out in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "AudioTestSupport.h"
#include "TestSupport.h"

namespace {

std::string demoSoundApp() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));  // .../tests
    path = path.substr(0, path.rfind('/'));  // the build tree
    path += "/cairn-app";
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

int demoSoundRun(const std::string& app, const std::string& conf, const std::string& data) {
    const std::string bundle = std::string(CAIRN_SOURCE_DIR) + "/examples/demo";
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        execl(app.c_str(), app.c_str(), "--bundle", bundle.c_str(), "--data", data.c_str(), "--size", "320x568",
              "--frames", "5", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Start of the first 10 ms window, from `from` on, in which `freq` is strong.
size_t firstWindowWith(const cairn::test::audio::PcmFile& pcm, double freq, size_t from = 0) {
    const size_t window = static_cast<size_t>(pcm.rate / 100);
    for (size_t at = from; at + window <= pcm.frames(); at += window / 2)
        if (cairn::test::audio::tonePower(pcm, at, at + window, freq) > 0.02) return at;
    return pcm.frames();
}

TEST(DemoSoundTest, TheDemoPlaysBothChimeNotesInOrder) {
    const std::string app = demoSoundApp();
    if (app.empty()) GTEST_SKIP() << "cairn-app is not built in this tree";
    cairn::test::TempDir dir;
    const std::string wav = dir.file("demo.wav");
    const std::string conf = dir.file("alsoft.conf");
    {
        std::ofstream out(conf);
        out << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = " << wav << "\n";
    }
    ASSERT_EQ(demoSoundRun(app, conf, dir.path() + "data"), 0);

    cairn::test::audio::PcmFile pcm;
    ASSERT_TRUE(cairn::test::audio::readPcm(wav, pcm));
    ASSERT_GT(pcm.rate, 0);
    const size_t low = firstWindowWith(pcm, 880.0);
    ASSERT_LT(low, pcm.frames()) << "no 880 Hz note in the output";
    const size_t high = firstWindowWith(pcm, 1320.0, low);
    ASSERT_LT(high, pcm.frames()) << "no 1320 Hz note after the first";
    const double gap = static_cast<double>(high - low) / pcm.rate;
    EXPECT_GT(gap, 0.15);
    EXPECT_LT(gap, 0.25);
    // Each note holds its own pitch: the other is weak in its first window.
    const size_t window = static_cast<size_t>(pcm.rate / 100);
    EXPECT_LT(cairn::test::audio::tonePower(pcm, low, low + window, 1320.0), 0.02);
    EXPECT_LT(cairn::test::audio::tonePower(pcm, high + window, high + 2 * window, 880.0), 0.02);
}

}  // namespace
