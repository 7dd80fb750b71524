#pragma once
// Lets tests see the URLs the app opens instead of the desktop's handler.
#include <functional>
#include <string>

#include "platform/AppLifecycle.h"

namespace cairn {
namespace os {

class AppLifecycleTesting {
public:
    // Answers openURL while set; null goes back to the desktop's handler.
    static void setOpenURLHook(std::function<bool(const std::string&)> hook) {
        AppLifecycle::shared()._openURLHook = std::move(hook);
    }
};

}  // namespace os
}  // namespace cairn
