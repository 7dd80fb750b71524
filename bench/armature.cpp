// Armature data loading: the main thread's share of a background load
// (reading the file and completing it) against a load on the main thread of
// the same generated file of 200 bones and 50 movements. Reported: time per
// run and the ratio to the synchronous load ("vs_sync").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "platform/GL.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds two groups of benchmarks that share armatureManager(), which sets up the null GL table and
// the director once. The first group loads one generated JSON file, on the main thread or through
// the background loader, and unloads it after each run so that the next run has to load it again.
// The second group registers a hand-built "walker" armature once, then builds short-lived worlds
// of sprites or armatures and times their frames. armatureBenchSetup() has to run before any
// walker is created, and the world's constructor sees to that.
std::string armatureDocument() {
    std::string s =
        "{\"content_scale\": 1.0, \"armature_data\": [{\"name\": \"big\", \"version\": 0.3, \"bone_data\": [";
    for (int b = 0; b < 200; ++b) {
        // The first element opens with a brace and later ones with a comma before it, which keeps
        // the JSON valid. The parent of bone b is b / 2, so b1 hangs on b0, b2 and b3 on b1, and
        // b199 on b99; b0 gets an empty parent. A parent thus stands earlier in the list than its
        // children.
        s += (b ? ",{" : "{") + std::string("\"name\": \"b") + std::to_string(b) + "\", \"parent\": \"" +
             (b ? "b" + std::to_string(b / 2) : "") + "\", \"x\": 1.5, \"y\": 2.5, \"kX\": 0.1, \"kY\": 0.2, " +
             "\"display_data\": [{\"name\": \"p.png\", \"displayType\": 0, \"skin_data\": [{\"x\": 1}]}]}";
    }
    s += "]}], \"animation_data\": [{\"name\": \"big\", \"mov_data\": [";
    // 50 movements with 200 bones and 3 key frames each make 30,000 key frames, which is the bulk
    // of the document.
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
    // The one instance is a function static in armatureFile(), so this runs when the program exits
    // normally.
    ~ArmatureBenchFile() { std::remove(path.c_str()); }
};

// The lambda runs on the first call and writes the file; later calls return the same path. The
// process id in the name keeps two benchmark programs running at once from sharing a file.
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
    // The guard keeps a later call from installing the table a second time. The playing benchmarks
    // reach this function too, through armatureBenchSetup().
    if (!ready) {
        cairn::gl::install(cairn::gl::nullTable());
        cairn::Director::getInstance();
        ready = true;
    }
    return studio::ArmatureDataManager::getInstance();
}

// Without the removal the data of the last run would still be registered: a repeated load could
// find it there, and the polling loop in asyncMainThreadNs() would end at once. Both callers read
// the clock before they unload.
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
    // "big" is the armature name written by armatureDocument(), and the two must agree or the loop
    // never ends. No main loop runs here, so completeAsyncLoad() is called by hand to take over
    // what the loader has finished.
    while (!m->getArmatureData("big")) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The clock restarts after the sleep. With three polls, ns is the queueing call plus three
        // completeAsyncLoad() calls, and the three sleeps of 200 microseconds are not in it.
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
    // The library's own time per iteration also covers the sleeps and the unload, while total adds
    // up just the main thread's calls.
    for (auto _ : state) total += asyncMainThreadNs();
    // For example, 40 ms over 10 iterations is 4 ms, and against a synchronous load of 8 ms the
    // ratio is 0.5.
    state.counters["vs_sync"] = total / double(state.iterations()) / baseline;
}
BENCHMARK(BM_ArmatureAsyncMainThread)->Unit(benchmark::kMillisecond);

}  // namespace

// Playing armatures: a frame (update, visit, render on a GL table that does
// nothing) of 50 armatures of 40 sprite bones against 2,000 sprites moved
// each frame, the same number of quads ("vs_sprites"), and armatures holding
// still against playing ones ("vs_moving"): what the bones' dirty flags save.
// Averaged over 600 frames.
#include "core/Configuration.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "view/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace {

