// Tile maps on the GL table that does nothing:
// - parsing a map of one 256 x 256 base64+zlib layer, against inflating
//   the same bytes alone ("vs_inflate");
// - the fast layer's re-cull and index upload after a camera move over a
//   200 x 200 map, against one frame of the classic layer of the same map
//   ("vs_classic_frame");
// - one setTileGID followed by a frame, fast against classic
//   ("vs_classic_frame": the fast layer rebuilds all its quads then);
// - a 200 x 150 map scrolled by the camera every frame, classic against
//   fast in alternating blocks of frames ("vs_fast", the median ratio of
//   their frame times), with the vertices each sends a frame
//   ("classic_vertices", "fast_vertices"): both should send only what is
//   in view.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/base64.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "platform/GL.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/FastTMXTiledMap.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

// A view without a window: it reports GL as ready and swaps nothing. end() gives up a reference to
// the view itself, so it has to live on the heap.
class TileMapBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Each cell is a 4-byte little-endian GID of which only the low byte is set. The GIDs repeat 1 to
// 8: cells 0 to 7 get 1 to 8 and cell 8 gets 1 again. None is 0, the value for an empty cell in
// TMX, so the layer is full.
std::vector<unsigned char> cellBytes(int width, int height) {
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < bytes.size() / 4; ++i) bytes[i * 4] = static_cast<unsigned char>(1 + i % 8);
    return bytes;
}

std::string base64Of(const std::vector<unsigned char>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for those past the end, then cuts them
        // into four 6-bit indices. A lone last byte of 1 gives n = 65536, indices 0 and 16, and so
        // "AQ==".
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

std::vector<unsigned char> deflated(const std::vector<unsigned char>& bytes) {
    // `length` is the capacity going in and the real size coming out. compressBound covers the
    // worst case, so compress cannot run out of room, and the resize afterwards drops the unused
    // tail.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> out(length);
    compress(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
    out.resize(length);
    return out;
}

// `compressed` must inflate to width * height * 4 bytes, as cellBytes makes for the same size;
// nothing here checks it. firstgid is 1, so the lowest GID of cellBytes is the tileset's first
// tile.
std::string zlibMap(int width, int height, const std::vector<unsigned char>& compressed) {
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) +
           "\" tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" tilewidth=\"16\" tileheight=\"16\">"
           "<image source=\"tiles.png\"/></tileset><layer name=\"ground\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"><data encoding=\"base64\" compression=\"zlib\">" + base64Of(compressed) + "</data></layer></map>";
}

void BM_ParseZlibLayer(benchmark::State& state) {
    const std::vector<unsigned char> raw = cellBytes(256, 256);
    const std::vector<unsigned char> compressed = deflated(raw);
    const std::string xml = zlibMap(256, 256, compressed);
    std::vector<unsigned char> out(raw.size());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
        // Set again on each pass, because uncompress reads it as the room available and overwrites
        // it with the size written.
        uLongf length = static_cast<uLongf>(out.size());
        uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    const double inflateSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50;
    const auto parseStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TMXMapInfo* info = TMXMapInfo::createWithXML(xml, "");
        benchmark::DoNotOptimize(info);
        // Frees the map info of this pass, so its teardown counts as parse time and infos do not
        // pile up over the iterations.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - parseStart).count() /
                           static_cast<double>(state.iterations());
    state.counters["vs_inflate"] = seconds / inflateSeconds;
}

// A 200 x 200 map of 16-point tiles under a 3D camera over a 480 x 320 view.
struct TileMapWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;
    // Stays null when the map did not load. `scene` is then null too, so callers must test this
    // before they move the camera, set a tile or run frames.
    Node* map = nullptr;

    // Both kinds of map are built from the same XML, so a ratio between them compares the layers
    // and not their content. The GL table goes in first because the calls after it may reach GL.
    explicit TileMapWorld(bool fast, int height = 200) {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::initialize();
        director = Director::getInstance();
        auto* view = new TileMapBenchView();
        view->setFrameSize(480, 320);
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        director->setProjection(Director::Projection::_3D);
        const std::string xml = zlibMap(200, height, deflated(cellBytes(200, height)));
        const std::string fixtures = std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/tilemaps";
        if (fast)
            map = experimental::TMXTiledMap::createWithXML(xml, fixtures);
        else
            map = TMXTiledMap::createWithXML(xml, fixtures);
        if (!map) return;
        // A reference of this struct's own, given back in the destructor, so `map` stays valid
        // whatever the scene does with its children.
        map->retain();
        scene = Scene::create();
        scene->addChild(map);
        director->runWithScene(scene);
        // One frame runs here to keep the work of the first draw out of the callers' timed loops.
        director->mainLoop(1.0f / 60);
    }
    // The Director outlives this object, so it is ended and given one more mainLoop to act on that
    // before the next world sets it up again. The destructor also works after a failed load, since
    // it touches only `map` and the Director.
    ~TileMapWorld() {
        if (map) map->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Each step moves one 16-point tile on both axes, wrapping after 64 steps in x and 32 in y:
    // step 33 gives (768, 176). The centre goes no further than (1248, 656), so a 480 x 320 view
    // stays inside the map even at 150 rows (2400 points).
    void moveCamera(int step) {
        scene->getDefaultCamera()->setPosition(240.0f + static_cast<float>(step % 64) * 16,
                                               160.0f + static_cast<float>(step % 32) * 16);
    }
    void frame() { director->mainLoop(1.0f / 60); }
    void setTile(int step) {
        // The 30 columns of 16 points match the 480-point width of the view. Row 190 needs the
        // default height of 200, so this must not be called on the 150-row maps.
        const Vec2 cell(static_cast<float>(step % 30), 190);
        const int gid = 1 + step % 8;
        // The two map classes have layers of different types, so the call is chosen at run time.
        // The static_cast below holds because the constructor makes no third kind.
        if (auto* fast = dynamic_cast<experimental::TMXTiledMap*>(map))
            fast->getLayer("ground")->setTileGID(gid, cell);
        else
            static_cast<TMXTiledMap*>(map)->getLayer("ground")->setTileGID(static_cast<uint32_t>(gid), cell);
    }
};

// The classic world lives only inside this call. Callers must therefore run it before they build
// their fast world, as both would use the one Director.
double classicFrameSeconds(bool withSetTile) {
    TileMapWorld classic(false);
    if (!classic.map) return 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        if (withSetTile) classic.setTile(i);
        classic.frame();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 30;
}

void BM_FastCullPerCameraMove(benchmark::State& state) {
    const double classic = classicFrameSeconds(false);
    TileMapWorld world(true);
    if (!world.map) {
        state.SkipWithError("the map did not load");
        return;
    }
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Counting starts at 1, because step 0 is the middle of the unscrolled view. The classic
        // baseline keeps its camera still, so only the fast side pays for movement.
        world.moveCamera(++step);
        world.frame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["vs_classic_frame"] = seconds / classic;
}

void BM_SetTileGIDAndDraw(benchmark::State& state) {
    // The baseline also sets one tile before each frame, so both sides of the ratio do the same
    // job.
    const double classic = classicFrameSeconds(true);
    TileMapWorld world(true);
    if (!world.map) {
        state.SkipWithError("the map did not load");
        return;
    }
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.setTile(++step);
        world.frame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["vs_classic_frame"] = seconds / classic;
}

// `step` carries on from call to call, so the scroll never restarts between blocks. The vertex
// count is read once, after the clock has stopped.
double scrolledNsPerFrame(TileMapWorld& world, int frames, int* step, size_t* vertices) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        world.moveCamera(++*step);
        world.frame();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    *vertices = world.director->getRenderer()->getDrawnVertices();
    return ns / frames;
}

