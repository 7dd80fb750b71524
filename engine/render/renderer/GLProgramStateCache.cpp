/*
 * Keeps program states for sharing in two stores: a map with one state per program, and a list
 * with one state per combination of program, location and vec4 value. Both lookups build a state
 * on a miss and return a borrowed pointer, so a caller that keeps it must retain it. The
 * destructor gives up the references both stores hold.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace cairn {

namespace glprogramstatecache_detail {
GLProgramStateCache* s_sharedGLProgramStateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!glprogramstatecache_detail::s_sharedGLProgramStateCache)
        glprogramstatecache_detail::s_sharedGLProgramStateCache = new (std::nothrow) GLProgramStateCache();
    return glprogramstatecache_detail::s_sharedGLProgramStateCache;
}

void GLProgramStateCache::destroyInstance() {
    delete glprogramstatecache_detail::s_sharedGLProgramStateCache;
    glprogramstatecache_detail::s_sharedGLProgramStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    for (auto& entry : _glProgramStates) entry.second->release();
    _glProgramStates.clear();
    for (auto& entry : _valueStates) entry.state->release();
    _valueStates.clear();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (!program) return nullptr;
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end()) return it->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    // A failed init leaves nothing in the map, so the next call for this program tries again.
    if (!state->init(program)) {
        delete state;
        return nullptr;
    }
    // The allocation's reference becomes the map's; no autorelease.
    _glProgramStates.emplace(program, state);
    return state;
}

GLProgramState* GLProgramStateCache::getGLProgramStateWithVec4(GLProgram* program, int location, const Vec4& value) {
    if (!program || location < 0) return nullptr;
    for (const ValueState& entry : _valueStates)
        if (entry.program == program && entry.location == location && entry.value == value) return entry.state;
    // The search above runs before this limit check, so held values are still found when the list
    // is full: with 64 entries, a 65th distinct value gets null while the first 64 keep resolving.
    if (_valueStates.size() >= kMaxValueStates) return nullptr;
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    if (!state->init(program)) {
        delete state;
        return nullptr;
    }
    state->setUniformVec4(location, value);
    _valueStates.push_back(ValueState{program, location, value, state});
    return state;
}

}  // namespace cairn
