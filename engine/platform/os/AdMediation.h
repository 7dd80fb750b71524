#pragma once
// Stand-in for the ad-mediation SDK's rewarded video: start with an app id
// and key, load a video for a placement, ask whether it is ready, record the
// showing scenario, and show it. Outcomes arrive later on the main thread
// through the delegate. Tests choose how loads and shows end.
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

class AdMediation {
public:
    enum class LoadOutcome { Load, Fail };
    enum class ShowOutcome {
        Complete,  // start, reward, end, close (rewarded)
        Skip,      // start, close before the reward
        Fail,      // the video cannot play
    };

    static AdMediation& shared();

    void start(const std::string& appId, const std::string& appKey);
    bool isStarted() const { return _started; }
    const std::string& appId() const { return _appId; }

    void loadRewardedVideo(const std::string& placement, const ValueMap& options, RewardedVideoDelegate* delegate);
    bool isReady(const std::string& placement) const;
    void entryScenario(const std::string& placement, const std::string& scenario);
    void show(const std::string& placement, RewardedVideoDelegate* delegate);

    // --- tests ---
    void queueLoadOutcome(LoadOutcome o) { _loadOutcomes.push_back(o); }
    void queueShowOutcome(ShowOutcome o) { _showOutcomes.push_back(o); }
    int loadCount() const { return _loads; }
    int showCount() const { return _shows; }
    const std::vector<std::string>& scenarios() const { return _scenarios; }
    const ValueMap& lastLoadOptions() const { return _lastOptions; }
    // Forgets everything; notices in flight are dropped.
    void reset();

private:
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
