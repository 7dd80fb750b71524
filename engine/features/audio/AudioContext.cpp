/*
 * Keeps the engine's context and its on/off switch in two atomics and binds or unbinds threads
 * according to them. A thread's own binding takes precedence over the process-wide current
 * context, and clearing it makes the thread fall back to that one. Comparing before binding spares
 * a redundant call.
 */
#include "audio/AudioContext.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <atomic>

namespace cairn {
namespace experimental {
namespace audiocontext {

namespace {
std::atomic<ALCcontext*> g_audioContext{nullptr};
std::atomic<bool> g_audioContextOn{false};
}  // namespace

ALCcontext* context() { return g_audioContext.load(); }

void setContext(ALCcontext* ctx) {
    g_audioContext.store(ctx);
    g_audioContextOn.store(ctx != nullptr);
}

void switchOn() {
    ALCcontext* ctx = g_audioContext.load();
    g_audioContextOn.store(ctx != nullptr);
    alcMakeContextCurrent(ctx);
    if (ctx) alcSetThreadContext(ctx);
}

void switchOff() {
    // Cleared before the contexts, so a thread that asks from now on no longer binds. Only the
    // calling thread is unbound here; other threads keep their binding until they drop it.
    g_audioContextOn.store(false);
    alcMakeContextCurrent(nullptr);
    alcSetThreadContext(nullptr);
}

bool isOn() { return g_audioContextOn.load(); }

void bindMainThread() {
    if (!g_audioContextOn.load()) return;
    ALCcontext* ctx = g_audioContext.load();
    if (ctx && alcGetThreadContext() != ctx) alcSetThreadContext(ctx);
}

void bindThreadForTeardown() {
    ALCcontext* ctx = g_audioContext.load();
    if (ctx && alcGetThreadContext() != ctx) alcSetThreadContext(ctx);
}

void unbindThread() {
    if (alcGetThreadContext()) alcSetThreadContext(nullptr);
}

void bindThreadTo(ALCcontext* ctx) {
    if (ctx && alcGetThreadContext() != ctx) alcSetThreadContext(ctx);
}

void unbindThreadFrom(ALCcontext* ctx) {
    if (ctx && alcGetThreadContext() == ctx) alcSetThreadContext(nullptr);
}

ThreadBinding::ThreadBinding(ALCcontext* ctx) {
    // `_bound` records success, so the destructor leaves the thread alone when nothing was bound.
    if (ctx) _bound = alcSetThreadContext(ctx) == ALC_TRUE;
}

ThreadBinding::ThreadBinding() {
    ALCcontext* ctx = g_audioContext.load();
    if (ctx && g_audioContextOn.load()) _bound = alcSetThreadContext(ctx) == ALC_TRUE;
}

ThreadBinding::~ThreadBinding() {
    // The binding holds a reference on the context: drop it before the
    // thread goes back to its pool, so teardown can destroy the context.
    if (_bound) alcSetThreadContext(nullptr);
}

}  // namespace audiocontext
}  // namespace experimental
}  // namespace cairn
