#include "core/Configuration.h"

#include <new>

#include "base/cairnVersion.h"
#include "platform/GL.h"

namespace cairn {

namespace {

// GL_MAX_SAMPLES_APPLE; the name is Apple's, the query is the same.
constexpr GLenum kConfigurationMaxSamples = 0x8D57;

std::string configurationGLText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

Configuration* Configuration::s_sharedConfiguration = nullptr;

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration) s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["cairn.version"] = Value(cairnVersion());
    _valueDict["cairn.compiled_with_profiler"] = Value(false);
    _valueDict["cairn.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["cairn.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    _valueDict["gl.vendor"] = Value(configurationGLText(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(configurationGLText(GL_RENDERER));
    _valueDict["gl.version"] = Value(configurationGLText(GL_VERSION));

    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    _hasGLExtensions = extensions != nullptr;
    _glExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";

    // Without a context the queries leave the out value alone.
    GLint value = 0;
    gl::getLimit(GL_MAX_TEXTURE_SIZE, &value);
    _maxTextureSize = value;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    value = 0;
    gl::getLimit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    _maxTextureUnits = value;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    value = 0;
    gl::getLimit(kConfigurationMaxSamples, &value);
    _maxSamplesAllowed = value;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);
    // An unknown enum (no such query on this driver) is not an error of ours.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    struct Flag {
        bool* field;
        const char* extension;
        const char* key;
    };
    const Flag compressed[] = {
        {&_supportsETC1, "GL_OES_compressed_ETC1_RGB8_texture", "gl.supports_ETC1"},
        {&_supportsS3TC, "GL_EXT_texture_compression_s3tc", "gl.supports_S3TC"},
        {&_supportsATITC, "GL_AMD_compressed_ATC_texture", "gl.supports_ATITC"},
        {&_supportsPVRTC, "GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC"},
    };
    for (const Flag& f : compressed) {
        *f.field = checkForGLExtension(f.extension);
        _valueDict[f.key] = Value(*f.field);
    }

    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);

    const Flag others[] = {
        {&_supportsBGRA8888, "GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888"},
        {&_supportsDiscardFramebuffer, "GL_EXT_discard_framebuffer", "gl.supports_discard_framebuffer"},
        {&_supportsShareableVAO, "GL_OES_vertex_array_object", "gl.supports_vertex_array_object"},
        {&_supportsOESMapBuffer, "GL_OES_mapbuffer", "gl.supports_OES_map_buffer"},
        {&_supportsOESDepth24, "GL_OES_depth24", "gl.supports_OES_depth24"},
        {&_supportsOESPackedDepthStencil, "GL_OES_packed_depth_stencil", "gl.supports_OES_packed_depth_stencil"},
    };
    for (const Flag& f : others) {
        *f.field = checkForGLExtension(f.extension);
        _valueDict[f.key] = Value(*f.field);
    }
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    return it == _valueDict.end() ? defaultValue : it->second;
}

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    return _hasGLExtensions && _glExtensions.find(searchName) != std::string::npos;
}

}  // namespace cairn
