/*
 * Applies blend, cull and depth settings to GL while touching as little as possible, and links
 * materials, techniques and passes into a parent chain. A state block marks in its bits the
 * settings that differ from the defaults; glstate keeps one record of what GL holds and which
 * settings were changed. Binding first restores changed settings that the new bits do not cover,
 * then applies the marked ones. The default block is special: its getters and setters work on that
 * shared record instead of on its own fields. RenderState::initialize has to run first, since
 * without the default block nothing is restored or applied.
 */
#include "renderer/RenderState.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

// Null before initialize and after finalize; restore and bindNoRestore then return without
// touching GL or the record.
RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

// The bits of a block are passed to glstate and back without translation, so both sets of
// constants must have the same values.
static_assert(RenderState::StateBlock::RS_BLEND == glstate::kChangedBlend &&
                  RenderState::StateBlock::RS_BLEND_FUNC == glstate::kChangedBlendFunc &&
                  RenderState::StateBlock::RS_CULL_FACE == glstate::kChangedCullFace &&
                  RenderState::StateBlock::RS_DEPTH_TEST == glstate::kChangedDepthTest &&
                  RenderState::StateBlock::RS_DEPTH_WRITE == glstate::kChangedDepthWrite &&
                  RenderState::StateBlock::RS_DEPTH_FUNC == glstate::kChangedDepthFunc &&
                  RenderState::StateBlock::RS_CULL_FACE_SIDE == glstate::kChangedCullFaceSide &&
                  RenderState::StateBlock::RS_FRONT_FACE == glstate::kChangedFrontFace,
              "the default block's bits are the record's");

void RenderState::initialize() {
    // A repeated call must not reach the lines below: they would wipe the record of what GL holds
    // while blocks are in use.
    if (StateBlock::_defaultState) return;
    StateBlock::_defaultState = new (std::nothrow) StateBlock();
    // A new default block vouches for nothing GL holds and marks nothing
    // as changed.
    glstate::forgetFixedFunction();
    glstate::setChangedBits(0);
}

// The pointer is nulled as well, so a later initialize makes a new block and starts the record
// afresh.
void RenderState::finalize() { CC_SAFE_RELEASE_NULL(StateBlock::_defaultState); }

// Autoreleased, so a caller that keeps the block must retain it; null if the allocation fails.
RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* state = new (std::nothrow) StateBlock();
    if (state) state->autorelease();
    return state;
}

RenderState::StateBlock::~StateBlock() = default;

