#pragma once
// The start-up trace behind --trace-startup: wall-clock marks from the
// process's start (the launcher's T0_NS when it gives one, else main()) to
// the first frame finished on the GL, printed once as phase times. Off, a
// mark costs one branch.
namespace startup_trace {

void enable(bool on);
bool enabled();
// Records `phase` (its first 47 bytes) as ended now. Marks past the
// table's room are dropped.
void mark(const char* phase);
// Logs every phase with its time since the origin and since the mark
// before, then forgets the marks.
void print();

}  // namespace startup_trace
