// Image decoding costs on a 1024 x 1024 picture: PNG with and without
// premultiplication, and the software block decoders used when the GPU
// cannot sample a compressed format. Rates are megapixels per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/Image.h"
#include "image/ImageATITC.h"
#include "image/ImageETC.h"
#include "image/ImagePVRTC.h"
#include "image/ImageS3TC.h"

namespace {

constexpr int kSide = 1024;
constexpr double kPixels = double(kSide) * kSide;

void setRate(benchmark::State& state) {
    // kIsRate divides the total by the measured time. One iteration is 1,048,576 pixels, so 10 ms
    // each gives about 105 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(kPixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A 1024 x 1024 RGBA PNG with smooth colour and varying alpha, made once.
const std::vector<unsigned char>& benchPng() {
    // The lambda runs on the first call only. The caller fetches the bytes before its loop, so
    // making the PNG is not timed.
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                unsigned char* p = &pixels[(size_t(y) * kSide + x) * 4];
                // The casts keep the low byte, so the colour ramps repeat every 256 pixels: x =
                // 300 gives 44.
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>(x ^ y);
                // The largest sum is 1023 + 1023 = 2046, and 2046 / 8 is 255, so alpha spans the
                // full byte range without wrapping.
                p[3] = static_cast<unsigned char>((x + y) / 8);
            }
        }
        cairn::Image* image = new cairn::Image();
        image->initWithRawData(pixels.data(), 0, kSide, kSide, 8, false);
        char path[] = "/tmp/cairn-bench-XXXXXX.png";
        // The 4 is the length of ".png", which mkstemps leaves in place after the random part. The
        // descriptor is closed at once because the image is saved by path.
        int fd = mkstemps(path, 4);
        if (fd >= 0) close(fd);
        image->saveToFile(path, false);
        image->release();
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<unsigned char> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path);
        return out;
    }();
    return bytes;
}

std::vector<unsigned char> benchBlocks(size_t bytes) {
    std::vector<unsigned char> out(bytes);
    // A fixed seed gives the same blocks on every run, so results can be compared, while the
    // random bytes vary what the decoders meet from block to block.
    std::mt19937 rng(7);
    for (auto& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

void BM_PngDecode(benchmark::State& state) {
    const bool premultiply = state.range(0) != 0;
    // This setting is shared by all images, so it is put back to true after the loop for whatever
    // runs next.
    cairn::Image::setPNGPremultipliedAlphaEnabled(premultiply);
    const auto& png = benchPng();
    for (auto _ : state) {
        cairn::Image* image = new cairn::Image();
        bool ok = image->initWithImageData(png.data(), static_cast<int64_t>(png.size()));
        benchmark::DoNotOptimize(ok);
        // Released inside the loop, so each iteration pays for a new image and its buffer, and
        // memory does not pile up.
        image->release();
    }
    cairn::Image::setPNGPremultipliedAlphaEnabled(true);
    setRate(state);
}
BENCHMARK(BM_PngDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Etc1Decode(benchmark::State& state) {
    // 256 x 256 blocks of 4 x 4 pixels at 8 bytes each make 524,288 bytes. The output has 3 bytes
    // a pixel, hence the row stride of 3072.
    const auto blocks = benchBlocks(size_t(kSide / 4) * (kSide / 4) * 8);
    std::vector<unsigned char> out(size_t(kSide) * kSide * 3);
    for (auto _ : state) {
        cairn::decodeEtc1Image(blocks.data(), out.data(), kSide, kSide, 3, kSide * 3);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state);
}
BENCHMARK(BM_Etc1Decode)->Unit(benchmark::kMillisecond);

void BM_S3tcDecode(benchmark::State& state) {
    // The argument is cast straight to the enum, so the values registered below must be
    // enumerators. The block size follows from the variant and sizes the input.
    const auto variant = static_cast<cairn::S3tcVariant>(state.range(0));
    const auto blocks = benchBlocks(size_t(kSide / 4) * (kSide / 4) * cairn::s3tcBlockSize(variant));
    std::vector<unsigned char> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        cairn::decodeS3tc(blocks.data(), out.data(), kSide, kSide, variant);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state);
}
BENCHMARK(BM_S3tcDecode)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_AtitcDecode(benchmark::State& state) {
    // Blocks are 16 bytes here, twice the ETC1 size, which makes 1,048,576 bytes of input.
    const auto blocks = benchBlocks(size_t(kSide / 4) * (kSide / 4) * 16);
    std::vector<unsigned char> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        cairn::decodeAtitc(blocks.data(), out.data(), kSide, kSide, cairn::AtitcVariant::ATC_INTERPOLATED_ALPHA);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state);
}
BENCHMARK(BM_AtitcDecode)->Unit(benchmark::kMillisecond);

void BM_PvrtcDecode(benchmark::State& state) {
    // The argument is the bits per pixel. The same flag must reach both the size calculation and
    // the decoder, or the input would not fit what is read.
    const bool twoBit = state.range(0) == 2;
    const auto blocks = benchBlocks(cairn::pvrtcLevelSize(kSide, kSide, twoBit));
    std::vector<unsigned char> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        cairn::decodePvrtc(blocks.data(), kSide, kSide, out.data(), twoBit);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state);
}
BENCHMARK(BM_PvrtcDecode)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