constexpr int kArmatureBenchFrames = 600;

// A view without a window: it reports itself ready and swaps nothing, so the director can work on
// the null table.
class ArmatureBenchView : public cairn::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Once per program: the view, a texture with the bones' frame, and the
// records of "walker" (40 bones on a binary tree, one looping movement
// with three key frames per bone).
cairn::Texture2D* armatureBenchSetup() {
    static cairn::Texture2D* texture = nullptr;
    // The texture pointer doubles as the mark that setup is done. Its reference from new is kept,
    // so each later world can draw with it.
    if (texture) return texture;
    armatureManager();
    cairn::Configuration::getInstance()->gatherGPUInfo();
    cairn::Director* director = cairn::Director::getInstance();
    auto* view = new ArmatureBenchView();
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, cairn::ResolutionPolicy::STRETCH);
    director->setOpenGLView(view);
    view->release();

    std::vector<unsigned char> pixels(64 * 64 * 4, 255);
    texture = new cairn::Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), cairn::Texture2D::PixelFormat::RGBA8888,
                          64, 64, cairn::Size(64, 64));
    // The name must match the displayName given to the bones below. The 16 x 16 rectangle is the
    // one the plain sprites use, so both kinds of world draw quads of the same size.
    cairn::SpriteFrameCache::getInstance()->addSpriteFrame(
        cairn::SpriteFrame::createWithTexture(texture, cairn::Rect(0, 0, 16, 16)), "walker_part.png");

    auto* armature = studio::ArmatureData::create();
    armature->name = "walker";
    auto* animation = studio::AnimationData::create();
    animation->name = "walker";
    auto* walk = studio::MovementData::create();
    walk->name = "walk";
    // The key frames sit at 0, 10 and 20, so 21 frames cover the indexes 0 to 20.
    walk->duration = 21;
    walk->loop = true;
    for (int b = 0; b < 40; ++b) {
        auto* bone = studio::BoneData::create();
        bone->name = "b" + std::to_string(b);
        // A binary tree: b1 and b2 hang on b0, b3 and b4 on b1, and b39 on b19. The root b0 has no
        // parent.
        bone->parentName = b ? "b" + std::to_string((b - 1) / 2) : "";
        bone->x = 6;
        auto* display = studio::SpriteDisplayData::create();
        display->displayName = "walker_part.png";
        bone->addDisplayData(display);
        armature->addBoneData(bone);

        auto* track = studio::MovementBoneData::create();
        // The shared name is what ties the track to its bone.
        track->name = bone->name;
        for (int k = 0; k < 3; ++k) {
            auto* frame = studio::FrameData::create();
            frame->frameIndex = k * 10;
            // Over the three keys x is 0, 2, 4 and both skews are 0, 0.1, 0.2, so a playing bone
            // has something to interpolate between any two keys.
            frame->x = static_cast<float>(k * 2);
            frame->skewX = frame->skewY = 0.1f * static_cast<float>(k);
            track->addFrameData(frame);
        }
        walk->addMovementBoneData(track);
    }
    animation->addMovement(walk);
    studio::ArmatureDataManager::getInstance()->addArmatureData("walker", armature);
    studio::ArmatureDataManager::getInstance()->addAnimationData("walker", animation);
    // The records come from create(), so the pool may be cleared only after they have been handed
    // to the manager.
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    return texture;
}

// The content hangs under a bare root node that belongs to no scene; frame() visits that root
// directly. The two vectors hold plain pointers that stay valid because the nodes are children of
// root.
struct ArmatureBenchWorld {
    cairn::Node* root = nullptr;
    std::vector<studio::Armature*> armatures;
    std::vector<cairn::Sprite*> sprites;

