#include "core/FrameHost.h"

#include <utility>

#include "core/Scheduler.h"
#include "platform/ServiceNotices.h"

namespace cairn {

FrameHost* FrameHost::s_host = nullptr;

namespace {
// The stand-ins' notices reach their clients on the main thread, through
// the frame's scheduler; without a frame yet, they are dropped as the
// Scheduler's queue would drop them on a reset.
void postOnMainThread(std::function<void()> notice) {
    FrameHost* host = FrameHost::get();
    if (Scheduler* scheduler = host ? host->getScheduler() : nullptr)
        scheduler->performFunctionInMainThread(std::move(notice));
}

struct FrameJoins {
    FrameJoins() { os::setServiceNoticePoster(postOnMainThread); }
} s_frameJoins;
}  // namespace

}  // namespace cairn
