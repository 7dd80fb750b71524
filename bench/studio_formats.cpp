// Studio formats: a 1,000-node compact binary tree parsed and walked from a
// compressed body against a stored one, and the checked JSON getters against
// bare RapidJSON reads. Reported: time per run and the ratio to the baseline
// ("vs_stored", "vs_bare").
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/JsonDocument.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"

namespace {

// A root of class "Root" with four array attributes, each holding 83
// objects of class "Item" with a string and a number: 1,001 nodes.
std::string compactFile(bool compress) {
    std::string strings;
    // Returned offsets count from the start of the string area, and the terminating zero lets
    // readers use them as C strings. The empty string goes in first and so gets offset 0.
    auto str = [&](const std::string& s) {
        uint32_t at = uint32_t(strings.size());
        strings += s;
        strings += '\0';
        return at;
    };
    const uint32_t empty = str("");
    std::vector<uint8_t> classes, attrs, nodes;
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) { v.insert(v.end(), (uint8_t*)&x, (uint8_t*)&x + 4); };
    // Writes a 12-byte class record ending in the byte offset of the class's first attribute,
    // taken before the loop appends more: 0 for Root, 32 for Item, after Root's four 8-byte
    // attributes.
    auto cls = [&](const char* name, const std::vector<std::pair<char, const char*>>& a) {
        put32(classes, 0);
        put32(classes, str(name));
        put32(classes, uint32_t(attrs.size()));
        for (auto& [letter, key] : a) {
            put32(attrs, uint32_t(uint8_t(letter)));
            put32(attrs, str(key));
        }
    };
    cls("Root", {{'R', "items0"}, {'R', "items1"}, {'R', "items2"}, {'R', "items3"}});
    cls("Item", {{'S', "name"}, {'T', "value"}});
    constexpr int kArrays = 4, kItems = 83;
    // The fields fill 16 bytes with no hidden padding. Child offsets are record index times 16 and
    // the records are copied out raw, so both depend on this size.
    struct Rec {
        int16_t c, a;
        uint8_t n, pad[3];
        uint32_t v, child;
    };
    std::vector<Rec> recs(1);
    recs[0] = {0, -1, kArrays, {}, empty, 16};
    for (int i = 0; i < kArrays; ++i) recs.push_back({0, int16_t(i), kItems, {}, empty, 0});
    // Siblings must be contiguous because walk indexes them from the first child. The first
    // array's items start at record 5, byte 80, the second's at record 88, byte 1408.
    for (int i = 0; i < kArrays; ++i) {
        recs[1 + i].child = uint32_t(recs.size() * 16);
        for (int k = 0; k < kItems; ++k) recs.push_back({1, -1, 2, {}, empty, 0});
    }
    // The bound is fixed because recs grows inside the loop. Record 5 gets the strings "item5" and
    // "15", in records 337 and 338, so its child offset is 5392.
    for (size_t r = 1 + kArrays; r < 1 + kArrays + kArrays * kItems; ++r) {
        recs[r].child = uint32_t(recs.size() * 16);
        recs.push_back({1, 0, 0, {}, str("item" + std::to_string(r)), 0});
        recs.push_back({1, 1, 0, {}, str(std::to_string(r * 3)), 0});
    }
    nodes.resize(recs.size() * 16);
    std::memcpy(nodes.data(), recs.data(), nodes.size());
    std::string body(classes.begin(), classes.end());
    body.append(attrs.begin(), attrs.end());
    body.append(nodes.begin(), nodes.end());
    body += strings;
    // Offsets count from the start of the body, not of the header: 24 bytes of classes, 48 of
    // attributes and 16,016 of nodes put the strings at 16,088.
    const uint32_t attrOff = uint32_t(classes.size()), nodeOff = attrOff + uint32_t(attrs.size()),
                   strOff = nodeOff + uint32_t(nodes.size());
    std::string packed = body;
    uint32_t csize = 0;
    if (compress) {
        // len goes in as the buffer's capacity and comes back as the packed length, so the second
        // resize cuts the unused tail. For a stored body csize stays 0.
        uLongf len = compressBound(uLong(body.size()));
        packed.resize(len);
        compress2((Bytef*)&packed[0], &len, (const Bytef*)body.data(), uLong(body.size()), 6);
        packed.resize(len);
        csize = uint32_t(len);
    }
    studio::CompactFileHeader h{};
    h.dataSize = uint32_t(body.size());
    h.compressedSize = csize;
    h.attributeOffset = attrOff;
    h.nodeOffset = nodeOff;
    h.stringOffset = strOff;
    return std::string((const char*)&h, sizeof h) + packed;
}