    explicit ArmatureBenchWorld(int mode) {  // 0 sprites, 1 playing armatures, 2 still armatures
        cairn::Texture2D* texture = armatureBenchSetup();
        root = cairn::Node::create();
        // Needed because the pool is cleared at the end of the constructor and in each frame,
        // which would drop the reference from create().
        root->retain();
        if (mode == 0) {
            for (int i = 0; i < 2000; ++i) {
                cairn::Sprite* s = cairn::Sprite::createWithTexture(texture, cairn::Rect(0, 0, 16, 16));
                // The remainders spread the sprites over the 960 x 640 design area: sprite 200
                // lands at 1400 % 960 = 440 and 2600 % 640 = 40.
                s->setPosition(static_cast<float>(i * 7 % 960), static_cast<float>(i * 13 % 640));
                root->addChild(s);
                sprites.push_back(s);
            }
        } else {
            for (int i = 0; i < 50; ++i) {
                studio::Armature* a = studio::Armature::create("walker");
                if (!a) continue;
                a->setPosition(static_cast<float>(i * 19 % 960), static_cast<float>(i * 29 % 640));
                // Still armatures get the same update() calls in frame() but have no movement
                // playing, which is the difference vs_moving shows.
                if (mode == 1) a->getAnimation()->play("walk");
                root->addChild(a);
                armatures.push_back(a);
            }
        }
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~ArmatureBenchWorld() {
        root->release();
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frame() {
        for (studio::Armature* a : armatures) a->update(1.0f / 60);
        // Moves each sprite by one unit so that its transform changes in every frame, and wraps at
        // the right edge: 959 goes to 0.
        for (cairn::Sprite* s : sprites) s->setPositionX(std::fmod(s->getPositionX() + 1, 960.0f));
        cairn::Renderer* renderer = cairn::Director::getInstance()->getRenderer();
        // visit() queues the draw commands and render() then works the queue off, so both belong
        // to the timed frame.
        root->visit(renderer, cairn::Mat4::IDENTITY, 0);
        renderer->render();
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    double msPerFrame() {
        // An untimed first frame keeps one-time work on the new nodes out of the average.
        frame();
        const auto start = Clock::now();
        for (int i = 0; i < kArmatureBenchFrames; ++i) frame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kArmatureBenchFrames;
    }
};

// The best of three runs of each world, the worlds taking turns, so a busy
// machine slows all of them alike.
void armatureBenchMeasure(double out[3]) {
    for (int m = 0; m < 3; ++m) out[m] = 1e300;
    for (int round = 0; round < 3; ++round)
        for (int m = 0; m < 3; ++m) {
            // The world ends with each pass, so its nodes are gone before the next kind is
            // measured. Times of 2.4, 2.1 and 2.2 ms leave 2.1 in out[m].
            ArmatureBenchWorld world(m);
            out[m] = std::min(out[m], world.msPerFrame());
        }
}

void runArmatureBench(benchmark::State& state, int mode) {
    double ms[3] = {0, 0, 0};
    // Each benchmark measures all three worlds and mode just picks what is reported, so a ratio
    // comes from times taken side by side. With 2, 3 and 1.5 ms, mode 2 reports 0.75 for
    // vs_sprites and 0.5 for vs_moving.
    for (auto _ : state) armatureBenchMeasure(ms);
    state.counters["ms_per_frame"] = ms[mode];
    if (mode != 0) state.counters["vs_sprites"] = ms[mode] / ms[0];
    if (mode == 2) state.counters["vs_moving"] = ms[2] / ms[1];
}

void BM_ArmatureBaselineSprites2000(benchmark::State& state) { runArmatureBench(state, 0); }
void BM_ArmaturesPlaying50x40(benchmark::State& state) { runArmatureBench(state, 1); }
void BM_ArmaturesStill50x40(benchmark::State& state) { runArmatureBench(state, 2); }
// One iteration already runs 3 rounds of 3 worlds with 601 frames each, 5,409 frames in all.
BENCHMARK(BM_ArmatureBaselineSprites2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArmaturesPlaying50x40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArmaturesStill50x40)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
