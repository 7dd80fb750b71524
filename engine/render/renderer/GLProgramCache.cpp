/*
 * Keeps GL programs by string key and builds the built-in ones from a table of key, shader sources
 * and light-define prefix. Nothing is compiled at start: init marks each built-in as deferred, and
 * the first getGLProgram for its key compiles and links it, unless loadDefaultGLPrograms builds it
 * sooner or addGLProgram puts another program under that key. The deferred flags, the program map
 * and the records of built GL names must change together, since lookups, replacements and reloads
 * rely on them agreeing. A config event rebuilds the programs whose sources depend on the light
 * counts.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>
#include <string>

#include "base/Log.h"
#include "core/Configuration.h"
#include "core/EventListenerCustom.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/RenderHost.h"
#include "renderer/ccGLStateCache.h"
#include "renderer/ccShaders.h"

namespace cairn {

namespace glprogramcache_detail {

// Holds one reference to the shared cache; null before the first getInstance and again after
// destroyInstance.
GLProgramCache* s_sharedGLProgramCache = nullptr;

// Selects the #define lines put in front of both stages. kLightsNormalMapping includes the light
// counts of kLights and adds USE_NORMAL_MAPPING, which is how one pair of sources yields both the
// plain and the bumped program.
enum Prefix { kNoPrefix = 0, kLights = 1, kLightsNormalMapping = 2 };

struct BuiltInProgram {
    const char* key;
    // The address of the source variable, read only when the program is built, so the table does
    // not depend on that variable being initialised before it.
    const char* const* vertex;
    const char* const* fragment;
    Prefix prefix;
};

// Indexed by GLProgramCache::BuiltInType. The sources are reached through
// pointers because they are defined in another file.
const BuiltInProgram kBuiltIns[GLProgramCache::kShaderType_MAX] = {
    {"ShaderPositionTextureColor", &shaders::positionTextureColorVert, &shaders::textureColorFrag, kNoPrefix},
    {"ShaderPositionTextureColor_noMVP", &shaders::positionTextureColorNoMVPVert, &shaders::textureColorFrag,
     kNoPrefix},
    {"ShaderPositionTextureColorAlphaTest", &shaders::positionTextureColorVert, &shaders::textureColorAlphaTestFrag,
     kNoPrefix},
    {"ShaderPositionTextureColorAlphaTest_NoMV", &shaders::positionTextureColorNoMVPVert,
     &shaders::textureColorAlphaTestFrag, kNoPrefix},
    {"ShaderPositionColor", &shaders::positionColorVert, &shaders::vertexColorFrag, kNoPrefix},
    {"ShaderPositionColorTexAsPointsize", &shaders::positionColorPointSizeVert, &shaders::vertexColorFrag, kNoPrefix},
    {"ShaderPositionColor_noMVP", &shaders::positionTextureColorNoMVPVert, &shaders::vertexColorFrag, kNoPrefix},
    {"ShaderPositionTexture", &shaders::positionTextureVert, &shaders::textureFrag, kNoPrefix},
    {"ShaderPositionTexture_uColor", &shaders::positionTextureVert, &shaders::textureUColorFrag, kNoPrefix},
    {"ShaderPositionTextureA8Color", &shaders::positionTextureColorVert, &shaders::textureA8ColorFrag, kNoPrefix},
    {"ShaderPosition_uColor", &shaders::positionUColorVert, &shaders::vertexColorFrag, kNoPrefix},
    {"ShaderPositionLengthTextureColor", &shaders::positionColorLengthTextureVert, &shaders::colorLengthTextureFrag,
     kNoPrefix},
    {"ShaderLabelDFNormal", &shaders::positionTextureColorVert, &shaders::labelDistanceFieldNormalFrag, kNoPrefix},
    {"ShaderLabelDFGlow", &shaders::positionTextureColorVert, &shaders::labelDistanceFieldGlowFrag, kNoPrefix},
    {"ShaderUIGrayScale", &shaders::positionTextureColorNoMVPVert, &shaders::uiGrayScaleFrag, kNoPrefix},
    {"ShaderLabelNormal", &shaders::positionTextureColorVert, &shaders::labelNormalFrag, kNoPrefix},
    {"ShaderLabelOutline", &shaders::positionTextureColorVert, &shaders::labelOutlineFrag, kNoPrefix},
    {"ShaderGreyShader", &shaders::positionTextureColorNoMVPVert, &shaders::greyFrag, kNoPrefix},
    {"ShaderDarkShader", &shaders::positionTextureColorNoMVPVert, &shaders::darkFrag, kNoPrefix},
    {"Shader3DPosition", &shaders::positionTexture3DVert, &shaders::color3DFrag, kNoPrefix},
    {"Shader3DPositionTexture", &shaders::positionTexture3DVert, &shaders::colorTexture3DFrag, kNoPrefix},
    {"Shader3DSkinPositionTexture", &shaders::skinPositionTexture3DVert, &shaders::colorTexture3DFrag, kNoPrefix},
    {"Shader3DPositionNormal", &shaders::positionNormalTexture3DVert, &shaders::colorNormal3DFrag, kLights},
    {"Shader3DPositionNormalTexture", &shaders::positionNormalTexture3DVert, &shaders::colorNormalTexture3DFrag,
     kLights},
    {"Shader3DSkinPositionNormalTexture", &shaders::skinPositionNormalTexture3DVert, &shaders::colorNormalTexture3DFrag,
     kLights},
    {"Shader3DPositionBumpedNormalTexture", &shaders::positionNormalTexture3DVert, &shaders::colorNormalTexture3DFrag,
     kLightsNormalMapping},
    {"Shader3DSkinPositionBumpedNormalTexture", &shaders::skinPositionNormalTexture3DVert,
     &shaders::colorNormalTexture3DFrag, kLightsNormalMapping},
    {"Shader3DParticleTexture", &shaders::particle3DVert, &shaders::particleTexture3DFrag, kNoPrefix},
    {"Shader3DParticleColor", &shaders::particle3DVert, &shaders::particleColor3DFrag, kNoPrefix},
    {"Shader3DSkybox", &shaders::skyboxVert, &shaders::skyboxFrag, kNoPrefix},
    {"Shader3DTerrain", &shaders::terrainVert, &shaders::terrainFrag, kNoPrefix},
    {"ShaderCameraClear", &shaders::cameraClearVert, &shaders::cameraClearFrag, kNoPrefix},
    {"#ShaderETC1ASPositionTextureColor", &shaders::positionTextureColorVert, &shaders::etc1AlphaTextureColorFrag,
     kNoPrefix},
    {"#ShaderETC1ASPositionTextureColor_noMVP", &shaders::positionTextureColorNoMVPVert,
     &shaders::etc1AlphaTextureColorFrag, kNoPrefix},
    {"#ShaderETC1ASPositionTextureGray", &shaders::positionTextureColorVert, &shaders::etc1AlphaTextureGrayFrag,
     kNoPrefix},
    {"#ShaderETC1ASPositionTextureGray_noMVP", &shaders::positionTextureColorNoMVPVert,
     &shaders::etc1AlphaTextureGrayFrag, kNoPrefix},
    {"ShaderLayerRadialGradient", &shaders::radialGradientVert, &shaders::radialGradientFrag, kNoPrefix},
};

// Turns the configured light limits into #define lines, each limit being 1 when there is no
// Configuration. The fixed text has 98 characters and an int prints as at most 11, so the result
// is at most 131 characters and fits the buffer.
std::string lightCountDefines() {
    Configuration* configuration = Configuration::getInstance();
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  configuration ? configuration->getMaxSupportDirLightInShader() : 1,
                  configuration ? configuration->getMaxSupportPointLightInShader() : 1,
                  configuration ? configuration->getMaxSupportSpotLightInShader() : 1);
    return text;
}

}  // namespace glprogramcache_detail

// Creates the cache on first use. If allocation or init fails the pointer stays null, so the
// caller gets null and the next call tries again.
GLProgramCache* GLProgramCache::getInstance() {
    if (!glprogramcache_detail::s_sharedGLProgramCache) {
        auto* cache = new (std::nothrow) GLProgramCache();
        if (cache && !cache->init()) {
            delete cache;
            cache = nullptr;
        }
        glprogramcache_detail::s_sharedGLProgramCache = cache;
    }
    return glprogramcache_detail::s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance() {
    GLProgramCache* cache = glprogramcache_detail::s_sharedGLProgramCache;
    // Cleared before the release, so code that runs during destruction and asks isSharedBuiltIn
    // finds no cache instead of one half torn down. The cache is released, not deleted, so another
    // holder can keep it alive.
    glprogramcache_detail::s_sharedGLProgramCache = nullptr;
    CC_SAFE_RELEASE(cache);
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() {
    for (auto& entry : _programs) CC_SAFE_RELEASE(entry.second);
    _programs.clear();
    // The listener's callback holds its own copy of this shared cell. If the listener outlives the
    // cache, the callback reads null here and does nothing, instead of calling into freed memory.
    if (_listenerTarget) *_listenerTarget = nullptr;
    if (_configListener) {
        // Still held by a dispatcher: take it out, so the event list does not
        // grow with every cache the scripts create and drop.
        if (_configListener->getReferenceCount() > 1) {
            if (FrameHost* host = FrameHost::get()) host->removeEventListener(_configListener);
        }
        // Gives back the reference taken by the retain in init.
        _configListener->release();
        _configListener = nullptr;
    }
}

// Sets up the deferred flags and the config listener without compiling a shader. An empty
// _deferred means init has not run, and the other methods then treat no program as deferred.
bool GLProgramCache::init() {
    _deferred.assign(kShaderType_MAX, true);
    // The light counts are captured now, so a program built much later gets the same defines as
    // one built at this moment. Only reloadTypes replaces them.
    _deferredLightDefines = glprogramcache_detail::lightCountDefines();

    _listenerTarget = std::make_shared<GLProgramCache*>(this);
    std::shared_ptr<GLProgramCache*> target = _listenerTarget;
    _configListener = EventListenerCustom::create("config_file_loaded", [target](EventCustom*) {
        if (*target) (*target)->reloadDefaultGLProgramsRelativeToLights();
    });
    if (_configListener) {
        // The cache keeps its own reference because the destructor still needs the listener.
        // Without a FrameHost the listener is not registered, and the event then does not reach
        // this cache.
        _configListener->retain();
        if (FrameHost* host = FrameHost::get()) host->addEventListenerWithFixedPriority(_configListener, -1);
    }
    return true;
}

const char* GLProgramCache::getBuiltInKey(int type) {
    if (type < 0 || type >= kShaderType_MAX) return nullptr;
    return glprogramcache_detail::kBuiltIns[type].key;
}

// Builds the built-ins that have no entry yet and leaves existing entries alone, including
// programs put there by addGLProgram. A built-in that failed earlier is tried again here, with the
// current light counts because its deferred flag is already off.
void GLProgramCache::loadDefaultGLPrograms() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        const char* key = glprogramcache_detail::kBuiltIns[type].key;
        const bool deferred = !_deferred.empty() && _deferred[static_cast<size_t>(type)];
        if (!_deferred.empty()) _deferred[static_cast<size_t>(type)] = false;
        if (_programs.count(key)) continue;
        auto* program = new (std::nothrow) GLProgram();
        if (!program) continue;
        // A deferred program is built as the start would have built it.
        const std::string lightDefines = deferred ? _deferredLightDefines : glprogramcache_detail::lightCountDefines();
        if (!loadBuiltInProgram(program, type, lightDefines)) {
            // A program without a linked GL object would draw nothing and
            // say nothing; callers treat a missing key as no program.
            log("GLProgramCache: built-in program \"%s\" is left out", key);
            program->release();
            continue;
        }
        // The map takes over the reference that came with new, so there is no retain here; the
        // destructor releases it.
        _programs.emplace(key, program);
    }
}

// Compiles, links and then looks up the built-in uniforms, in that order because uniform locations
// exist only after a successful link. The caller keeps ownership of the program, also on failure.
// It serves new programs as well as ones just reset by reloadTypes.
bool GLProgramCache::loadBuiltInProgram(GLProgram* program, int type, const std::string& lightDefines) {
    if (type < 0 || type >= kShaderType_MAX) return false;
    const glprogramcache_detail::BuiltInProgram& builtIn = glprogramcache_detail::kBuiltIns[type];

    bool ok = false;
    if (builtIn.prefix == glprogramcache_detail::kNoPrefix) {
        ok = program->initWithByteArrays(*builtIn.vertex, *builtIn.fragment);
    } else {
        // For example, Shader3DPositionBumpedNormalTexture gets the three light counts followed by
        // USE_NORMAL_MAPPING 1, while Shader3DPositionNormalTexture compiles the same two sources
        // with the light counts alone.
        std::string prefix = lightDefines;
        if (builtIn.prefix == glprogramcache_detail::kLightsNormalMapping)
            prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
        const std::string vertex = prefix + *builtIn.vertex;
        const std::string fragment = prefix + *builtIn.fragment;
        ok = program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    }
    if (ok) ok = program->link();
    if (ok) program->updateUniforms();
    if (!ok) log("GLProgramCache: built-in program \"%s\" does not build", builtIn.key);
    // Remembers both the object and its GL name for isSharedBuiltIn. A failed build clears the
    // record, so an earlier success is not mistaken for the present state.
    _builtIns[type] = ok ? BuiltInRecord{program, program->getProgram()} : BuiltInRecord{};
    return ok;
}

// Returns the program without retaining it for the caller. The map is searched first, so the scan
// over the built-in keys runs only on a miss. Although const, a lookup may compile shaders, so it
// needs a current GL context when the key is still deferred.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    if (_deferred.empty()) return nullptr;
    for (int type = 0; type < kShaderType_MAX; ++type)
        if (_deferred[static_cast<size_t>(type)] && key == glprogramcache_detail::kBuiltIns[type].key)
            return buildDeferred(type);
    return nullptr;
}

GLProgram* GLProgramCache::buildDeferred(int type) const {
    // Cleared before the build, so a program that fails is not compiled again on every lookup;
    // later lookups simply return null.
    _deferred[static_cast<size_t>(type)] = false;
    const char* key = glprogramcache_detail::kBuiltIns[type].key;
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    // Built in the middle of someone's drawing: the program bound before
    // stays bound, as it would have with the program built at the start.
    const GLuint bound = glstate::currentProgram();
    // The build writes the record in _builtIns, which a const method may not do directly. It uses
    // the captured light counts, not those of the moment.
    const bool ok = const_cast<GLProgramCache*>(this)->loadBuiltInProgram(program, type, _deferredLightDefines);
    glstate::useProgram(bound);
    if (!ok) {
        log("GLProgramCache: built-in program \"%s\" is left out", key);
        program->release();
        return nullptr;
    }
    _programs.emplace(key, program);
    return program;
}

// Puts a program under a key, replacing what was there, and retains it. The caller keeps its own
// reference.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    // A deferred built-in counts as present: it is replaced, not built.
    if (!_deferred.empty()) {
        for (int type = 0; type < kShaderType_MAX; ++type) {
            if (!_deferred[static_cast<size_t>(type)] || key != glprogramcache_detail::kBuiltIns[type].key) continue;
            _deferred[static_cast<size_t>(type)] = false;
            // A null program is stored as well and hides the built-in: getGLProgram finds the key
            // and returns null, and loadDefaultGLPrograms skips it. No record is written, so
            // isSharedBuiltIn is false for the replacement.
            CC_SAFE_RETAIN(program);
            _programs.emplace(key, program);
            return;
        }
    }
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Adding the same program again changes nothing, so its record stays valid and its
        // reference count does not grow.
        if (it->second == program) return;
        // The program leaving may be freed, and its address and GL name
        // reused by one that holds other sources.
        for (BuiltInRecord& record : _builtIns)
            if (record.program == it->second) record = BuiltInRecord{};
        // Retain first: the old and new program may share a last owner.
        CC_SAFE_RETAIN(program);
        CC_SAFE_RELEASE(it->second);
        it->second = program;
        return;
    }
    // A null under a key that is neither stored nor deferred adds no entry.
    if (!program) return;
    program->retain();
    _programs.emplace(key, program);
}

// Rebuilds the programs present in the inclusive range firstType..lastType with the current light
// counts. The captured counts are renewed when the range overlaps the light-dependent types at
// all, not only when it covers them.
void GLProgramCache::reloadTypes(int firstType, int lastType) {
    const std::string lightDefines = glprogramcache_detail::lightCountDefines();
    // A deferred program is not built here only to be rebuilt: built later,
    // it takes the light counts of now, as a rebuild now would have.
    if (firstType <= kShaderType_3DSkinPositionBumpedNormalTex && lastType >= kShaderType_3DPositionNormal)
        _deferredLightDefines = lightDefines;
    for (int type = firstType; type <= lastType; ++type) {
        auto it = _programs.find(glprogramcache_detail::kBuiltIns[type].key);
        GLProgram* program = it == _programs.end() ? nullptr : it->second;
        if (!program) continue;
        // The same GLProgram object is emptied and filled again, so pointers held elsewhere stay
        // valid and see the rebuilt program. The reset must come first because the load creates
        // new GL objects in it.
        program->reset();
        loadBuiltInProgram(program, type, lightDefines);
    }
}

// Tells whether the program is the cache's own build of this type and still holds that build. The
// pointer alone is not enough: if the record says GL name 7 and the object has since been linked
// again as name 9, the answer is false. It neither creates the cache nor builds a deferred
// program.
bool GLProgramCache::isSharedBuiltIn(const GLProgram* program, BuiltInType type) {
    const GLProgramCache* cache = glprogramcache_detail::s_sharedGLProgramCache;
    if (!cache || !program || type < 0 || type >= kShaderType_MAX) return false;
    const BuiltInRecord& record = cache->_builtIns[type];
    return record.program == program && record.name != 0 && record.name == program->getProgram();
}

// Covers the whole table, but programs still deferred are not built; they only take over the new
// light counts.
void GLProgramCache::reloadDefaultGLPrograms() { reloadTypes(0, kShaderType_MAX - 1); }

// Runs when the config event arrives, since the light limits are compiled into these shaders as
// constants and a changed limit takes effect only through a rebuild.
void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    reloadTypes(kShaderType_3DPositionNormal, kShaderType_3DSkinPositionBumpedNormalTex);
}

}  // namespace cairn
