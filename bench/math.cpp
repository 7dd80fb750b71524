// Per-frame transform costs: every visited node multiplies matrices, some
// invert them (hit tests, cameras), and every quad transforms points.
#include <benchmark/benchmark.h>

#include "base/AffineTransform.h"
#include "base/Mat4.h"

using namespace cairn;

namespace {

// Times matrix, vector and quaternion calls one at a time on fixed inputs that are built before
// the loop starts. sampleMatrix mixes a translation, a rotation and an uneven scale, so the
// operands are neither identity nor diagonal; no scale factor is zero, so the matrix can be
// inverted. Results pass through DoNotOptimize to stop the compiler from dropping the work.
Mat4 sampleMatrix(float seed) {
    Mat4 m;
    Mat4::createTranslation(seed, 2 * seed, -seed, &m);
    m.rotate(Quaternion(Vec3(1, 2, 3), seed));
    m.scale(1.5f, 0.5f, 2.0f);
    return m;
}

void BM_Mat4Multiply(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f), b = sampleMatrix(0.7f), dst;
    for (auto _ : state) {
        Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4MultiplyInPlace(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f), b = sampleMatrix(0.7f);
    for (auto _ : state) {
        // The copy belongs in the loop: multiply overwrites m, and without a fresh start the
        // product would compound from round to round. The time therefore includes one matrix copy.
        Mat4 m = a;
        m.multiply(b);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Mat4MultiplyInPlace);

void BM_Mat4Inverse(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f);
    for (auto _ : state) {
        // inverse replaces m, so without this copy the rounds would swap between the matrix and
        // its inverse while rounding errors pile up.
        Mat4 m = a;
        benchmark::DoNotOptimize(m.inverse());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4TransformPoint(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f);
    // With w = 1 the translation takes part in the result.
    Vec4 v(1, 2, 3, 1), out;
    for (auto _ : state) {
        a.transformVector(v, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4TransformPoint);

void BM_PointApplyTransform(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f);
    Vec2 p(10, 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PointApplyTransform(p, a));
    }
}
BENCHMARK(BM_PointApplyTransform);

void BM_Mat4Decompose(benchmark::State& state) {
    Mat4 a = sampleMatrix(0.3f);
    Vec3 s, t;
    Quaternion r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.decompose(&s, &r, &t));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Mat4Decompose);

void BM_QuaternionSlerp(benchmark::State& state) {
    Quaternion a(Vec3(1, 1, 0), 0.4f), b(Vec3(0, 1, 1), 2.2f), r;
    float t = 0.25f;
    for (auto _ : state) {
        Quaternion::slerp(a, b, t, &r);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuaternionSlerp);

}  // namespace