// For a block used on its own. A chain of blocks calls restore once with the bits of all levels
// and then bindNoRestore for each, because a restore per level would undo what the level above has
// just set.
void RenderState::StateBlock::bind() {
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore() {
    // A block that marks nothing applies nothing.
    if (!_defaultState || !_bits) return;
    // Each set reaches GL only where the record holds another value.
    if (_bits & RS_BLEND) glstate::setBlendEnabled(_blendEnabled);
    if (_bits & RS_BLEND_FUNC) {
        const glstate::Fixed& now = glstate::detail::g_record.fixed;
        // The factors decide, not the switch: a block that turns blending
        // off keeps it off while its function is already GL's.
        if (static_cast<GLenum>(_blendSrc) != now.blendSrc || static_cast<GLenum>(_blendDst) != now.blendDst)
            glstate::blendFunc(static_cast<GLenum>(_blendSrc), static_cast<GLenum>(_blendDst));
    }
    if (_bits & RS_CULL_FACE) glstate::setCullFace(_cullFaceEnabled);
    if (_bits & RS_CULL_FACE_SIDE) glstate::setCullFaceSide(static_cast<GLenum>(_cullFaceSide));
    if (_bits & RS_FRONT_FACE) glstate::setFrontFace(static_cast<GLenum>(_frontFace));
    if (_bits & RS_DEPTH_TEST) glstate::setDepthTest(_depthTestEnabled);
    if (_bits & RS_DEPTH_WRITE) glstate::setDepthWrite(_depthWriteEnabled);
    if (_bits & RS_DEPTH_FUNC) glstate::setDepthFunc(static_cast<GLenum>(_depthFunction));
    // Added to the bits already there, so that a later restore knows about the changes of every
    // block bound since.
    glstate::setChangedBits(glstate::changedBits() | _bits);
}

// Puts back to its default each setting that is marked as changed and is not in overrideBits. With
// blend and depth write changed and only blend in overrideBits, depth writing is switched off
// again and blend is left for the caller to set. The caller must then apply the settings it named,
// or the previous draw's values stay.
void RenderState::StateBlock::restore(long overrideBits) {
    if (!_defaultState) return;
    long changed = glstate::changedBits();
    // True when overrideBits already contains every changed bit, so there is nothing to undo.
    if ((overrideBits | changed) == overrideBits) return;

    // Tells whether this setting must go back to its default, and if so also clears its bit in the
    // local copy, which is stored once after all eight have been asked.
    auto undo = [&](long bit) {
        if ((changed & bit) && !(overrideBits & bit)) {
            changed &= ~bit;
            return true;
        }
        return false;
    };
    const bool blend = undo(RS_BLEND), blendFunc = undo(RS_BLEND_FUNC), cull = undo(RS_CULL_FACE),
               cullSide = undo(RS_CULL_FACE_SIDE), frontFace = undo(RS_FRONT_FACE), depthTest = undo(RS_DEPTH_TEST),
               depthWrite = undo(RS_DEPTH_WRITE), depthFunc = undo(RS_DEPTH_FUNC);
    glstate::setChangedBits(changed);
    // These values must agree with the ones for which the setters below clear a bit. A block whose
    // bit is clear never sends its value to GL and relies on the default being in place.
    if (blend) glstate::setBlendEnabled(true);
    if (blendFunc) glstate::blendFunc(GL_ONE, GL_ZERO);
    if (cull) glstate::setCullFace(false);
    if (cullSide) glstate::setCullFaceSide(GL_BACK);
    if (frontFace) glstate::setFrontFace(GL_CCW);
    if (depthTest) glstate::setDepthTest(true);
    if (depthWrite) glstate::setDepthWrite(false);
    if (depthFunc) glstate::setDepthFunc(GL_LESS);
}

namespace {

// The record may not know what GL holds, as after forgetFixedFunction; the default block then
// answers with the default value given as fallback.
bool stateBlockSwitch(uint8_t known, bool fallback) {
    return known == glstate::kUnknown ? fallback : known == glstate::kOn;
}

int stateBlockEnum(GLenum known, int fallback) {
    return known == glstate::kUnknownName ? fallback : static_cast<int>(known);
}

}  // namespace

// This getter and those after it follow one scheme: an ordinary block returns its own field, the
// default block returns what the record says GL holds.
bool RenderState::StateBlock::isBlend() const {
    if (this != _defaultState) return _blendEnabled;
    return stateBlockSwitch(glstate::detail::g_record.fixed.blend, true);
}
int RenderState::StateBlock::getBlendSrc() const {
    if (this != _defaultState) return _blendSrc;
    return stateBlockEnum(glstate::detail::g_record.fixed.blendSrc, GL_ONE);
}
int RenderState::StateBlock::getBlendDst() const {
    if (this != _defaultState) return _blendDst;
    return stateBlockEnum(glstate::detail::g_record.fixed.blendDst, GL_ZERO);
}
bool RenderState::StateBlock::isCullFace() const {
    if (this != _defaultState) return _cullFaceEnabled;
    return stateBlockSwitch(glstate::detail::g_record.fixed.cullFace, false);
}
int RenderState::StateBlock::getCullFaceSide() const {
    if (this != _defaultState) return _cullFaceSide;
    return stateBlockEnum(glstate::detail::g_record.fixed.cullFaceSide, GL_BACK);
}
int RenderState::StateBlock::getFrontFace() const {
    if (this != _defaultState) return _frontFace;
    return stateBlockEnum(glstate::detail::g_record.fixed.frontFace, GL_CCW);
}
bool RenderState::StateBlock::isDepthTest() const {
    if (this != _defaultState) return _depthTestEnabled;
    return stateBlockSwitch(glstate::detail::g_record.fixed.depthTest, true);
}
bool RenderState::StateBlock::isDepthWrite() const {
    if (this != _defaultState) return _depthWriteEnabled;
    return stateBlockSwitch(glstate::detail::g_record.fixed.depthWrite, false);
}
int RenderState::StateBlock::getDepthFunction() const {
    if (this != _defaultState) return _depthFunction;
    return stateBlockEnum(glstate::detail::g_record.fixed.depthFunc, GL_LESS);
}
// For the default block these are the settings changed since the last restore, not settings it
// wants applied.
long RenderState::StateBlock::getBits() const { return this == _defaultState ? glstate::changedBits() : _bits; }

// A bit means "differs from the default", not "enabled". Blending is on by default, so switching
// it off sets the bit and switching it on clears it; the depth test works the same way, while
// culling and depth writing are off by default and set their bits when enabled.
void RenderState::StateBlock::setBlend(bool enabled) {
    if (this == _defaultState) return glstate::noteBlend(enabled);
    _blendEnabled = enabled;
    if (enabled)
        _bits &= ~RS_BLEND;
    else
        _bits |= RS_BLEND;
}

// Both factors share one bit, which each setter works out from the pair. Going from SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA back to ONE, ZERO, the bit is still set after the first call and cleared by
// the second.
void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    setBlendSrc(static_cast<int>(blendFunc.src));
    setBlendDst(static_cast<int>(blendFunc.dst));
}

