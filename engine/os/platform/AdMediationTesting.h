#pragma once
// Test controls of the ad-mediation stand-in: how the next loads and shows
// end, and what the SDK was asked.
#include "platform/AdMediation.h"

namespace cairn {
namespace os {

enum class AdMediation::LoadOutcome { Load, Fail };
enum class AdMediation::ShowOutcome {
    Complete,  // start, reward, end, close (rewarded)
    Skip,      // start, close before the reward
    Fail,      // the video cannot play
};

class AdMediationTesting {
public:
    using LoadOutcome = AdMediation::LoadOutcome;
    using ShowOutcome = AdMediation::ShowOutcome;

    static void queueLoadOutcome(LoadOutcome o) { AdMediation::shared()._loadOutcomes.push_back(o); }
    static void queueShowOutcome(ShowOutcome o) { AdMediation::shared()._showOutcomes.push_back(o); }
    static bool isStarted() { return AdMediation::shared()._started; }
    static const std::string& appId() { return AdMediation::shared()._appId; }
    static int loadCount() { return AdMediation::shared()._loads; }
    static int showCount() { return AdMediation::shared()._shows; }
    static const std::vector<std::string>& scenarios() { return AdMediation::shared()._scenarios; }
    static const ValueMap& lastLoadOptions() { return AdMediation::shared()._lastOptions; }
    // Forgets everything; notices in flight are dropped.
    static void reset();
};

}  // namespace os
}  // namespace cairn
