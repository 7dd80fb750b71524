// Byte services and value containers: inflate and XXTEA throughput, and what
// a move saves over a copy of a large ValueMap.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Value.h"
#include "base/ZipUtils.h"
#include "base/xxtea.h"

namespace {

// Prepares input before each timed loop, so the loops measure the call under test plus the release
// of its result. The byte benchmarks draw on one repeatable generator and report throughput in
// plain bytes. The map benchmarks start from the same 10,000-entry value and report time alone.
std::vector<unsigned char> sampleBytes(size_t size) {
    // Half text, half noise: compresses to roughly what game data does.
    std::vector<unsigned char> out(size);
    // The state must start nonzero: shifts and xors of zero stay zero, which would turn the noise
    // into a constant.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        // Blocks of 4096 bytes alternate, text first: bytes 0-4095 are text, 4096-8191 noise. A 4
        // KiB input is therefore all text.
        if ((i / 4096) % 2 == 0) {
            out[i] = static_cast<unsigned char>("the quick brown fox "[i % 20]);
        } else {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            out[i] = static_cast<unsigned char>(x);
        }
    }
    return out;
}

void BM_Inflate(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> plain = sampleBytes(size);
    uLongf clen = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> packed(clen);
    // clen goes in as the buffer's capacity and comes back as the packed length, which the loop
    // then passes on.
    compress2(packed.data(), &clen, plain.data(), static_cast<uLong>(size), 6);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t n = cairn::ZipUtils::inflateMemory(packed.data(), static_cast<ssize_t>(clen), &out);
        benchmark::DoNotOptimize(n);
        // Each pass gets its own output buffer, so it is released here, inside the timing.
        free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Inflate)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);

void BM_XxteaDecrypt(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> plain = sampleBytes(size);
    // The length passed is 12, which leaves out the literal's terminating zero.
    const unsigned char key[] = "bench-key-12";
    uint32_t encLen = 0;
    unsigned char* enc = xxtea_encrypt(plain.data(), static_cast<uint32_t>(size), key, 12, &encLen);
    for (auto _ : state) {
        uint32_t outLen = 0;
        unsigned char* out = cairn::xxtea_decrypt_wrapper(enc, encLen, key, 12, &outLen);
        benchmark::DoNotOptimize(out);
        free(out);
    }
    free(enc);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_XxteaDecrypt)->Arg(4 << 10)->Arg(1 << 20);

void BM_XxteaEncrypt(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> plain = sampleBytes(size);
    const unsigned char key[] = "bench-key-12";
    for (auto _ : state) {
        uint32_t outLen = 0;
        unsigned char* out = cairn::xxtea_encrypt_wrapper(plain.data(), static_cast<uint32_t>(size), key, 12, &outLen);
        benchmark::DoNotOptimize(out);
        free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_XxteaEncrypt)->Arg(1 << 20);

cairn::Value bigMap() {
    cairn::ValueMap m;
    m.reserve(10000);
    for (int i = 0; i < 10000; ++i) m["key" + std::to_string(i)] = cairn::Value("value " + std::to_string(i));
    return cairn::Value(std::move(m));
}

void BM_ValueMapCopy(benchmark::State& state) {
    cairn::Value src = bigMap();
    for (auto _ : state) {
        // dst dies at the end of each pass, so the figure covers destroying the copy as well as
        // making it.
        cairn::Value dst(src);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_ValueMapCopy);

void BM_ValueMapMove(benchmark::State& state) {
    cairn::Value a = bigMap();
    cairn::Value b;
    for (auto _ : state) {
        b = std::move(a);
        // Moving back refills a for the next pass; one iteration is thus two move assignments.
        a = std::move(b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_ValueMapMove);

}  // namespace