// The Director is one for the program: each round builds one map, scrolls
// it, and ends it before the other kind is built.
void BM_ClassicScrolledVsFast(benchmark::State& state) {
    std::vector<double> ratios;
    size_t classicVertices = 0, fastVertices = 0;
    int step = 0;
    for (auto _ : state) {
        double classic = 0, fast = 0;
        {
            TileMapWorld world(false, 150);
            if (!world.map) {
                state.SkipWithError("the map did not load");
                return;
            }
            // Ten frames of warm-up: the time is dropped and the vertex count is overwritten by
            // the next call. In the first round the classic map is then timed over steps 11 to 70
            // and the fast one over 81 to 140.
            scrolledNsPerFrame(world, 10, &step, &classicVertices);
            classic = scrolledNsPerFrame(world, 60, &step, &classicVertices);
        }
        {
            TileMapWorld world(true, 150);
            if (!world.map) {
                state.SkipWithError("the map did not load");
                return;
            }
            scrolledNsPerFrame(world, 10, &step, &fastVertices);
            fast = scrolledNsPerFrame(world, 60, &step, &fastVertices);
        }
        // Classic over fast, the other way round from "vs_classic_frame": 300 us against 100 us
        // gives 3, so a higher value favours the fast layer.
        ratios.push_back(classic / fast);
    }
    std::sort(ratios.begin(), ratios.end());
    // The median keeps one disturbed round from shifting the result. With nine rounds it is the
    // element at index 4.
    state.counters["vs_fast"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    // Both vertex counts come from the last round alone.
    state.counters["classic_vertices"] = static_cast<double>(classicVertices);
    state.counters["fast_vertices"] = static_cast<double>(fastVertices);
}

}  // namespace

BENCHMARK(BM_ParseZlibLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastCullPerCameraMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetTileGIDAndDraw)->Unit(benchmark::kMicrosecond);
// The count is fixed because each iteration builds and ends two whole worlds, and an odd number
// leaves a single middle ratio. The reported time includes that building, so the counters are the
// figures to read.
BENCHMARK(BM_ClassicScrolledVsFast)->Unit(benchmark::kMillisecond)->Iterations(9);
