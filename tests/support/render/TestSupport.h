#pragma once
// Shared helpers of the test programs above the base tier: a headless GL
// fixture, pixel read-back, PNG files and golden-image comparison (and,
// from BaseSupport.h, fixtures, files and captured log lines).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BaseSupport.h"
#include "platform/GLRecorder.h"
#include "platform/GLSurface.h"

namespace cairn {
namespace test {

// RGBA8 pixels, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // "r,g,b,a" of one pixel, for readable assertions.
    std::string hex(int x, int y) const;
};

// Reads back the current framebuffer, turning GL's bottom-up rows into
// top-down rows.
Pixels readPixels(int x, int y, int width, int height);

bool writePng(const std::string& path, const Pixels& p);
bool readPng(const std::string& path, Pixels& out);

// Compares against tests/golden/<name>.png within a per-channel tolerance.
// On a mismatch (or a missing golden) writes <name>.actual.png and
// <name>.diff.png under the test output directory and fails with a message.
// With CAIRN_UPDATE_GOLDEN=1 in the environment the golden is (re)written.
::testing::AssertionResult matchesGolden(const std::string& name, const Pixels& actual, int tolerance = 3);

// Compiles and links a program on the current context, binding the named
// attributes to locations 0, 1, 2… in order. A shader that does not compile
// or a program that does not link fails the running test.
unsigned int linkProgram(const char* vertexSource, const char* fragmentSource,
                         std::initializer_list<const char*> attributes);

// A headless GL ES 2 context on a pbuffer, current for the test's duration.
class GLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;
    void SetUp() override;
    void TearDown() override;
    virtual int surfaceWidth() const { return kWidth; }
    virtual int surfaceHeight() const { return kHeight; }
    Pixels readAll() const { return readPixels(0, 0, _surface->width(), _surface->height()); }

    std::unique_ptr<os::GLSurface> _surface;
};

}  // namespace test
}  // namespace cairn
