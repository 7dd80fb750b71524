/*
 * Gives rendering tests an offscreen GL context and compares what they draw with stored PNG
 * images. The fixture creates a headless surface for each test; pixels read back are turned top
 * row first, the order PNG files use. The comparison either checks them against the golden image
 * or, when an environment variable asks for it, replaces that image. On a mismatch it writes
 * pictures to the output folder for inspection.
 */
#include "TestSupport.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {
namespace test {

namespace testsupport_cpp {

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed compile is recorded with the source and the test goes on, so the handle is returned
    // either way and the caller has to delete it.
    EXPECT_TRUE(ok) << source;
    return shader;
}

}  // namespace testsupport_cpp

unsigned int linkProgram(const char* vertexSource, const char* fragmentSource,
                         std::initializer_list<const char*> attributes) {
    GLuint program = glCreateProgram();
    GLuint v = testsupport_cpp::compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint f = testsupport_cpp::compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, v);
    glAttachShader(program, f);
    GLuint location = 0;
    // Locations follow the list order, the first name at 0, the second at 1. They must be bound
    // before linking, as a later binding has no effect until the next link.
    for (const char* name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    // GL only marks attached shaders for deletion, so they live as long as the program, which the
    // caller owns.
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

std::string Pixels::hex(int x, int y) const {
    const uint8_t* p = at(x, y);
    char buf[32];
    // The channels are printed in decimal, so an opaque red pixel gives "255,0,0,255".
    snprintf(buf, sizeof(buf), "%d,%d,%d,%d", p[0], p[1], p[2], p[3]);
    return buf;
}

Pixels readPixels(int x, int y, int width, int height) {
    Pixels p;
    p.width = width;
    p.height = height;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    // Packs rows without padding, as the copy below expects. Under an alignment of 8, a row 3
    // pixels wide would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    p.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first. With a height of 3, row 0 of the result comes from raw row
    // 2.
    for (int r = 0; r < height; ++r) memcpy(&p.rgba[r * row], &raw[(height - 1 - r) * row], row);
    return p;
}

bool writePng(const std::string& path, const Pixels& p) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp with a nonzero value, so a failure in
    // any png call below also ends in this cleanup. The null tests come first because setjmp needs
    // a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) png_write_row(png, const_cast<png_bytep>(p.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only here, so a failed close counts as a failed write.
    return fclose(f) == 0;
}

bool readPng(const std::string& path, Pixels& out) {
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls, this makes libpng convert any stored format to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the size reserved above.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

::testing::AssertionResult matchesGolden(const std::string& name, const Pixels& actual, int tolerance) {
    const std::string golden = std::string(CAIRN_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = getenv("CAIRN_UPDATE_GOLDEN");
    // Only the exact value "1" selects update mode, which succeeds without comparing anything.
    if (update && strcmp(update, "1") == 0) {
        if (!writePng(golden, actual)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    const std::string actualPath = outputDir() + name + ".actual.png";
    Pixels expected;
    if (!readPng(golden, expected)) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no golden image " << golden << "; actual written to " << actualPath;
    }
    // The loop below reads both images with one index, so their sizes must agree first.
    if (expected.width != actual.width || expected.height != actual.height) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << " differs from golden " << expected.width << "x"
               << expected.height << "; actual in " << actualPath;
    }
    Pixels diff = actual;
    int bad = 0, worst = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int d = 0;
        // A pixel's difference is that of its worst channel: 10,20,30,255 against 12,20,25,255
        // gives 5, which passes at tolerance 5 and fails at 4.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
        worst = std::max(worst, d);
        const bool off = d > tolerance;
        bad += off;
        // Failing pixels turn pure red, while the others drop to a quarter of their brightness
        // (200 becomes 50) so that the red stands out.
        diff.rgba[i] = off ? 255 : actual.rgba[i] / 4;
        diff.rgba[i + 1] = off ? 0 : actual.rgba[i + 1] / 4;
        diff.rgba[i + 2] = off ? 0 : actual.rgba[i + 2] / 4;
        diff.rgba[i + 3] = 255;
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    const std::string diffPath = outputDir() + name + ".diff.png";
    writePng(actualPath, actual);
    writePng(diffPath, diff);
    return ::testing::AssertionFailure() << bad << " pixels differ from " << golden << " by more than " << tolerance
                                         << " (worst " << worst << "); see " << actualPath << " and " << diffPath;
}

void GLTest::SetUp() {
    _surface = os::GLSurface::createHeadless(surfaceWidth(), surfaceHeight());
    // A fatal failure here makes gtest skip the test body, but TearDown still runs, with an empty
    // surface.
    ASSERT_TRUE(_surface) << "headless GL surface could not be created";
    // A new context: nothing the state record knew holds in it.
    glstate::forgetStateRecords();
    glViewport(0, 0, surfaceWidth(), surfaceHeight());
}

void GLTest::TearDown() {
    // Cached programs belong to this test's context; the next test gets a new one.
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    // The surface goes after the caches, so that GL calls made while they are destroyed still have
    // their context.
    _surface.reset();
}

}  // namespace test
}  // namespace cairn
