// fullPathForFilename with 10 search paths × 3 resolution directories: a
// cached hit, a hit on the last combination after a purge, and a miss
// (every combination tried, then the packed store).
#include "files/FileUtils.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Decrypt.h"
#include "platform/Bundle.h"

namespace {

// Times FileUtils path lookup against a temporary directory tree in which one file sits at the
// last place searched. Each benchmark builds its own Tree, which writes the directories, resets
// the FileUtils and Decrypt singletons and points them at the new root; its destructor resets them
// again and deletes the tree. The benchmarks differ in whether the cache is filled, purged on each
// iteration, or asked for a name that does not exist.
struct Tree {
    std::string root;
    Tree() {
        char tmpl[] = "/tmp/cairn-bench-XXXXXX";
        // mkdtemp writes the unique name into the array itself, so it cannot be a literal. The
        // slash is added because later paths are appended directly.
        root = std::string(mkdtemp(tmpl)) + "/";
        for (int p = 0; p < 10; ++p) {
            for (const char* r : {"hd/", "sd/", ""}) {
                std::filesystem::create_directories(root + "p" + std::to_string(p) + "/" + r);
            }
        }
        // Only the last combination holds the file.
        FILE* f = fopen((root + "p9/last.png").c_str(), "wb");
        // The file stays empty; the benchmarks look up its path and do not read it.
        if (f) fclose(f);
        cairn::Decrypt::destroyInstance();
        cairn::FileUtils::destroyInstance();
        cairn::os::Bundle::setMainBundlePath(root);
        auto* fu = cairn::FileUtils::getInstance();
        std::vector<std::string> paths;
        for (int p = 0; p < 10; ++p) paths.push_back("p" + std::to_string(p));
        fu->setSearchPaths(paths);
        fu->setSearchResolutionsOrder({"hd", "sd", ""});
    }
    ~Tree() {
        cairn::Decrypt::destroyInstance();
        cairn::FileUtils::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_FullPathCachedHit(benchmark::State& state) {
    Tree tree;
    auto* fu = cairn::FileUtils::getInstance();
    const std::string name = "last.png";
    // Fills the cache, so that the loop times hits alone.
    fu->fullPathForFilename(name);
    for (auto _ : state) benchmark::DoNotOptimize(fu->fullPathForFilename(name));
}
BENCHMARK(BM_FullPathCachedHit);

void BM_FullPathUncachedHit(benchmark::State& state) {
    Tree tree;
    auto* fu = cairn::FileUtils::getInstance();
    const std::string name = "last.png";
    for (auto _ : state) {
        // The purge is part of the measured time.
        fu->purgeCachedEntries();
        benchmark::DoNotOptimize(fu->fullPathForFilename(name));
    }
}
BENCHMARK(BM_FullPathUncachedHit);

void BM_FullPathMiss(benchmark::State& state) {
    Tree tree;
    auto* fu = cairn::FileUtils::getInstance();
    const std::string name = "missing.png";
    for (auto _ : state) benchmark::DoNotOptimize(fu->fullPathForFilename(name));
}
BENCHMARK(BM_FullPathMiss);

}  // namespace
