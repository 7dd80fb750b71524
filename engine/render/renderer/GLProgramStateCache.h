#pragma once
// Hands out the one shared program state of each program, so that nodes
// drawing with the same program and no values of their own share a state.
// The cache holds the only long-lived reference to each shared state.

#include <unordered_map>
#include <vector>

#include "base/Vec4.h"

namespace cairn {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every shared state; a node that still holds one keeps it.
    static void destroyInstance();

    // Null for a null program.
    GLProgramState* getGLProgramState(GLProgram* program);

    // A shared state of `program` whose vec4 uniform at `location` holds
    // `value`, one per distinct value: nodes that differ only in that value
    // then draw with equal materials, and batch, when it is equal. Null for
    // a null program, a location below 0, or once kMaxValueStates values
    // are held (the caller then draws its own way).
    GLProgramState* getGLProgramStateWithVec4(GLProgram* program, int location, const Vec4& value);
    static constexpr size_t kMaxValueStates = 64;

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();
    GLProgramStateCache(const GLProgramStateCache&) = delete;
    GLProgramStateCache& operator=(const GLProgramStateCache&) = delete;

    // Keys are not retained: each state retains its own program.
    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
    struct ValueState {
        GLProgram* program;
        int location;
        Vec4 value;
        GLProgramState* state;
    };
    std::vector<ValueState> _valueStates;
};

}  // namespace cairn
