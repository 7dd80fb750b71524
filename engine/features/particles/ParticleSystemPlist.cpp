// Reading a particle property list: one flat dictionary of emitter keys.
// Keys are read with inserting lookups, so a missing key reads as a null
// value (0, false, ""), as the editors that write these files expect.
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "base/base64.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "particles/ParticleSystem.h"
#include "renderer/TextureCache.h"

namespace cairn {

namespace particle_plist {

// A float read as an unsigned number without undefined conversions
// (negative, huge or NaN values go through the value layer's clamps).
unsigned int floatToUnsigned(const Value& v) { return Value(v.asFloat()).asUnsignedInt(); }

// The directory part of a name, up to and including the last '/'; empty
// without one.
std::string directoryOf(const std::string& name) {
    // For "fx/fire.plist" the slash is at index 2 and "fx/" comes back, so a bare file name can be
    // appended directly.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace particle_plist

// The resolved path stays in _plistFile because it later starts the cache key of an embedded
// image. An empty dictionary is logged but not refused here: the read goes on with null values.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    ValueMap dict = files->getValueMapFromFile(_plistFile);
    if (dict.empty()) log("ParticleSystem: \"%s\" gives no emitter dictionary", plistFile.c_str());
    // The list's own folder, as the caller named it, prefixes its texture.
    return initWithDictionary(dict, particle_plist::directoryOf(plistFile));
}

// Without a folder, the texture name is used exactly as the dictionary spells it.
bool ParticleSystem::initWithDictionary(ValueMap& dictionary) { return initWithDictionary(dictionary, ""); }

// The caller's map is changed: each missing key read with [] is added to it with a null value. A
// false return can leave fields already overwritten, so the system should then be dropped, as the
// create functions do.
bool ParticleSystem::initWithDictionary(ValueMap& dict, const std::string& dirname) {
    int maxParticles = dict["maxParticles"].asInt();
    // Capped before anything is sized by the count. Only the upper end is limited here; a zero or
    // negative count goes on to initWithTotalParticles as it is.
    if (maxParticles > kMaxFileParticles) {
        log("ParticleSystem: the list asks for %d particles; it gets %d", maxParticles, kMaxFileParticles);
        maxParticles = kMaxFileParticles;
    }
    if (!this->initWithTotalParticles(maxParticles)) return false;

    _configName = dict["configName"].asString();
    // A list with a configName has some numbers read differently below: the source blend factor
    // goes through a float, and the radii and the turning speed through an int, which drops any
    // fraction.
    const bool named = !_configName.empty();

    _angle = dict["angle"].asFloat();
    _angleVar = dict["angleVariance"].asFloat();
    _duration = dict["duration"].asFloat();
    _blendFunc.src = named ? particle_plist::floatToUnsigned(dict["blendFuncSource"])
                           : static_cast<unsigned int>(dict["blendFuncSource"].asInt());
    _blendFunc.dst = static_cast<unsigned int>(dict["blendFuncDestination"].asInt());

    // Colour parts are stored as given, on a scale where 1 is full. Clamping waits until the quads
    // are written: 0.5 becomes 127.5 and then byte 127, while 1.2 ends at 255.
    _startColor.r = dict["startColorRed"].asFloat();
    _startColor.g = dict["startColorGreen"].asFloat();
    _startColor.b = dict["startColorBlue"].asFloat();
    _startColor.a = dict["startColorAlpha"].asFloat();
    _startColorVar.r = dict["startColorVarianceRed"].asFloat();
    _startColorVar.g = dict["startColorVarianceGreen"].asFloat();
    _startColorVar.b = dict["startColorVarianceBlue"].asFloat();
    _startColorVar.a = dict["startColorVarianceAlpha"].asFloat();
    _endColor.r = dict["finishColorRed"].asFloat();
    _endColor.g = dict["finishColorGreen"].asFloat();
    _endColor.b = dict["finishColorBlue"].asFloat();
    _endColor.a = dict["finishColorAlpha"].asFloat();
    _endColorVar.r = dict["finishColorVarianceRed"].asFloat();
    _endColorVar.g = dict["finishColorVarianceGreen"].asFloat();
    _endColorVar.b = dict["finishColorVarianceBlue"].asFloat();
    _endColorVar.a = dict["finishColorVarianceAlpha"].asFloat();

    _startSize = dict["startParticleSize"].asFloat();
    _startSizeVar = dict["startParticleSizeVariance"].asFloat();
    _endSize = dict["finishParticleSize"].asFloat();
    _endSizeVar = dict["finishParticleSizeVariance"].asFloat();

    const float x = dict["sourcePositionx"].asFloat();
    const float y = dict["sourcePositiony"].asFloat();
    // Either the node itself is moved, or the node stays and only the emission point is set. The
    // other of the two keeps its earlier value.
    if (_sourcePositionCompatible)
        this->setPosition(x, y);
    else
        _sourcePosition = Vec2(x, y);
    _posVar.x = dict["sourcePositionVariancex"].asFloat();
    _posVar.y = dict["sourcePositionVariancey"].asFloat();

    _startSpin = dict["rotationStart"].asFloat();
    _startSpinVar = dict["rotationStartVariance"].asFloat();
    _endSpin = dict["rotationEnd"].asFloat();
    _endSpinVar = dict["rotationEndVariance"].asFloat();

    // A missing emitterType reads as 0 and so selects gravity. Only the chosen mode's keys are
    // read; the other mode's fields are left as they were.
    const int emitterType = dict["emitterType"].asInt();
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        modeA.gravity.x = dict["gravityx"].asFloat();
        modeA.gravity.y = dict["gravityy"].asFloat();
        modeA.speed = dict["speed"].asFloat();
        modeA.speedVar = dict["speedVariance"].asFloat();
        modeA.radialAccel = dict["radialAcceleration"].asFloat();
        // The variance keys say "Accel" where the base keys say "Acceleration". The spelling must
        // match the files, since a key that isn't found silently reads as 0.
        modeA.radialAccelVar = dict["radialAccelVariance"].asFloat();
        modeA.tangentialAccel = dict["tangentialAcceleration"].asFloat();
        modeA.tangentialAccelVar = dict["tangentialAccelVariance"].asFloat();
        modeA.rotationIsDir = dict["rotationIsDir"].asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // The radius runs from the list's maximum at a particle's start to its minimum at its end.
        modeB.startRadius = named ? static_cast<float>(dict["maxRadius"].asInt()) : dict["maxRadius"].asFloat();
        modeB.startRadiusVar = dict["maxRadiusVariance"].asFloat();
        modeB.endRadius = named ? static_cast<float>(dict["minRadius"].asInt()) : dict["minRadius"].asFloat();
        // Looked up with find, so a missing key gives 0 without being added to the map.
        auto minRadiusVar = dict.find("minRadiusVariance");
        modeB.endRadiusVar = minRadiusVar != dict.end() ? minRadiusVar->second.asFloat() : 0.0f;
        modeB.rotatePerSecond =
            named ? static_cast<float>(dict["rotatePerSecond"].asInt()) : dict["rotatePerSecond"].asFloat();
        modeB.rotatePerSecondVar = dict["rotatePerSecondVariance"].asFloat();
    } else {
        log("ParticleSystem: emitter type %d is neither gravity (0) nor radius (1)", emitterType);
        return false;
    }

