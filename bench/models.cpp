// Loading one 50,000-vertex model as .c3b and as .c3t. The files are made
// here (a grid of position, normal and texture coordinate) so the bench
// needs no large committed file; the ratio of the two per vertex is what
// to watch: the text form parses every number.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"

using namespace cairn;

namespace models {

// Builds one grid mesh in memory, writes it out in a binary and a text form, and times how long
// Bundle3D takes to load each. Both writers read the same model(), so the two files describe the
// same vertices and indices and their times can be compared. The files are written once, ahead of
// the timed loop.
constexpr int kVertices = 50000;
constexpr int kSide = 250;  // 250 × 200 grid

struct Model {
    // Eight floats a vertex, in the order the writers declare: position, normal, texture
    // coordinate.
    std::vector<float> vertex;
    std::vector<uint16_t> index;
};

const Model& model() {
    static Model m = [] {
        Model out;
        for (int i = 0; i < kVertices; ++i) {
            // Vertices run row by row: number 251 has x = 1 and y = 1.
            float x = static_cast<float>(i % kSide), y = static_cast<float>(i / kSide);
            out.vertex.insert(out.vertex.end(), {x, y, 0, 0, 0, 1, x / kSide, y / kSide});
        }
        // Indices stay within one 16-bit range of 50k vertices.
        for (int y = 0; y + 1 < kVertices / kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                // Two triangles for each grid cell. The first has a = 0, b = 1, c = 250 and d =
                // 251, giving 0, 1, 251 and 0, 251, 250. The largest index is 49,999.
                uint16_t a = static_cast<uint16_t>(y * kSide + x);
                uint16_t b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + kSide),
                         d = static_cast<uint16_t>(c + 1);
                out.index.insert(out.index.end(), {a, b, d, a, d, c});
            }
        return out;
    }();
    return m;
}

// Copies the bytes in the machine's own order.
void putU32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// The length goes first and no terminator follows.
void putStr(std::string& s, const std::string& t) {
    putU32(s, static_cast<uint32_t>(t.size()));
    s += t;
}

std::string writeBinary() {
    const Model& m = model();
    std::string body;
    putU32(body, 1);
    putU32(body, 3);
    const char* names[3] = {"VERTEX_ATTRIB_POSITION", "VERTEX_ATTRIB_NORMAL", "VERTEX_ATTRIB_TEX_COORD"};
    const uint32_t sizes[3] = {3, 3, 2};
    for (int i = 0; i < 3; ++i) {
        putU32(body, sizes[i]);
        putStr(body, "GL_FLOAT");
        putStr(body, names[i]);
    }
    // The count is of floats, not vertices: 50,000 × 8 = 400,000.
    putU32(body, static_cast<uint32_t>(m.vertex.size()));
    body.append(reinterpret_cast<const char*>(m.vertex.data()), m.vertex.size() * 4);
    putU32(body, 1);
    putStr(body, "part");
    putU32(body, static_cast<uint32_t>(m.index.size()));
    body.append(reinterpret_cast<const char*>(m.index.data()), m.index.size() * 2);
    const float box[6] = {0, 0, 0, kSide, kVertices / kSide, 0};
    body.append(reinterpret_cast<const char*>(box), sizeof box);
    // The explicit length keeps the zero bytes; without it the string would end at the first one.
    std::string file("C3B\0\0\x09", 6);
    putU32(file, 1);
    putStr(file, "mesh");
    putU32(file, 34);
    // The position where the body starts. The 4 added bytes are this field itself: 22 bytes come
    // before it, so the body begins at 26.
    putU32(file, static_cast<uint32_t>(file.size() + 4));
    file += body;
    return file;
}

std::string writeText() {
    const Model& m = model();
    std::string s =
        "{\"version\":\"0.9\",\"meshes\":[{\"attributes\":["
        "{\"size\":3,\"type\":\"GL_FLOAT\",\"attribute\":\"VERTEX_ATTRIB_POSITION\"},"
        "{\"size\":3,\"type\":\"GL_FLOAT\",\"attribute\":\"VERTEX_ATTRIB_NORMAL\"},"
        "{\"size\":2,\"type\":\"GL_FLOAT\",\"attribute\":\"VERTEX_ATTRIB_TEX_COORD\"}],\"vertices\":[";
    char buf[32];
    for (size_t i = 0; i < m.vertex.size(); ++i) {
        // The six digits of %g are enough, as the texture coordinates are multiples of 0.004 and
        // the rest are whole numbers below 250.
        std::snprintf(buf, sizeof buf, "%s%g", i ? "," : "", static_cast<double>(m.vertex[i]));
        s += buf;
    }
    s += "],\"parts\":[{\"id\":\"part\",\"indices\":[";
    for (size_t i = 0; i < m.index.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%u", i ? "," : "", m.index[i]);
        s += buf;
    }
    s += "]}]}]}";
    return s;
}

std::string file(const char* name, const std::string& content) {
    std::string path = std::string("/tmp/cairn_bench_models_") + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void load(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Bundle3D* bundle = Bundle3D::createBundle();
        MeshDatas meshes;
        bool ok = bundle->load(path) && bundle->loadMeshDatas(meshes) && meshes.meshDatas.size() == 1;
        // Runs on failure too, so a failed load does not leak its bundle.
        Bundle3D::destroyBundle(bundle);
        if (!ok) state.SkipWithError("model did not load");
    }
    // Inverting the rate gives seconds per vertex: 5 ms for one load is 100 ns.
    state.counters["per_vertex"] = benchmark::Counter(
        static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline.
void BM_LoadBinary(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count.
    static const std::string path = file("50k.c3b", writeBinary());
    load(state, path);
}
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State& state) {
    static const std::string path = file("50k.c3t", writeText());
    load(state, path);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

}  // namespace models
