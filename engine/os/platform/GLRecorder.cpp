/*
 * Swaps the installed GL tables for ones whose functions note each call in the live Recorder and
 * then forward it to the inner tables. The table entries are plain function pointers that cannot
 * carry an object, so they find their recorder and inner state calls through globals. That is why
 * a second recorder must not be created while one is alive.
 */
#include "platform/GLRecorder.h"

#include <cstdint>
#include <sstream>
#include <type_traits>

namespace cairn {
namespace gl {

namespace {

Recorder* g_recorder = nullptr;
// The state calls of the live recorder: what it passes them on to, and the
// recording ones it installs. One recorder is alive at a time.
StateTable g_innerState;
StateTable g_recordingState;

// Brings every argument type to double, which holds integers exactly up to 2^53; pointers need the
// detour through an integer because they do not convert directly.
template <typename T>
double asNumber(T v) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<double>(reinterpret_cast<uintptr_t>(v));
    } else {
        return static_cast<double>(v);
    }
}

template <typename R>
struct Record {
    const char* name;
    template <typename... A>
    void note(A... a) const {
        Call c;
        c.name = name;
        (c.args.push_back(asNumber(a)), ...);
        g_recorder->add(std::move(c));
    }
};

}  // namespace

// Numbers print with the stream's default six significant digits, so 770 stays "770" but 1048576
// becomes "1.04858e+06". Compare `args` where exact large values matter.
std::string Call::text() const {
    std::ostringstream out;
    out << name << "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out << ", ";
        out << args[i];
    }
    out << ")";
    return out.str();
}

Recorder::Recorder(bool passThrough) : _previous(g_table), _inner(passThrough ? g_table : nullTable()) {
    g_recorder = this;
    // Has to be copied before install() below replaces g_stateTable; otherwise the recording
    // functions would forward to themselves.
    g_innerState = passThrough ? g_stateTable : nullStateTable();
    Table t;
    StateTable state;
// The call is noted before it is forwarded, so the record follows the order in which calls were
// made.
#define CAIRN_GL_RECORD(table, inner, ret, name, params, args) \
    table.name = [] params -> ret {                            \
        Record<ret>{"gl" #name}.note args;                     \
        return inner.name args;                                \
    };
#define CAIRN_GL_RECORD_CALL(ret, name, params, args) CAIRN_GL_RECORD(t, g_recorder->inner(), ret, name, params, args)
#define CAIRN_GL_RECORD_STATE(ret, name, params, args) CAIRN_GL_RECORD(state, g_innerState, ret, name, params, args)
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_RECORD_CALL)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_RECORD_CALL)
    CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_RECORD_STATE)
    CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_RECORD_STATE)
#undef CAIRN_GL_RECORD_CALL
#undef CAIRN_GL_RECORD_STATE
#undef CAIRN_GL_RECORD
    // Keep extensions absent in the recording table when the inner one lacks them.
#define CAIRN_GL_KEEP_ABSENT(ret, name, params, args) \
    if (!_inner.name) t.name = nullptr;
#define CAIRN_GL_KEEP_STATE_ABSENT(ret, name, params, args) \
    if (!g_innerState.name) state.name = nullptr;
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_KEEP_ABSENT)
    CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_KEEP_STATE_ABSENT)
#undef CAIRN_GL_KEEP_ABSENT
#undef CAIRN_GL_KEEP_STATE_ABSENT
    g_recordingState = state;
    install(withStateEntries(t, &g_recordingState));
}

Recorder::~Recorder() {
    // The old tables go back first, since the recording functions dereference g_recorder and must
    // be unreachable once it is null.
    install(_previous);
    g_recorder = nullptr;
}

Recorder* Recorder::current() { return g_recorder; }

size_t Recorder::count(const std::string& name) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise; the name must match in full, "gl" prefix
    // included.
    for (const auto& c : _calls) n += (c.name == name);
    return n;
}

std::vector<std::string> Recorder::texts(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& c : _calls)
        if (c.name == name) out.push_back(c.text());
    return out;
}

std::vector<std::string> Recorder::allTexts() const {
    std::vector<std::string> out;
    out.reserve(_calls.size());
    for (const auto& c : _calls) out.push_back(c.text());
    return out;
}

}  // namespace gl
}  // namespace cairn
