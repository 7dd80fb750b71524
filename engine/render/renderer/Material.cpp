/*
 * Builds a material's tree of techniques and passes by walking parsed properties, or wraps a
 * single program state in one technique. The walk goes down a level per parse method: material,
 * technique, pass, shader, then uniforms and samplers, with render state blocks accepted on the
 * first three levels. Properties objects carry a read cursor, so the loops rewind before they
 * iterate. The callers ignore what the nested parse methods return, so a part that fails is left
 * incomplete while the rest of the material still loads.
 */
#include "renderer/Material.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "core/Properties.h"
#include "files/FileUtils.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/RenderHost.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cairn {
namespace material {

// Null text gives an empty string. The lambda takes an unsigned char because std::toupper is
// undefined for negative values, which a plain char above 127 can be.
std::string upper(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Wrap and filter names; `fallback` for a missing or unknown name.
GLuint textureParameter(const char* text, GLuint fallback) {
    static const struct {
        const char* name;
        GLuint value;
    } kNames[] = {
        {"REPEAT", GL_REPEAT},
        {"CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE},
        {"NEAREST", GL_NEAREST},
        {"LINEAR", GL_LINEAR},
        {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
        {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
        {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
        {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
    };
    if (!text) return fallback;
    // The name is upper-cased before the lookup, so "repeat" and "Repeat" both give GL_REPEAT.
    const std::string name = upper(text);
    for (const auto& entry : kNames)
        if (name == entry.name) return entry.value;
    return fallback;
}

// The comparison is exact and case-sensitive, unlike that of the wrap and filter names:
// "Technique" is not taken for "technique".
bool isKind(Properties* p, const char* kind) { return std::strcmp(p->getNamespace(), kind) == 0; }

}  // namespace material

// The result is autoreleased, so a caller that keeps it must retain it. When init fails, the
// half-built object is deleted at once; deleting null after a failed allocation does nothing.
Material* Material::createWithFilename(const std::string& path) {
    auto* mat = new (std::nothrow) Material();
    if (mat && mat->initWithFile(path)) {
        mat->autorelease();
        return mat;
    }
    delete mat;
    return nullptr;
}

Material* Material::createWithProperties(Properties* materialProperties) {
    auto* mat = new (std::nothrow) Material();
    if (mat && mat->initWithProperties(materialProperties)) {
        mat->autorelease();
        return mat;
    }
    delete mat;
    return nullptr;
}

Material* Material::createWithGLStateProgram(GLProgramState* programState) {
    auto* mat = new (std::nothrow) Material();
    if (mat && mat->initWithGLProgramState(programState)) {
        mat->autorelease();
        return mat;
    }
    delete mat;
    return nullptr;
}

Material::~Material() { _techniques.clear(); }

bool Material::initWithGLProgramState(GLProgramState* state) {
    Technique* technique = Technique::createWithGLProgramState(this, state);
    if (!technique) return false;
    _techniques.pushBack(technique);
    // A plain pointer to an entry of _techniques; it holds no reference of its own.
    _currentTechnique = technique;
    return true;
}

bool Material::initWithFile(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return false;
    }
    // This pointer owns the whole property tree. The material namespace picked below only points
    // into it, so parsing has to finish before this function returns.
    std::unique_ptr<Properties> properties(Properties::createNonRefCounted(fullPath));
    if (!properties) {
        return false;
    }
    // A file may name its material at the top level or wrap it in an
    // anonymous root.
    Properties* materialProperties = properties.get();
    if (std::strlen(materialProperties->getNamespace()) == 0) {
        materialProperties->rewind();
        // Takes the first namespace inside the anonymous root, whatever its kind; later siblings
        // are not read. An empty root gives null, which is refused below.
        materialProperties = materialProperties->getNextNamespace();
    }
    if (!materialProperties) {
        return false;
    }
    return initWithProperties(materialProperties);
}

// Succeeds for any non-null namespace, even when no technique could be made from it;
// getTechnique() is then null. Namespaces of other kinds are skipped.
bool Material::initWithProperties(Properties* materialProperties) {
    if (!materialProperties) {
        return false;
    }
    _name = materialProperties->getId();
    materialProperties->rewind();
    while (Properties* space = materialProperties->getNextNamespace()) {
        if (material::isKind(space, "technique")) {
            parseTechnique(space);
        } else if (material::isKind(space, "renderState")) {
            parseRenderState(this, space);
        }
    }
    return true;
}

bool Material::parseTechnique(Properties* techniqueProperties) {
    Technique* technique = Technique::create(this);
    if (!technique) return false;
    // The technique is added before its contents are read, so it stays in the material even if its
    // passes fail. The first one parsed becomes current: with "lit" followed by "dark", "lit" is
    // current until setTechnique is called.
    _techniques.pushBack(technique);
    if (!_currentTechnique) _currentTechnique = technique;
    technique->setName(techniqueProperties->getId());

    techniqueProperties->rewind();
    while (Properties* space = techniqueProperties->getNextNamespace()) {
        if (material::isKind(space, "pass")) {
            parsePass(technique, space);
        } else if (material::isKind(space, "renderState")) {
            parseRenderState(technique, space);
        }
    }
    return true;
}

// Unlike the material and technique levels, an unknown namespace ends the reading here. With
// shader, then an unknown kind, then renderState, the shader is applied and the renderState is
// not. The pass is already in its technique and stays there, and parseTechnique goes on to the
// next namespace.
bool Material::parsePass(Technique* technique, Properties* passProperties) {
    Pass* pass = Pass::create(technique);
    if (!pass) return false;
    technique->addPass(pass);

    passProperties->rewind();
    while (Properties* space = passProperties->getNextNamespace()) {
        if (material::isKind(space, "shader")) {
            parseShader(pass, space);
        } else if (material::isKind(space, "renderState")) {
            parseRenderState(pass, space);
        } else {
            // The pass is read no further; rewind so the cursor does not
            // stay mid-way for the next reader of these properties.
            passProperties->rewind();
            return false;
        }
    }
    return true;
}

bool Material::parseShader(Pass* pass, Properties* shaderProperties) {
    const char* vertexShader = shaderProperties->getString("vertexShader", nullptr);
    const char* fragmentShader = shaderProperties->getString("fragmentShader", nullptr);
    const char* defines = shaderProperties->getString("defines", "");
    if (!vertexShader || !fragmentShader) {
        // The pass stays, without a program state of its own.
        return false;
    }

    // This state is newly made for the pass, so the uniform values set below do not reach other
    // materials built from the same shaders.
    GLProgramState* state = GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, defines);
    if (!state) {
        return false;
    }
    pass->setGLProgramState(state);

    shaderProperties->rewind();
    while (const char* property = shaderProperties->getNextProperty()) {
        // These three keys choose the program and are not uniforms. Every other plain property of
        // the shader namespace is treated as a uniform with that name.
        if (std::strcmp(property, "defines") != 0 && std::strcmp(property, "vertexShader") != 0 &&
            std::strcmp(property, "fragmentShader") != 0)
            parseUniform(state, shaderProperties, property);
    }

    // Samplers are nested namespaces, not plain properties, so they need a second walk from the
    // start.
    shaderProperties->rewind();
    while (Properties* space = shaderProperties->getNextNamespace()) {
        if (material::isKind(space, "sampler")) parseSampler(state, space);
    }
    return true;
}

// Binds an image to the sampler uniform named by the namespace's id: "sampler u_texture" sets
// u_texture. Without a path, a texture cache or a loaded image it returns before touching the
// state, so that uniform is left unset.
bool Material::parseSampler(GLProgramState* glProgramState, Properties* samplerProperties) {
    const char* path = samplerProperties->getString("path", nullptr);
    if (!path || !*path) {
        return false;
    }
    TextureCache* cache = RenderHost::get() ? RenderHost::get()->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture) {
        return false;
    }

    // Any letter case of "true" turns mipmaps on; other text, such as "1" or "yes", leaves them
    // off.
    const bool mipmap = material::upper(samplerProperties->getString("mipmap", "false")) == "TRUE";
    if (mipmap) texture->generateMipmap();

    Texture2D::TexParams params;
    params.wrapS = material::textureParameter(samplerProperties->getString("wrapS", nullptr), GL_CLAMP_TO_EDGE);
    params.wrapT = material::textureParameter(samplerProperties->getString("wrapT", nullptr), GL_CLAMP_TO_EDGE);
    // The default filter follows the mipmap flag, and a recognised minFilter name overrides it.
    // With mipmap = true and wrapS = REPEAT alone, the result is wrapS GL_REPEAT, wrapT
    // GL_CLAMP_TO_EDGE, minFilter GL_LINEAR_MIPMAP_NEAREST and magFilter GL_LINEAR.
    params.minFilter = material::textureParameter(samplerProperties->getString("minFilter", nullptr),
                                                  mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    params.magFilter = material::textureParameter(samplerProperties->getString("magFilter", nullptr), GL_LINEAR);
    texture->setTexParameters(params);

    glProgramState->setUniformTexture(samplerProperties->getId(), texture);
    return true;
}

bool Material::parseUniform(GLProgramState* programState, Properties* properties, const char* uniformName) {
    // The null name asks for the property the cursor stands on, so this must be called from
    // parseShader's getNextProperty loop, with uniformName being the property just returned. The
    // vector and matrix cases look the value up by that name instead.
    switch (properties->getType(nullptr)) {
        case Properties::Type::NUMBER:
            programState->setUniformFloat(uniformName, properties->getFloat(nullptr));
            return true;
        case Properties::Type::VECTOR2: {
            Vec2 v;
            properties->getVec2(uniformName, &v);
            programState->setUniformVec2(uniformName, v);
            return true;
        }
        case Properties::Type::VECTOR3: {
            Vec3 v;
            properties->getVec3(uniformName, &v);
            programState->setUniformVec3(uniformName, v);
            return true;
        }
        case Properties::Type::VECTOR4: {
            Vec4 v;
            properties->getVec4(uniformName, &v);
            programState->setUniformVec4(uniformName, v);
            return true;
        }
        case Properties::Type::MATRIX: {
            Mat4 m;
            properties->getMat4(uniformName, &m);
            programState->setUniformMat4(uniformName, m);
            return true;
        }
        default: {
            // A value that is neither a number, a vector nor a matrix is taken as the name of an
            // auto-binding, which the state's handlers can resolve.
            const char* value = properties->getString(nullptr, "");
            programState->setParameterAutoBinding(uniformName, value ? value : "");
            return true;
        }
    }
}

// Serves material, technique and pass alike, since each is a RenderState with its own block. Names
// and values are handed over as text, and the block interprets them.
void Material::parseRenderState(RenderState* renderState, Properties* properties) {
    RenderState::StateBlock* block = renderState->getStateBlock();
    if (!block) return;
    properties->rewind();
    while (const char* property = properties->getNextProperty()) {
        const char* value = properties->getString(nullptr, "");
        block->setState(property, value ? value : "");
    }
}

Technique* Material::getTechniqueByName(const std::string& name) const {
    // With duplicate names the earliest added technique wins.
    for (Technique* technique : _techniques)
        if (technique->getName() == name) return technique;
    return nullptr;
}

Technique* Material::getTechniqueByIndex(ssize_t index) const {
    if (index < 0 || index >= _techniques.size()) return nullptr;
    return _techniques.at(index);
}

// The current technique is left alone, so on a material that has none it stays null until
// setTechnique names one.
void Material::addTechnique(Technique* technique) { _techniques.pushBack(technique); }

void Material::setTechnique(const std::string& techniqueName) {
    if (Technique* technique = getTechniqueByName(techniqueName)) _currentTechnique = technique;
}

Material* Material::clone() const {
    auto* material = new (std::nothrow) Material();
    if (!material) return nullptr;
    copyInto(material);
    material->autorelease();
    return material;
}

void Material::copyInto(Material* material) const {
    RenderState::cloneInto(material);
    for (Technique* technique : _techniques) {
        // A technique that cannot be cloned is left out, so the copy may hold fewer techniques
        // than this material. The others get the new material as their parent.
        Technique* copy = technique->clone();
        if (!copy) continue;
        copy->setParent(material);
        material->_techniques.pushBack(copy);
    }
    // The lookup runs in the copy, so its current technique is one of its own and not a pointer
    // into this material. If that technique was not copied and no other has its name, the copy's
    // current technique is null.
    if (_currentTechnique) material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
}

}  // namespace cairn
