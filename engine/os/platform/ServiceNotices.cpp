/*
 * Hands each notice to the poster held in one atomic pointer, or runs it on the caller's own
 * thread without one; empty notices are dropped.
 */
#include "platform/ServiceNotices.h"

#include <atomic>
#include <utility>

namespace cairn {
namespace os {

namespace {
std::atomic<ServiceNoticePoster> s_poster{nullptr};
}  // namespace

void setServiceNoticePoster(ServiceNoticePoster poster) { s_poster.store(poster); }

void postServiceNotice(std::function<void()> notice) {
    if (!notice) return;
    if (ServiceNoticePoster poster = s_poster.load()) {
        poster(std::move(notice));
        return;
    }
    notice();
}

}  // namespace os
}  // namespace cairn
