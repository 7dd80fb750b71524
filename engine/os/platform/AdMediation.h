#pragma once
// Stand-in for the ad-mediation SDK's rewarded video: start with an app id
// and key, load a video for a placement, ask whether it is ready, record the
// showing scenario, and show it. Outcomes arrive later on the main thread
// through the delegate. Tests choose how loads and shows end through
// AdMediationTesting.h.
#include <deque>
#include <string>
#include <vector>

#include "base/Value.h"

namespace cairn {
namespace os {

class RewardedVideoDelegate {
public:
    virtual ~RewardedVideoDelegate() = default;
    virtual void didFinishLoading(const std::string& placement) = 0;
    virtual void didFailToLoad(const std::string& placement, int errorCode) = 0;
    virtual void didStartPlaying(const std::string& placement) = 0;
    virtual void didClick(const std::string& placement) = 0;
    virtual void didRewardSuccess(const std::string& placement) = 0;
    virtual void didEndPlaying(const std::string& placement) = 0;
    virtual void didFailToPlay(const std::string& placement, int errorCode) = 0;
    virtual void didClose(const std::string& placement, bool rewarded) = 0;
};

class AdMediationTesting;

class AdMediation {
public:
    static AdMediation& shared();

    void start(const std::string& appId, const std::string& appKey);

    void loadRewardedVideo(const std::string& placement, const ValueMap& options, RewardedVideoDelegate* delegate);
    bool isReady(const std::string& placement) const;
    void entryScenario(const std::string& placement, const std::string& scenario);
    void show(const std::string& placement, RewardedVideoDelegate* delegate);

private:
    friend class AdMediationTesting;
    // How a load or a show ends (AdMediationTesting.h).
    enum class LoadOutcome;
    enum class ShowOutcome;

    bool _started = false;
    std::string _appId, _appKey;
    std::vector<std::string> _ready;
    std::deque<LoadOutcome> _loadOutcomes;
    std::deque<ShowOutcome> _showOutcomes;
    std::vector<std::string> _scenarios;
    ValueMap _lastOptions;
    int _loads = 0;
    int _shows = 0;
    unsigned _generation = 0;
};

}  // namespace os
}  // namespace cairn
