/*
 * Collects named wall-clock marks in a fixed table and logs them as durations. enable chooses the
 * origin and records the first mark, later calls to mark fill the table, and print empties it;
 * while disabled, mark and print do nothing.
 */
#include "StartupTrace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

namespace startup_trace {
namespace {

struct Mark {
    char phase[48];
    long long ns;
};

constexpr int kMarks = 64;
bool g_enabled = false;
long long g_originNs = 0;
bool g_originFromLauncher = false;
Mark g_marks[kMarks];
int g_count = 0;

// CLOCK_REALTIME: the launcher's T0_NS is read from that clock.
long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

void enable(bool on) {
    g_enabled = on;
    g_count = 0;
    if (!on) return;
    const long long now = nowNs();
    const char* t0 = std::getenv("T0_NS");
    const long long launcher = t0 ? std::strtoll(t0, nullptr, 10) : 0;
    // An unset or non-numeric T0_NS reads as 0, and a value later than now would give negative
    // times; both fall back to now.
    g_originFromLauncher = launcher > 0 && launcher <= now;
    g_originNs = g_originFromLauncher ? launcher : now;
    mark("main");
}

bool enabled() { return g_enabled; }

void mark(const char* phase) {
    if (!g_enabled || g_count >= kMarks) return;
    Mark& m = g_marks[g_count++];
    std::snprintf(m.phase, sizeof m.phase, "%s", phase ? phase : "");
    m.ns = nowNs();
}

void print() {
    if (!g_enabled || g_count == 0) return;
    cairn::log("startup trace (ms since %s; phase time, then total):",
               g_originFromLauncher ? "the launcher's T0_NS" : "main()");
    // Marks at 5 ms and 12 ms after the origin print as "5.0 5.0" and "7.0 12.0".
    long long before = g_originNs;
    for (int i = 0; i < g_count; ++i) {
        const Mark& m = g_marks[i];
        cairn::log("  %8.1f %8.1f  %s", static_cast<double>(m.ns - before) / 1e6,
                   static_cast<double>(m.ns - g_originNs) / 1e6, m.phase);
        before = m.ns;
    }
    g_count = 0;
}

}  // namespace startup_trace
