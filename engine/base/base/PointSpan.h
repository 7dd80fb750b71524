#pragma once
// The axis-aligned span of a set of points, and whether it can be trusted:
// the points of what a node draws come from scripts' floats, so a span
// with a coordinate that is not a number, or that reaches infinity, tells
// nothing about where the points lie.

#include <algorithm>
#include <cmath>
#include <limits>

namespace cairn {

struct PointSpan {
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();
    // Not a number once any coordinate was not (min and max would drop it).
    float probe = 0.0f;

    void add(float x, float y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        probe += x - x + (y - y);
    }
    // The points (x, y) at `floats`, one every `stride` floats.
    void addStrided(const float* floats, int count, int stride) {
        for (int i = 0; i < count; ++i) add(floats[i * stride], floats[i * stride + 1]);
    }
    // Takes in what `other` spans, and its distrust.
    void join(const PointSpan& other) {
        minX = std::min(minX, other.minX), maxX = std::max(maxX, other.maxX);
        minY = std::min(minY, other.minY), maxY = std::max(maxY, other.maxY);
        probe += other.probe;
    }
    // A value the span's reach depends on: one that is not finite spoils it.
    void dependOn(float value) { probe += value - value; }
    // Grows every side by `by`, which may itself be what cannot be trusted.
    void grow(float by) {
        minX -= by, minY -= by, maxX += by, maxY += by;
        dependOn(by);
    }
    // Holds no point.
    bool empty() const { return !(minX <= maxX) && probe == 0.0f; }
    // Some points, all of them finite, and a finite width and height.
    bool judged() const { return probe == 0.0f && std::isfinite(maxX - minX) && std::isfinite(maxY - minY); }
};

}  // namespace cairn
