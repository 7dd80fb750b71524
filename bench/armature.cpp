// Armature data loading: the main thread's share of a background load
// (reading the file and completing it) against a load on the main thread of
// the same generated file of 200 bones and 50 movements. Reported: time per
// run and the ratio to the synchronous load ("vs_sync").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "platform/os/GL.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string armatureDocument() {
    std::string s =
        "{\"content_scale\": 1.0, \"armature_data\": [{\"name\": \"big\", \"version\": 0.3, \"bone_data\": [";
    for (int b = 0; b < 200; ++b) {
        s += (b ? ",{" : "{") + std::string("\"name\": \"b") + std::to_string(b) + "\", \"parent\": \"" +
             (b ? "b" + std::to_string(b / 2) : "") + "\", \"x\": 1.5, \"y\": 2.5, \"kX\": 0.1, \"kY\": 0.2, " +
             "\"display_data\": [{\"name\": \"p.png\", \"displayType\": 0, \"skin_data\": [{\"x\": 1}]}]}";
    }
    s += "]}], \"animation_data\": [{\"name\": \"big\", \"mov_data\": [";
    for (int m = 0; m < 50; ++m) {
        s += (m ? ",{" : "{") + std::string("\"name\": \"m") + std::to_string(m) +
             "\", \"dr\": 20, \"mov_bone_data\": [";
        for (int b = 0; b < 200; ++b)
            s += (b ? ",{" : "{") + std::string("\"name\": \"b") + std::to_string(b) +
                 "\", \"frame_data\": [{\"fi\": 0, \"x\": 1, \"kX\": 0.5}, {\"fi\": 10, \"x\": 2}, {\"fi\": 20}]}";
        s += "]}";
    }
    s += "]}]}";
    return s;
}

// The generated file lives as long as the program.
struct ArmatureBenchFile {
    std::string path;
    ~ArmatureBenchFile() { std::remove(path.c_str()); }
};

const std::string& armatureFile() {
    static const ArmatureBenchFile file{[] {
        std::string p = "/tmp/bench_armature_" + std::to_string(::getpid()) + ".ExportJson";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        const std::string doc = armatureDocument();
        if (f) {
            std::fwrite(doc.data(), 1, doc.size(), f);
            std::fclose(f);
        }
        return p;
    }()};
    return file.path;
}

studio::ArmatureDataManager* armatureManager() {
    static bool ready = false;
    if (!ready) {
        cairn::gl::install(cairn::gl::nullTable());
        cairn::Director::getInstance();
        ready = true;
    }
    return studio::ArmatureDataManager::getInstance();
}

void armatureUnload(studio::ArmatureDataManager* m) {
    m->removeArmatureFileInfo(armatureFile());
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

double syncLoadNs() {
    studio::ArmatureDataManager* m = armatureManager();
    const auto start = Clock::now();
    m->addArmatureFileInfo(armatureFile());
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    armatureUnload(m);
    return ns;
}

// Only the main thread's calls are timed; the wait for the loader is not.
double asyncMainThreadNs() {
    studio::ArmatureDataManager* m = armatureManager();
    studio::DataReaderHelper* helper = studio::DataReaderHelper::getInstance();
    auto start = Clock::now();
    m->addArmatureFileInfoAsync(armatureFile(), nullptr, nullptr);
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    while (!m->getArmatureData("big")) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        start = Clock::now();
        helper->completeAsyncLoad(0);
        ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    armatureUnload(m);
    return ns;
}

void BM_ArmatureSyncLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(syncLoadNs());
}
BENCHMARK(BM_ArmatureSyncLoad)->Unit(benchmark::kMillisecond);

void BM_ArmatureAsyncMainThread(benchmark::State& state) {
    double baseline = 0;
    for (int i = 0; i < 5; ++i) baseline += syncLoadNs();
    baseline /= 5;
    double total = 0;
    for (auto _ : state) total += asyncMainThreadNs();
    state.counters["vs_sync"] = total / double(state.iterations()) / baseline;
}
BENCHMARK(BM_ArmatureAsyncMainThread)->Unit(benchmark::kMillisecond);

}  // namespace
