// The stand-ins below the frame layer post through the Director's queue,
// so the one function that reaches up lives here, above them.
#include "platform/os/ServiceNotices.h"

#include "core/Director.h"
#include "core/Scheduler.h"

namespace cairn {
namespace os {

void postServiceNotice(std::function<void()> notice) {
    Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(notice));
}

}  // namespace os
}  // namespace cairn
