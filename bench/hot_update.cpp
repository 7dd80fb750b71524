// Hot update: loading two 5,000-asset project manifests and diffing them
// against the bare RapidJSON parse of the same two texts. Reported: time per
// run and the ratio to the baseline ("vs_bare_parse").
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "extension/assets-manager/Manifest.h"
#include "platform/FileUtils.h"
#include "platform/os/Bundle.h"

namespace {

constexpr int kAssets = 5000;

// Every tenth asset has another digest in the second manifest.
std::string manifestText(bool changed) {
    std::string s = "{\"version\": \"1.0.";
    s += changed ? "1" : "0";
    s += "\", \"packageUrl\": \"http://127.0.0.1/pkg\", \"assets\": {";
    for (int i = 0; i < kAssets; ++i) {
        if (i) s += ", ";
        const bool differs = changed && i % 10 == 0;
        s += "\"res/file" + std::to_string(i) + ".png\": {\"md5\": \"" + (differs ? "f" : "0") +
             "cc175b9c0f1b6a831c399e26977266" + std::to_string(i % 10) + "\", \"size\": " + std::to_string(100 + i) +
             "}";
    }
    s += "}, \"searchPaths\": [\"res\"]}";
    return s;
}

struct Files {
    std::string dir, local, remote, localText, remoteText;
    Files() {
        char pattern[] = "/tmp/cairn-bench-hot-XXXXXX";
        dir = mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        cairn::os::Bundle::setMainBundlePath(dir);
        cairn::os::setAppDataDirectory(dir);
        localText = manifestText(false);
        remoteText = manifestText(true);
        local = dir + "local.manifest";
        remote = dir + "remote.manifest";
        cairn::FileUtils::getInstance()->writeStringToFile(localText, local);
        cairn::FileUtils::getInstance()->writeStringToFile(remoteText, remote);
    }
    ~Files() {
        std::remove(local.c_str());
        std::remove(remote.c_str());
        rmdir(dir.c_str());
    }
};

Files& files() {
    static Files f;
    return f;
}

double bareParseNs(Files& f, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const std::string* path : {&f.local, &f.remote}) {
            const std::string text = cairn::FileUtils::getInstance()->getStringFromFile(*path);
            rapidjson::Document d;
            d.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(d.MemberCount());
        }
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_ManifestBareParse(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) benchmark::DoNotOptimize(bareParseNs(f, 1));
}
BENCHMARK(BM_ManifestBareParse)->Unit(benchmark::kMillisecond);

void BM_ManifestLoadAndDiff(benchmark::State& state) {
    Files& f = files();
    const double baseline = bareParseNs(f, 10);
    double total = 0;
    size_t changed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* local = new cairn::extension::Manifest(f.local);
        auto* remote = new cairn::extension::Manifest(f.remote);
        changed = local->diffAssets(remote).size();
        benchmark::DoNotOptimize(changed);
        local->release();
        remote->release();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_bare_parse"] = total / double(state.iterations()) / baseline;
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_ManifestLoadAndDiff)->Unit(benchmark::kMillisecond);

}  // namespace
