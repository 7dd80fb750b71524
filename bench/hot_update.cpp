// Hot update: loading two 5,000-asset project manifests and diffing them
// against the bare RapidJSON parse of the same two texts. Reported: time per
// run and the ratio to the baseline ("vs_bare_parse").
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/JsonDocument.h"
#include "extension/assets-manager/Manifest.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"

namespace {

constexpr int kAssets = 5000;

// Every tenth asset has another digest in the second manifest.
std::string manifestText(bool changed) {
    std::string s = "{\"version\": \"1.0.";
    s += changed ? "1" : "0";
    s += "\", \"packageUrl\": \"http://127.0.0.1/pkg\", \"assets\": {";
    for (int i = 0; i < kAssets; ++i) {
        if (i) s += ", ";
        // With 5000 assets this changes 500 digests, those of files 0, 10, 20 and so on. Only the
        // first character differs, "f" instead of "0", so both texts have the same length and
        // parse at a like cost.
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
        // A writable array, because mkdtemp replaces the X characters in place. If it fails, the
        // files go straight into /tmp/.
        char pattern[] = "/tmp/cairn-bench-hot-XXXXXX";
        dir = mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        // Both paths are set before the first use of FileUtils here, so the manifests are written
        // with the directories already in place.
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
        // rmdir removes only an empty directory, so the manifests have to go first. The record
        // benchmark deletes its own two files for the same reason.
        rmdir(dir.c_str());
    }
};

Files& files() {
    // Built on the first call and shared by the benchmarks, so the large texts are generated and
    // written once; the destructor cleans up at program exit.
    static Files f;
    return f;
}

// One round reads and parses both files. Reading is included because Manifest is also given a
// path, which keeps the two sides comparable.
double bareParseNs(Files& f, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const std::string* path : {&f.local, &f.remote}) {
            const std::string text = cairn::FileUtils::getInstance()->getStringFromFile(*path);
            // A new document for each text, so its allocation and destruction are part of the
            // cost.
            cairn::JsonDocument d;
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
    // Averaged over ten rounds ahead of the loop, so the library's own timing does not include it.
    const double baseline = bareParseNs(f, 10);
    double total = 0;
    size_t changed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Loading, diffing and releasing all fall inside the timed span, just as the baseline pays
        // for destroying its documents.
        auto* local = new cairn::extension::Manifest(f.local);
        auto* remote = new cairn::extension::Manifest(f.remote);
        changed = local->diffAssets(remote).size();
        benchmark::DoNotOptimize(changed);
        local->release();
        remote->release();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    // Both sides are nanoseconds for the pair of files: 90 ms an iteration over a 30 ms baseline
    // gives 3.
    state.counters["vs_bare_parse"] = total / double(state.iterations()) / baseline;
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_ManifestLoadAndDiff)->Unit(benchmark::kMillisecond);

// The resume record through a batch of `assets` tiny assets, each marked
// downloaded, the record rewritten after every `perWrite` of them: 1 is a
// rewrite per finished asset, 32 a frame in which the 32 running downloads
// finished. Reported: bytes written and time per asset.
std::string recordText(int assets) {
    std::string s = "{\"version\": \"1.0.1\", \"packageUrl\": \"http://127.0.0.1/pkg\", \"assets\": {";
    for (int i = 0; i < assets; ++i) {
        if (i) s += ", ";
        s += "\"res/f" + std::to_string(i) + ".lua\": {\"md5\": \"0cc175b9c0f1b6a831c399e269772661\", \"size\": 12}";
    }
    return s + "}}";
}

void BM_BatchRecordWrites(benchmark::State& state) {
    const int assets = static_cast<int>(state.range(0));
    const int perWrite = static_cast<int>(state.range(1));
    Files& f = files();
    // The asset count is part of the name, so runs of different sizes do not read each other's
    // source.
    const std::string source = f.dir + "record-" + std::to_string(assets) + ".manifest";
    const std::string target = f.dir + "record.temp";
    cairn::FileUtils::getInstance()->writeStringToFile(recordText(assets), source);
    std::vector<std::string> keys;
    // Built ahead to keep string building out of the timed span. The names must match those in
    // recordText, or the state changes would miss the assets.
    for (int i = 0; i < assets; ++i) keys.push_back("res/f" + std::to_string(i) + ".lua");
    double bytes = 0;
    double ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Loaded afresh for each iteration, because the previous one marked every asset
        // downloaded. Loading and release are paused out of the library's timing.
        auto* record = new cairn::extension::Manifest(source);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < assets; ++i) {
            record->setAssetState(keys[static_cast<size_t>(i)], cairn::extension::DOWNLOADED);
            // The second test writes the last, partial batch. 500 assets by 32 give 15 full
            // batches and one of 20, so 16 writes; when the count divides evenly, both tests meet
            // on the same asset and it is still written once.
            if ((i + 1) % perWrite == 0 || i + 1 == assets) {
                record->writeToFile(target);
                struct stat st {};
                // Adds the whole file size after each rewrite, since the record is written in full
                // each time. A failed stat adds nothing.
                if (::stat(target.c_str(), &st) == 0) bytes += static_cast<double>(st.st_size);
            }
        }
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        record->release();
        state.ResumeTiming();
    }
    std::remove(target.c_str());
    std::remove(source.c_str());
    // Normalises by assets, not writes. For 500 assets, a rewrite per asset costs about one whole
    // record each, while batches of 32 cost about 16/500 of one.
    const double perAsset = double(state.iterations()) * assets;
    state.counters["bytes_per_asset"] = bytes / perAsset;
    state.counters["us_per_asset"] = ns / perAsset / 1000;
}
BENCHMARK(BM_BatchRecordWrites)->Args({500, 1})->Args({500, 32})->Args({5000, 32})->Unit(benchmark::kMillisecond);

}  // namespace
