#pragma once
// Helpers shared by the image tests: fixture bytes, decoding from memory and
// GPU capabilities chosen by the test.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Configuration.h"
#include "image/Image.h"
#include "platform/GL.h"

namespace cairn {
namespace imagetest {

using Bytes = std::vector<unsigned char>;

inline Bytes fileBytes(const std::string& path) {
    const std::string s = test::readFile(path);
    return Bytes(s.begin(), s.end());
}

inline Bytes fixture(const std::string& name) { return fileBytes(test::fixturePath("images/" + name)); }

// An initialised image, or null (with a failed expectation) when the data
// does not decode.
struct ImageHolder {
    Image* image = new Image();
    ~ImageHolder() { image->release(); }
    Image* operator->() const { return image; }
    bool load(const Bytes& bytes) { return image->initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size())); }
    const unsigned char* pixel(int x, int y, int bytesPerPixel) const {
        return image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * bytesPerPixel;
    }
};

inline std::string rgba(const unsigned char* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}
inline std::string rgb(const unsigned char* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Makes the Configuration report exactly the given GL extensions, as if the
// GPU offered them, and forgets them again on destruction.
class GpuExtensions {
public:
    explicit GpuExtensions(const char* extensions) {
        s_extensions = extensions;
        gl::Table table = gl::nullTable();
        table.GetString = &GpuExtensions::getString;
        gl::Table previous = gl::install(table);
        Configuration::destroyInstance();
        Configuration::getInstance()->gatherGPUInfo();
        gl::install(previous);
    }
    ~GpuExtensions() { Configuration::destroyInstance(); }

private:
    static const GLubyte* GL_APIENTRY getString(GLenum name) {
        return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? s_extensions : "");
    }
    static inline const char* s_extensions = "";
};

}  // namespace imagetest
}  // namespace cairn
