#pragma once
// A GL table that records every call, for tests that check which GL calls the
// engine makes. Kept out of GL.h: production code never records.
#include <string>
#include <vector>

#include "platform/GL.h"

namespace cairn {
namespace gl {

// One recorded GL call: its name ("glBlendFunc") and integer-valued
// arguments (pointers are recorded by address, floats by value).
struct Call {
    std::string name;
    std::vector<double> args;
    std::string text() const;  // "glBlendFunc(770, 771)"
};

// Records every call made through the tables (the state calls' included)
// while it is alive, and passes each on to the tables current when it was
// created (or to the null ones when `passThrough` is false). Restores the
// previous tables on destruction. Only one recorder may be alive at a time.
class Recorder {
public:
    explicit Recorder(bool passThrough = false);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<Call>& calls() const { return _calls; }
    void clear() { _calls.clear(); }
    // Number of recorded calls with this name ("glDrawElements").
    size_t count(const std::string& name) const;
    // Recorded calls with this name, as text.
    std::vector<std::string> texts(const std::string& name) const;
    // All calls as text, one per entry.
    std::vector<std::string> allTexts() const;

    // Used by the recording functions.
    static Recorder* current();
    void add(Call c) { _calls.push_back(std::move(c)); }
    const Table& inner() const { return _inner; }

private:
    Table _previous;
    Table _inner;
    std::vector<Call> _calls;
};

}  // namespace gl
}  // namespace cairn
