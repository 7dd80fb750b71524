#pragma once
// The process-wide table of named programs. The first getInstance builds
// every built-in program under its key; programs made from shader files
// are added under keys of their own.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cairn {

class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    // Types of the built-in programs, the numbers that choose their sources.
    enum BuiltInType {
        kShaderType_PositionTextureColor = 0,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_Grey,
        kShaderType_Dark,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DPositionBumpedNormalTex,
        kShaderType_3DSkinPositionBumpedNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        kShaderType_ETC1ASPositionTextureColor,
        kShaderType_ETC1ASPositionTextureColor_noMVP,
        kShaderType_ETC1ASPositionTextureGray,
        kShaderType_ETC1ASPositionTextureGray_noMVP,
        kShaderType_LayerRadialGradient,
        kShaderType_MAX,
    };

    // The shared cache, built with every built-in program on first use.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // An empty cache: no programs, no listener.
    GLProgramCache();
    ~GLProgramCache() override;

    GLProgram* getGLProgram(const std::string& key) const;
    // Retains the program; a different program under the key is released.
    // Null under a present key leaves the key mapped to nothing.
    void addGLProgram(GLProgram* program, const std::string& key);

    // Builds the built-in programs; a key that is already taken keeps its
    // program. A built-in that does not compile or link is logged and left
    // out, so getGLProgram answers null for it.
    void loadDefaultGLPrograms();
    // Rebuilds the built-in programs in place (the objects stay the same,
    // so states and nodes that hold them keep working).
    void reloadDefaultGLPrograms();
    // Rebuilds only the lit 3D programs, with the current light counts.
    void reloadDefaultGLProgramsRelativeToLights();

    // The built-in type's key, or null outside the table.
    static const char* getBuiltInKey(int type);
    // True while `program` holds the sources the shared cache built into it
    // for `type`: a program compiled again from other sources, or taken out
    // of the cache, no longer does. Never makes the shared cache.
    static bool isSharedBuiltIn(const GLProgram* program, BuiltInType type);

private:
    bool init();
    // Compiles and links a program by built-in type; false on failure. The
    // lit types take `lightDefines` before their sources.
    bool loadBuiltInProgram(GLProgram* program, int type, const std::string& lightDefines);
    void reloadTypes(int firstType, int lastType);
    // Builds the built-in `type` that the shared cache's start left for its
    // first use, and stores it under its key; null when it does not build.
    GLProgram* buildDeferred(int type) const;

    // Mutable: a deferred built-in is built by the first lookup of its key.
    mutable std::unordered_map<std::string, GLProgram*> _programs;
    // Built-in types whose build the shared cache's start deferred: compiling
    // and linking every one of them took most of a start-up, for programs a
    // bundle mostly never uses. A lookup builds one as the start would have.
    mutable std::vector<bool> _deferred;
    // What a deferred lit program is built with: the light counts of the
    // start or of the last rebuild of the lit programs, as if built then.
    std::string _deferredLightDefines;
    // Which program object last took each built-in's sources, and its GL
    // name then: compiling other sources into it makes a new name.
    struct BuiltInRecord {
        const GLProgram* program = nullptr;
        unsigned int name = 0;
    };
    mutable BuiltInRecord _builtIns[kShaderType_MAX];
    EventListenerCustom* _configListener = nullptr;
    // Set to null when the cache goes, so a listener that outlives it (the
    // scripts can destroy the cache at any time) no longer reaches it.
    std::shared_ptr<GLProgramCache*> _listenerTarget;
};

}  // namespace cairn
