#pragma once
// The audio engine's OpenAL context and how threads reach it. Every thread
// that calls OpenAL for the engine binds the engine's context to itself
// (thread-local), so another audio stack that makes its own context current
// process-wide never receives the engine's calls. While the audio session
// has switched the engine off, nothing is bound.
#include <AL/al.h>
#include <AL/alc.h>

namespace cairn {
namespace experimental {
namespace audiocontext {

// The context of the engine, null while there is none.
ALCcontext* context();
void setContext(ALCcontext* context);
// Off: the process-wide current context is cleared and threads stop
// binding. On: the engine's context is made current again.
void switchOn();
void switchOff();
bool isOn();

// Main thread: binds the engine's context to it when that is not done yet.
void bindMainThread();
// Teardown: binds the engine's context whether or not it is switched on,
// so the engine's sources and buffers are deleted in their own context.
void bindThreadForTeardown();
// Drops whatever the calling thread has bound.
void unbindThread();
// The same guard for a context of another audio stack (the sound engine
// of `audio/simple/`): binds `context` to the calling thread unless it is
// bound already.
void bindThreadTo(ALCcontext* context);
// Drops `context` from the calling thread if that is what it has bound.
void unbindThreadFrom(ALCcontext* context);

// For the scope of a worker's task or a streaming thread.
class ThreadBinding {
public:
    ThreadBinding();
    // Binds `context` (when not null) whatever the engine's switch says.
    explicit ThreadBinding(ALCcontext* context);
    ~ThreadBinding();
    ThreadBinding(const ThreadBinding&) = delete;
    ThreadBinding& operator=(const ThreadBinding&) = delete;

private:
    bool _bound = false;
};

}  // namespace audiocontext
}  // namespace experimental
}  // namespace cairn