void RenderState::StateBlock::setBlendSrc(int blend) {
    // The record takes both factors together, so the one not being changed is read back from it
    // through the getter.
    if (this == _defaultState)
        return glstate::noteBlendFunc(static_cast<GLenum>(blend), static_cast<GLenum>(getBlendDst()));
    _blendSrc = blend;
    if (_blendSrc == GL_ONE && _blendDst == GL_ZERO)
        _bits &= ~RS_BLEND_FUNC;
    else
        _bits |= RS_BLEND_FUNC;
}

void RenderState::StateBlock::setBlendDst(int blend) {
    if (this == _defaultState)
        return glstate::noteBlendFunc(static_cast<GLenum>(getBlendSrc()), static_cast<GLenum>(blend));
    _blendDst = blend;
    if (_blendSrc == GL_ONE && _blendDst == GL_ZERO)
        _bits &= ~RS_BLEND_FUNC;
    else
        _bits |= RS_BLEND_FUNC;
}

// Culling is off by default, so here enabling is what sets the bit.
void RenderState::StateBlock::setCullFace(bool enabled) {
    if (this == _defaultState) return glstate::noteCullFace(enabled);
    _cullFaceEnabled = enabled;
    if (enabled)
        _bits |= RS_CULL_FACE;
    else
        _bits &= ~RS_CULL_FACE;
}

void RenderState::StateBlock::setCullFaceSide(int side) {
    if (this == _defaultState) return glstate::noteCullFaceSide(static_cast<GLenum>(side));
    _cullFaceSide = side;
    if (side == GL_BACK)
        _bits &= ~RS_CULL_FACE_SIDE;
    else
        _bits |= RS_CULL_FACE_SIDE;
}

void RenderState::StateBlock::setFrontFace(int winding) {
    if (this == _defaultState) return glstate::noteFrontFace(static_cast<GLenum>(winding));
    _frontFace = winding;
    if (winding == GL_CCW)
        _bits &= ~RS_FRONT_FACE;
    else
        _bits |= RS_FRONT_FACE;
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    if (this == _defaultState) return glstate::noteDepthTest(enabled);
    _depthTestEnabled = enabled;
    if (enabled)
        _bits &= ~RS_DEPTH_TEST;
    else
        _bits |= RS_DEPTH_TEST;
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    if (this == _defaultState) return glstate::noteDepthWrite(enabled);
    _depthWriteEnabled = enabled;
    if (enabled)
        _bits |= RS_DEPTH_WRITE;
    else
        _bits &= ~RS_DEPTH_WRITE;
}

