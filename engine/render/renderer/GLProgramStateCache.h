#pragma once
// Hands out the one shared program state of each program, so that nodes
// drawing with the same program and no values of their own share a state.
// The cache holds the only long-lived reference to each shared state.

#include <unordered_map>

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

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();
    GLProgramStateCache(const GLProgramStateCache&) = delete;
    GLProgramStateCache& operator=(const GLProgramStateCache&) = delete;

    // Keys are not retained: each state retains its own program.
    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

}  // namespace cairn
