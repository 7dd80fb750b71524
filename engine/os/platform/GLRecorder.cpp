#include "platform/GLRecorder.h"

#include <cstdint>
#include <sstream>
#include <type_traits>

namespace cairn {
namespace gl {

namespace {

Recorder* g_recorder = nullptr;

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
    Table t;
#define CAIRN_GL_RECORD(ret, name, params, args) \
    t.name = [] params -> ret {                  \
        Record<ret>{"gl" #name}.note args;       \
        return g_recorder->inner().name args;    \
    };
    CAIRN_GL_CORE_FUNCTIONS(CAIRN_GL_RECORD)
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_RECORD)
#undef CAIRN_GL_RECORD
    // Keep extensions absent in the recording table when the inner one lacks them.
#define CAIRN_GL_KEEP_ABSENT(ret, name, params, args) \
    if (!_inner.name) t.name = nullptr;
    CAIRN_GL_EXTENSION_FUNCTIONS(CAIRN_GL_KEEP_ABSENT)
#undef CAIRN_GL_KEEP_ABSENT
    g_table = t;
}

Recorder::~Recorder() {
    g_table = _previous;
    g_recorder = nullptr;
}

Recorder* Recorder::current() { return g_recorder; }

size_t Recorder::count(const std::string& name) const {
    size_t n = 0;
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
