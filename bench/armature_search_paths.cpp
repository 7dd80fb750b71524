// isFileExist of 500 resources (half present beside the armature, half
// missing, the cache purged each round) after one armature-node load and
// after 100 loads of the same file. The ratio of the two shows what
// repeated loads cost every later lookup; it stays near 1 while a folder
// already searched is not added again.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ArmatureNodeReader.h"
#include "files/FileUtils.h"
#include "platform/GL.h"

namespace {

// Builds a temporary folder with a small armature file and empty resources beside it, loads the
// armature a given number of times through ArmatureNodeReader, and then times lookups of bare file
// names. Those names depend on the search paths, which the loads may extend, so load() has to run
// before the timed loop. The constructor saves the search paths and the destructor restores them,
// so each run starts from the same list.
struct ArmatureSearchTree {
    std::string root;
    std::vector<std::string> names;
    std::vector<std::string> savedPaths;
    ArmatureSearchTree() {
        cairn::gl::install(cairn::gl::nullTable());
        cairn::Director::getInstance();
        // mkdtemp() writes the final name over the X characters, so this must be a writable array.
        char tmpl[] = "/tmp/cairn-bench-armature-XXXXXX";
        root = std::string(mkdtemp(tmpl)) + "/";
        std::filesystem::create_directories(root + "hero");
        if (std::FILE* f = std::fopen((root + "hero/Hero.ExportJson").c_str(), "wb")) {
            const std::string doc = R"({"armature_data": [{"name": "Hero", "bone_data": []}],)"
                                    R"( "animation_data": [{"name": "Hero", "mov_data": []}]})";
            std::fwrite(doc.data(), 1, doc.size(), f);
            std::fclose(f);
        }
        for (int i = 0; i < 500; ++i) {
            names.push_back("r" + std::to_string(i) + ".png");
            // Even numbers get a file: r0.png exists and r1.png does not. The files stay empty
            // because only their existence is asked for.
            if (i % 2 == 0)
                if (std::FILE* f = std::fopen((root + "hero/" + names.back()).c_str(), "wb")) std::fclose(f);
        }
        savedPaths = cairn::FileUtils::getInstance()->getOriginalSearchPaths();
    }
    ~ArmatureSearchTree() {
        cairn::FileUtils::getInstance()->setSearchPaths(savedPaths);
        studio::ArmatureDataManager::destroyInstance();
        std::error_code ec;
        // The overload with an error code does not throw when the removal fails, which matters in
        // a destructor.
        std::filesystem::remove_all(root, ec);
    }
    void load(int times) const {
        flatbuffers::FlatBufferBuilder builder;
        // FlatBuffers does not allow a string or table to be created while another table is being
        // built, so the path and the file table come before the options builder.
        auto path = builder.CreateString(root + "hero/Hero.ExportJson");
        auto file = cairn::CreateCSBArmatureFileTable(builder, 0, path);
        cairn::CSBArmatureNodeOptionsTableBuilder table(builder);
        table.add_fileData(file);
        builder.Finish(table.Finish());
        // The options point into the builder's buffer, so the builder must outlive the loop below.
        const auto* options = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        for (int i = 0; i < times; ++i) ArmatureNodeReader::getInstance()->createNodeFromOptions(options);
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void BM_ResourceLookupsAfterArmatureLoads(benchmark::State& state) {
    ArmatureSearchTree tree;
    tree.load(static_cast<int>(state.range(0)));
    auto* files = cairn::FileUtils::getInstance();
    state.counters["searchPaths"] = static_cast<double>(files->getSearchPaths().size());
    for (auto _ : state) {
        // Without the purge, later rounds would be answered from the cache and the number of
        // search paths would not show.
        files->purgeCachedEntries();
        for (const std::string& name : tree.names) benchmark::DoNotOptimize(files->isFileExist(name));
    }
}
BENCHMARK(BM_ResourceLookupsAfterArmatureLoads)->Arg(1)->Arg(100);

}  // namespace