void RenderState::StateBlock::setDepthFunction(int func) {
    if (this == _defaultState) return glstate::noteDepthFunc(static_cast<GLenum>(func));
    _depthFunction = func;
    if (func == GL_LESS)
        _bits &= ~RS_DEPTH_FUNC;
    else
        _bits |= RS_DEPTH_FUNC;
}

namespace {

// Taking each character as unsigned char matters: std::toupper is undefined for negative values
// other than EOF, which a plain char can hold.
std::string renderStateUpper(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Only the exact lower-case word counts: "TRUE", "1" and an empty string all give false, unlike
// the enum names, which are matched in any case.
bool renderStateBool(const std::string& value) { return value == "true"; }

struct RenderStateName {
    const char* name;
    int value;
};

// Only the value is upper-cased, so the names in a table must be written in upper case to be
// found. An unknown value gives the fallback without a message.
int renderStateLookup(const std::string& value, const RenderStateName* table, size_t count, int fallback) {
    const std::string upper = renderStateUpper(value);
    for (size_t i = 0; i < count; ++i)
        if (upper == table[i].name) return table[i].value;
    return fallback;
}

const RenderStateName kRenderStateBlendFactors[] = {
    {"ZERO", GL_ZERO},
    {"ONE", GL_ONE},
    {"SRC_COLOR", GL_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"DST_COLOR", GL_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
    {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
};

const RenderStateName kRenderStateCullSides[] = {
    {"BACK", GL_BACK},
    {"FRONT", GL_FRONT},
    {"FRONT_AND_BACK", GL_FRONT_AND_BACK},
};

const RenderStateName kRenderStateWindings[] = {
    {"CW", GL_CW},
    {"CCW", GL_CCW},
};

const RenderStateName kRenderStateDepthFuncs[] = {
    {"NEVER", GL_NEVER},     {"LESS", GL_LESS},         {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
    {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
};

// Takes the entry count from sizeof, so the table has to be an array itself and not a pointer to
// one.
#define RENDER_STATE_LOOKUP(value, table, fallback) \
    renderStateLookup(value, table, sizeof(table) / sizeof(table[0]), fallback)

}  // namespace

// Setting names must match exactly, and an unknown one is ignored. Values go through the setters,
// which keeps the bits right: "blendSrc" with "src_alpha" stores GL_SRC_ALPHA and marks the blend
// function as changed.
void RenderState::StateBlock::setState(const std::string& name, const std::string& value) {
    if (name == "blend") {
        setBlend(renderStateBool(value));
    } else if (name == "blendSrc") {
        setBlendSrc(RENDER_STATE_LOOKUP(value, kRenderStateBlendFactors, GL_ONE));
    } else if (name == "blendDst") {
        setBlendDst(RENDER_STATE_LOOKUP(value, kRenderStateBlendFactors, GL_ONE));
    } else if (name == "cullFace") {
        setCullFace(renderStateBool(value));
    } else if (name == "cullFaceSide") {
        setCullFaceSide(RENDER_STATE_LOOKUP(value, kRenderStateCullSides, GL_BACK));
    } else if (name == "frontFace") {
        setFrontFace(RENDER_STATE_LOOKUP(value, kRenderStateWindings, GL_CCW));
    } else if (name == "depthTest") {
        setDepthTest(renderStateBool(value));
    } else if (name == "depthWrite") {
        setDepthWrite(renderStateBool(value));
    } else if (name == "depthFunc") {
        setDepthFunction(RENDER_STATE_LOOKUP(value, kRenderStateDepthFuncs, GL_LESS));
    }
}

#undef RENDER_STATE_LOOKUP

// Copies fields directly rather than through the setters, so the bits must be copied too; a new
// field has to be added here or clones will lose it.
void RenderState::StateBlock::cloneInto(StateBlock* state) const {
    if (!state || state == this) return;
    state->_cullFaceEnabled = _cullFaceEnabled;
    state->_depthTestEnabled = _depthTestEnabled;
    state->_depthWriteEnabled = _depthWriteEnabled;
    state->_depthFunction = _depthFunction;
    state->_blendEnabled = _blendEnabled;
    state->_blendSrc = _blendSrc;
    state->_blendDst = _blendDst;
    state->_cullFaceSide = _cullFaceSide;
    state->_frontFace = _frontFace;
    state->_stencilTestEnabled = _stencilTestEnabled;
    state->_stencilWrite = _stencilWrite;
    state->_stencilFunction = _stencilFunction;
    state->_stencilFunctionRef = _stencilFunctionRef;
    state->_stencilFunctionMask = _stencilFunctionMask;
    state->_stencilOpSfail = _stencilOpSfail;
    state->_stencilOpDpfail = _stencilOpDpfail;
    state->_stencilOpDppass = _stencilOpDppass;
    state->_bits = _bits;
}

}  // namespace cairn

// The material side: the base of materials, techniques and passes.
namespace cairn {

RenderState::RenderState() {
    // The block comes autoreleased, and the retain gives this object a reference of its own. It
    // may be null after a failed allocation, which bind and cloneInto allow for.
    _state = StateBlock::create();
    CC_SAFE_RETAIN(_state);
}

RenderState::~RenderState() {
    // Takes this object out of its parent's child list, which holds plain pointers and would
    // otherwise keep a dangling one.
    setParent(nullptr);
    // Children are not destroyed here; they only lose their parent, so that a later walk up the
    // chain does not reach freed memory.
    for (RenderState* child : _children) child->_parent = nullptr;
    _children.clear();
    CC_SAFE_RELEASE_NULL(_texture);
    CC_SAFE_RELEASE_NULL(_state);
}

// Moves this object from its old parent's child list to the new one's; null just detaches it. No
// reference is taken in either direction. A refused parent leaves the old link as it was.
void RenderState::setParent(RenderState* parent) {
    // Also keeps this object from being listed twice under the same parent.
    if (parent == _parent) return;
    // The chain is walked upwards by bind and getTopmost: a loop would never end.
    for (RenderState* rs = parent; rs; rs = rs->_parent) {
        if (rs == this) {
            log("RenderState::setParent: refused, the parent is this state or one of its children");
            return;
        }
    }
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (parent) parent->_children.push_back(this);
}

void RenderState::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

// The retain comes first so that setting the block already held does not free it. Null is allowed:
// this level then adds no settings to a bind.
void RenderState::setStateBlock(StateBlock* state) {
    CC_SAFE_RETAIN(state);
    CC_SAFE_RELEASE(_state);
    _state = state;
}

// Steps down the chain one level per call, starting from the root when given null. For a pass P
// under T under M, calls on P with null, M, T and P return M, T, P and null. The argument must be
// null or a member of this chain, as for any other pointer the walk ends at the root.
RenderState* RenderState::getTopmost(RenderState* below) {
    if (below == this) return nullptr;
    RenderState* rs = this;
    while (rs) {
        if (rs->_parent == below || rs->_parent == nullptr) return rs;
        rs = rs->_parent;
    }
    return nullptr;
}

// Binds this level's own texture, then the state blocks of the whole chain. A level can override a
// higher one only with a value whose bit is set: if the parent turns blending off, a child whose
// block has it on, the default, leaves it off.
void RenderState::bind(Pass* /*pass*/) {
    if (_texture) glstate::bindTexture2D(_texture->getName());

    // The bits of all levels are joined before restoring, so a setting that some level is about to
    // apply is not first put back to its default.
    long overrideBits = _state ? _state->_bits : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent)
        if (rs->_state) overrideBits |= rs->_state->_bits;
    StateBlock::restore(overrideBits);

    // Top-down, so a lower level's value is applied last and wins.
    RenderState* rs = nullptr;
    while ((rs = getTopmost(rs))) {
        if (rs->_state) rs->_state->bindNoRestore();
    }
}

// The block's values are copied into the target's own block, so the two can change separately
// afterwards, while the texture is shared and retained. The target joins the same parent as a
// further child; children of this object are not cloned. The target must not be null.
void RenderState::cloneInto(RenderState* renderState) const {
    if (_state && renderState->_state) _state->cloneInto(renderState->_state);
    renderState->_name = _name;
    renderState->setTexture(_texture);
    renderState->setParent(_parent);
}

}  // namespace cairn
