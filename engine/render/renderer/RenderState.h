#pragma once
// Fixed-function GL state (blending, culling, winding, depth) described as
// state blocks. The process-wide default block is a view of the GL state
// record (renderer/ccGLStateCache.h): binding a block calls GL only for what
// differs from the record, and restoring undoes only what some block
// changed.

#include <string>
#include <vector>

#include "base/ReadLate.h"
#include "base/Types.h"

namespace cairn {

class Pass;
class Texture2D;

// Also the common base of materials, techniques and passes: each level owns a
// state block and an optional texture, and links weakly to its parent, so
// that binding a pass applies material, technique and pass state in turn.
class RenderState : public ReadLateRef {
public:
    // Create and drop the default block; the Director calls them when it
    // initialises, restarts and resets.
    static void initialize();
    static void finalize();

    class StateBlock : public ReadLateRef {
    public:
        // Set in `bits` when the state differs from the system default.
        enum {
            RS_BLEND = (1 << 0),
            RS_BLEND_FUNC = (1 << 1),
            RS_CULL_FACE = (1 << 2),
            RS_DEPTH_TEST = (1 << 3),
            RS_DEPTH_WRITE = (1 << 4),
            RS_DEPTH_FUNC = (1 << 5),
            RS_CULL_FACE_SIDE = (1 << 6),
            RS_FRONT_FACE = (1 << 11),
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        static StateBlock* create();
        // Null outside initialize .. finalize.
        static StateBlock* getDefaultState() { return _defaultState; }

        ~StateBlock() override;

        // restore(own bits), then bindNoRestore.
        void bind();
        // Applies the marked states that differ from the default block.
        void bindNoRestore();
        // Puts back the defaults of every state the default block marks as
        // changed, except those in overrideBits.
        static void restore(long overrideBits);

        // On the default block these record a change a custom draw made to
        // GL directly, and call no GL.
        void setBlend(bool enabled);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setBlendSrc(int blend);
        void setBlendDst(int blend);
        void setCullFace(bool enabled);
        void setCullFaceSide(int side);
        void setFrontFace(int winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(int func);
        // Material-file form: keys exact, enumerated values in any case.
        void setState(const std::string& name, const std::string& value);

        void cloneInto(StateBlock* state) const;
        bool isDirty() const { return true; }
        uint32_t getHash() const { return 0x12345678; }

        // The default block answers from the GL state record
        // (renderer/ccGLStateCache.h); a state it does not know reads as
        // the system default.
        bool isBlend() const;
        int getBlendSrc() const;
        int getBlendDst() const;
        bool isCullFace() const;
        int getCullFaceSide() const;
        int getFrontFace() const;
        bool isDepthTest() const;
        bool isDepthWrite() const;
        int getDepthFunction() const;
        long getBits() const;

        // A block's own values. The default block keeps none: it is a view
        // of the GL state record, and these fields of it are unused.

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        int _depthFunction = 0x0201;  // GL_LESS
        bool _blendEnabled = true;
        int _blendSrc = 1;           // GL_ONE
        int _blendDst = 0;           // GL_ZERO
        int _cullFaceSide = 0x0405;  // GL_BACK
        int _frontFace = 0x0901;     // GL_CCW
        bool _stencilTestEnabled = false;
        unsigned int _stencilWrite = 0xFFFFFFFF;
        int _stencilFunction = 0x0207;  // GL_ALWAYS
        int _stencilFunctionRef = 0;
        unsigned int _stencilFunctionMask = 0xFFFFFFFF;
        int _stencilOpSfail = 0x1E00;  // GL_KEEP
        int _stencilOpDpfail = 0x1E00;
        int _stencilOpDppass = 0x1E00;
        long _bits = 0;

    protected:
        StateBlock() = default;

    private:
        friend class RenderState;
        static StateBlock* _defaultState;
    };

    std::string getName() const { return _name; }

    // Holds a reference to the texture; bound on unit 0 by `bind`.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    StateBlock* getStateBlock() const { return _state; }
    void setStateBlock(StateBlock* state);

    // Weak: a parent is never kept alive by its children. A parent that dies
    // first clears the link, so no child walks up into freed memory.
    void setParent(RenderState* parent);
    RenderState* getParent() const { return _parent; }

    // Binds the texture, undoes what no level of the chain claims, then
    // applies the state blocks from the root of the chain down to this one.
    void bind(Pass* pass);

    // Null when `below` is this object; otherwise, walking up from this
    // object, the first whose parent is `below` or null.
    RenderState* getTopmost(RenderState* below);

protected:
    RenderState();
    ~RenderState() override;

    void cloneInto(RenderState* renderState) const;

    uint32_t _hash = 0;
    bool _hashDirty = true;
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    std::string _name;
    Texture2D* _texture = nullptr;

private:
    // The states whose parent link points here, cleared when this one dies.
    std::vector<RenderState*> _children;
};

}  // namespace cairn
