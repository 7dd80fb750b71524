#pragma once
// The materials 3D meshes draw with when a model brings none: one built-in
// per shading kind on the engine's 3D programs, plain and skinned; plus
// materials from material files (cached by full path) and from a program
// state. Callers always get their own copy.

#include <string>
#include <unordered_map>

#include "renderer/Material.h"

namespace cairn {

class GLProgramState;

class Sprite3DMaterial : public Material {
public:
    enum class MaterialType {
        UNLIT_TEXTURED = 0,
        UNLIT_COLOR = 1,
        RESERVED = 2,
        LIT_TEXTURED = 3,
        LIT_COLOR = 4,
        LIT_NORMAL_MAPPED = 5,
        CUSTOM_MATERIAL = 6,
    };

    // (Re)builds every built-in; one whose program is missing leaves its
    // slot empty (logged).
    static void createBuiltInMaterial();
    // A copy of the built-in; null for RESERVED, unknown types and empty
    // slots. Colour-only kinds have no skinned form and give the plain one.
    static Sprite3DMaterial* createBuiltInMaterial(MaterialType type, bool skinned);
    static void releaseBuiltInMaterial();

    // A copy of the material the file describes; null for a path that does
    // not resolve or a file that does not read.
    static Sprite3DMaterial* createWithFilename(const std::string& path);
    static void releaseCachedMaterial();
    static Sprite3DMaterial* createWithGLStateProgram(GLProgramState* programState);

    MaterialType getMaterialType() const { return _type; }

    Sprite3DMaterial* clone() const override;

protected:
    Sprite3DMaterial() = default;
    ~Sprite3DMaterial() override = default;

    MaterialType _type = MaterialType::UNLIT_TEXTURED;
};

}  // namespace cairn
