// What compiling a particle script costs: a generated 50 KB .pu compiled
// from scratch (lexer, parser, abstract tree) in MB/s, against only reading
// the same file through the file utilities ("vs_read", timed in the same
// run); and a compile answered by the cache against one lookup in an
// std::unordered_map of the same key ("vs_map_lookup").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "particle3d/PUScriptCompiler.h"
#include "files/FileUtils.h"

using namespace cairn;

namespace {

// Systems of techniques with renderers, emitters with dynamic attributes,
// affectors, observers and comments, until the text reaches `bytes`.
std::string particleScriptBenchText(size_t bytes) {
    std::string text;
    for (int n = 0; text.size() < bytes; ++n) {
        const std::string i = std::to_string(n);
        text += "// effect " + i + "\nsystem fx_" + i + "\n{\n    technique\n    {\n";
        text += "        visual_particle_quota 500\n        material \"flame_" + i + "\"\n";
        text += "        renderer Billboard\n        {\n            billboard_type oriented_self\n        }\n";
        text += "        emitter Point e" + i + " : base\n        {\n            emission_rate 25.5\n";
        text += "            direction 0 1 0\n            angle dyn_random\n            {\n";
        text += "                min 5\n                max 30\n            }\n        }\n";
        text += "        /* scale */ affector Scale\n        {\n            xyz_scale -1.5e2 .5 2\n        }\n";
        text += "        observer OnTime\n        {\n            handler DoEnableComponent { }\n        }\n";
        text += "    }\n}\n";
    }
    return text;
}

struct ParticleScriptBenchFile {
    std::string path;
    size_t size = 0;
    ParticleScriptBenchFile() {
        char dir[] = "/tmp/cairn-bench-XXXXXX";
        if (!mkdtemp(dir)) return;
        path = std::string(dir) + "/bench.pu";
        const std::string text = particleScriptBenchText(50 * 1024);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            size = std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~ParticleScriptBenchFile() {
        std::remove(path.c_str());
        rmdir(path.substr(0, path.rfind('/')).c_str());
    }
};

template <typename F>
double particleScriptBenchSeconds(int rounds, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_ParticleScriptCompile(benchmark::State& state) {
    ParticleScriptBenchFile file;
    if (file.size == 0) {
        state.SkipWithError("no scratch file");
        return;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    const double readSeconds = particleScriptBenchSeconds(200, [&] {
        std::string text = fileUtils->getStringFromFile(file.path);
        benchmark::DoNotOptimize(text.data());
    });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A fresh compiler each time: the cache would answer otherwise.
        PUScriptCompiler compiler;
        bool first = false;
        const PUAbstractNodeList* nodes = compiler.compile(file.path, first);
        if (!nodes) state.SkipWithError("the script did not compile");
        benchmark::DoNotOptimize(nodes);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
    state.counters["vs_read"] = seconds / readSeconds;
}

void BM_ParticleScriptCachedCompile(benchmark::State& state) {
    ParticleScriptBenchFile file;
    if (file.size == 0) {
        state.SkipWithError("no scratch file");
        return;
    }
    PUScriptCompiler compiler;
    bool first = false;
    if (!compiler.compile(file.path, first)) {
        state.SkipWithError("the script did not compile");
        return;
    }
    // The baseline map holds as many entries as a game has scripts.
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 64; ++i) map["/assets/particles/fx_" + std::to_string(i) + ".pu"] = i;
    map[file.path] = 64;
    const double lookupSeconds = particleScriptBenchSeconds(1000000, [&] {
        auto it = map.find(file.path);
        benchmark::DoNotOptimize(it);
    });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const PUAbstractNodeList* nodes = compiler.compile(file.path, first);
        benchmark::DoNotOptimize(nodes);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    if (first) state.SkipWithError("the cache did not answer");
    state.counters["vs_map_lookup"] = seconds / lookupSeconds;
}

}  // namespace

BENCHMARK(BM_ParticleScriptCompile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleScriptCachedCompile);