    // The life has to be read before the rate: 300 particles living 1.5 seconds give 200 a second.
    _life = dict["particleLifespan"].asFloat();
    _lifeVar = dict["particleLifespanVariance"].asFloat();
    // Infinite for a life of 0: the update clamps what it emits.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // Inside a batch the texture, the colour mode and the flip belong to
    // the batch.
    if (_batchNode) return true;
    // While this is false the quads carry their colours as they are; when true, red, green and
    // blue are multiplied by alpha.
    _opacityModifyRGB = false;

    std::string textureName = dict["textureFileName"].asString();
    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        // The list's folder replaces the one in the name: with "fx/", "art/spark.png" becomes
        // "fx/spark.png", while "fx/spark.png" is kept.
        if (!dirname.empty() && particle_plist::directoryOf(textureName) != dirname)
            textureName = dirname + textureName.substr(slash + 1);
    } else if (!dirname.empty() && !textureName.empty()) {
        // An empty name stays empty, so that the bare folder is never looked up as a texture.
        textureName = dirname + textureName;
    }

    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        // A missing file is normal here (the embedded image follows): no
        // pop-up for it.
        FileUtils* files = FileUtils::getInstance();
        // The previous setting is put back afterwards, whichever it was.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        texture = Director::getInstance()->getTextureCache()->addImage(textureName);
        files->setPopupNotify(notify);
    }
    if (texture) {
        setTexture(texture);
    } else {
        // Embedded data is used only when the named file gave no texture. With neither, the read
        // still succeeds and sets no texture.
        auto data = dict.find("textureImageData");
        if (data != dict.end()) {
            const std::string encoded = data->second.asString();
            if (!encoded.empty() && !setTextureFromImageData(encoded, _plistFile + textureName)) return false;
        }
    }

    auto flipped = dict.find("yCoordFlipped");
    // A missing key means 1 here, not 0, which is why it is not read with [].
    _yCoordFlipped = flipped != dict.end() ? flipped->second.asInt() : 1;
    return true;
}

// Corrupt embedded data fails the read by its result alone.
bool ParticleSystem::setTextureFromImageData(const std::string& encoded, const std::string& key) {
    unsigned char* decoded = nullptr;
    // The text is decoded from base64, inflated, then parsed as an image. Each step allocates its
    // own buffer, freed as soon as the next step has used it.
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                           static_cast<unsigned int>(encoded.size()), &decoded);
    if (!decoded || decodedLength <= 0) {
        // Freed on failure too, as a buffer may exist even when the length is not positive; free
        // accepts null.
        std::free(decoded);
        return false;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded, decodedLength, &inflated);
    std::free(decoded);
    if (!inflated || inflatedLength <= 0) {
        std::free(inflated);
        return false;
    }
    auto* image = new Image();
    const bool decodedImage = image->initWithImageData(inflated, inflatedLength);
    // Freed before the result is checked, so both outcomes are covered.
    std::free(inflated);
    if (!decodedImage) {
        image->release();
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    // Gives up the reference held since new, whether or not a texture was made.
    image->release();
    // No texture from the cache is not a failure: the current one stays and the read succeeds.
    if (texture) setTexture(texture);
    return true;
}

}  // namespace cairn
