#pragma once
// The stand-ins of the outside SDKs (store, ads, social, measurement) tell
// their clients of outcomes later on the main thread, as the real services
// do. Notices go through the Scheduler's queue of main-thread functions and
// are dropped when the stand-in was reset meanwhile (a test's relaunch).
#include <functional>

namespace cairn {
namespace os {

void postServiceNotice(std::function<void()> notice);

}  // namespace os
}  // namespace cairn