// Summing lengths and types forces the strings to be read. Recursion ends at a zero child count,
// or earlier at a node with an attribute index but no object index.
size_t walk(studio::CompactLoader& l, studio::stExpCompactNode* n) {
    size_t sum = std::strlen(n->getName(&l)) + std::strlen(n->getValue(&l)) + size_t(n->getType(&l));
    if (n->objectIndex < 0 && n->attributeIndex >= 0) return sum;
    studio::stExpCompactNode* kids = n->getChildren(&l);
    for (int i = 0; i < n->getChildCount(); ++i) sum += walk(l, &kids[i]);
    return sum;
}

// Mean nanoseconds per round; rounds must be above zero. The loader is built and destroyed inside
// the loop, so its setup and teardown count too.
double parseWalkNs(const std::string& file, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        studio::CompactLoader l;
        l.parseBuffer(file.data(), file.size());
        benchmark::DoNotOptimize(walk(l, l.getRootNode()));
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_CompactStored(benchmark::State& state) {
    const std::string file = compactFile(false);
    for (auto _ : state) benchmark::DoNotOptimize(parseWalkNs(file, 1));
}
BENCHMARK(BM_CompactStored)->Unit(benchmark::kMicrosecond);

void BM_CompactCompressed(benchmark::State& state) {
    const std::string stored = compactFile(false), packed = compactFile(true);
    // Measured once, before the timed loop. With a baseline of 100 us, 10 iterations totalling 3
    // ms average 300 us and give a vs_stored of 3.
    const double baseline = parseWalkNs(stored, 200);
    double total = 0;
    for (auto _ : state) total += parseWalkNs(packed, 1);
    state.counters["vs_stored"] = total / double(state.iterations()) / baseline;
    state.counters["bytes_vs_stored"] = double(packed.size()) / double(stored.size());
}
BENCHMARK(BM_CompactCompressed)->Unit(benchmark::kMicrosecond);

// 1,000 objects of ten integer members each: 10,000 members read by key.
const char* const kKeys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

struct JsonBench {
    cairn::JsonDocument doc;
    JsonBench() {
        doc.SetArray();
        for (int i = 0; i < 1000; ++i) {
            // PushBack moves the value out of o, so each element needs a new object. StringRef
            // keeps a pointer without copying, which works because the keys are literals.
            rapidjson::Value o(rapidjson::kObjectType);
            for (int k = 0; k < 10; ++k)
                o.AddMember(rapidjson::StringRef(kKeys[k]), rapidjson::Value(i + k), doc.GetAllocator());
            doc.PushBack(o, doc.GetAllocator());
        }
    }
};

JsonBench& jsonBench() {
    static JsonBench b;
    return b;
}

// operator[] needs the key to exist and GetInt needs an int; JsonBench provides both. One round
// sums to 5,040,000, which fits a 32-bit long.
double bareNs(JsonBench& b, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        long sum = 0;
        for (const rapidjson::Value& o : b.doc.GetArray())
            for (const char* k : kKeys) sum += o[k].GetInt();
        benchmark::DoNotOptimize(sum);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_JsonBareReads(benchmark::State& state) {
    JsonBench& b = jsonBench();
    for (auto _ : state) benchmark::DoNotOptimize(bareNs(b, 1));
}
BENCHMARK(BM_JsonBareReads)->Unit(benchmark::kMicrosecond);

void BM_JsonCheckedGetters(benchmark::State& state) {
    JsonBench& b = jsonBench();
    const double baseline = bareNs(b, 50);
    double total = 0;
    for (auto _ : state) {
        // Keeps the loop shape of bareNs so that the ratio reflects the getter. getInstance() runs
        // for every read and is part of the measured cost.
        const auto start = std::chrono::steady_clock::now();
        long sum = 0;
        for (const rapidjson::Value& o : b.doc.GetArray())
            for (const char* k : kKeys) sum += studio::JsonDictHelper::getInstance()->getIntValue(o, k, 0);
        benchmark::DoNotOptimize(sum);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_bare"] = total / double(state.iterations()) / baseline;
}
BENCHMARK(BM_JsonCheckedGetters)->Unit(benchmark::kMicrosecond);

}  // namespace
