#pragma once
// The fuzz program's count of live heap bytes, all threads together, and
// the peak since the last reset (FuzzMain.cpp judges each input by it).
#include <cstdint>

namespace cairn {
namespace fuzz {

// False when the allocator refused the counting hooks: no bound is judged.
bool heapMeterWorks();
int64_t heapLiveBytes();
// The peak starts again from what is live now.
void resetHeapPeak();
int64_t heapPeakBytes();

}  // namespace fuzz
}  // namespace cairn
