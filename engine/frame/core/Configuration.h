#pragma once
// What the GL implementation offers (limits, compressed formats, extensions)
// and a small map of named settings. The Director gathers the GPU part once
// it has a GL view; everything else asks the getters.
#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace cairn {

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    // Stores the engine's own settings ("cairn.*").
    bool init();
    // Reads the current GL context; stores the "gl.*" settings and the
    // capability fields.
    void gatherGPUInfo();

    // The stored Value, or `defaultValue` (the caller's own) when absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // The description of the whole settings map.
    std::string getInfo() const;

    // Plain substring search in the GL extensions text.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC1 and S3TC are decoded in software on this platform; their flags
    // live only in the settings.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsMapBuffer() const { return true; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

private:
    Configuration() = default;

    static Configuration* s_sharedConfiguration;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // The GL implementation's own text (not owned); copied so that a lost
    // context cannot leave it dangling.
    std::string _glExtensions;
    bool _hasGLExtensions = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
};

}  // namespace cairn
