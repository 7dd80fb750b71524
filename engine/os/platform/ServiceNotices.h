#pragma once
// The stand-ins of the outside SDKs (store, ads, social, measurement) tell
// their clients of outcomes later on the main thread, as the real services
// do. Notices go through the poster the frame tier installs at start-up
// (the Scheduler's queue of main-thread functions) and are dropped when the
// stand-in was reset meanwhile (a test's relaunch). Without a poster (a
// program of the stand-ins alone) a notice runs at once.
#include <functional>

namespace cairn {
namespace os {

using ServiceNoticePoster = void (*)(std::function<void()> notice);

void postServiceNotice(std::function<void()> notice);
void setServiceNoticePoster(ServiceNoticePoster poster);

}  // namespace os
}  // namespace cairn
