#pragma once
// How a mesh is drawn: one or more techniques, one of them current, read
// from a ".material" file in the properties syntax, built from parsed
// properties, or made around a single program state.
//
//   material box
//   {
//       technique lit
//       {
//           renderState { depthWrite = true }
//           pass
//           {
//               shader
//               {
//                   vertexShader = box.vert
//                   fragmentShader = box.frag
//                   u_tint = 1, 0.5, 0, 1
//                   sampler u_texture { path = box.png  mipmap = true  wrapS = REPEAT }
//               }
//           }
//       }
//   }

#include <string>

#include "base/Vector.h"
#include "base/WeakPtr.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"

namespace cairn {

class GLProgramState;
class Properties;

class Material : public RenderState {
public:
    // Null for a file that does not resolve, cannot be parsed or holds no
    // material namespace. Nothing here writes a message: a pass whose shader
    // lacks a stage or does not build keeps no program state, a sampler
    // whose image does not load is skipped.
    static Material* createWithFilename(const std::string& path);
    // Null for a null namespace.
    static Material* createWithProperties(Properties* materialProperties);
    static Material* createWithGLStateProgram(GLProgramState* programState);

    // The node whose program state a pass without its own uses (the host
    // reads it, RenderHost::getTargetProgramState). Weak: null once the
    // node is gone.
    void setTarget(Ref* target) { _target = target; }
    Ref* getTarget() const { return _target; }

    std::string getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    Technique* getTechnique() const { return _currentTechnique; }
    const Vector<Technique*>& getTechniques() const { return _techniques; }
    Technique* getTechniqueByName(const std::string& name) const;
    // Null beyond the last technique.
    Technique* getTechniqueByIndex(ssize_t index) const;
    ssize_t getTechniqueCount() const { return _techniques.size(); }
    void addTechnique(Technique* technique);
    // An unknown name keeps the current technique.
    void setTechnique(const std::string& techniqueName);

    // Without the material's own name and target.
    virtual Material* clone() const;

protected:
    Material() = default;
    ~Material() override;
    bool initWithGLProgramState(GLProgramState* state);
    bool initWithFile(const std::string& path);
    bool initWithProperties(Properties* materialProperties);
    // State block, texture, techniques (their passes re-parented) and the
    // current technique by name; for the clones of subclasses too.
    void copyInto(Material* material) const;

    bool parseTechnique(Properties* techniqueProperties);
    bool parsePass(Technique* technique, Properties* passProperties);
    bool parseShader(Pass* pass, Properties* shaderProperties);
    bool parseSampler(GLProgramState* glProgramState, Properties* samplerProperties);
    bool parseUniform(GLProgramState* programState, Properties* properties, const char* uniformName);
    void parseRenderState(RenderState* renderState, Properties* properties);

    std::string _name;
    Vector<Technique*> _techniques;
    Technique* _currentTechnique = nullptr;
    WeakPtr<Ref> _target;
};

}  // namespace cairn
