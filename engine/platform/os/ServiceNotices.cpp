/*
 * Reaches the Scheduler through the Director singleton, so callers need neither header to post a
 * notice.
 */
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
