/*
 * Plays out rewarded-video loads and shows without a real ad network. Each call fixes its outcome
 * at once, from a queue or the default success, and posts a notice that later calls the delegate.
 * A finished load marks the placement ready, and a show uses that mark up. Notices carry the
 * generation they were posted in, so a reset silences older ones.
 */
#include "platform/AdMediation.h"

#include <algorithm>

#include "platform/AdMediationTesting.h"
#include "platform/ServiceNotices.h"

namespace cairn {
namespace os {

AdMediation& AdMediation::shared() {
    static AdMediation ads;
    return ads;
}

void AdMediation::start(const std::string& appId, const std::string& appKey) {
    _started = true;
    _appId = appId;
    _appKey = appKey;
}

void AdMediation::loadRewardedVideo(const std::string& placement, const ValueMap& options,
                                    RewardedVideoDelegate* delegate) {
    // The delegate is kept as a bare pointer until the notice runs, so it must live that long or
    // be null. With null, a successful load still makes the placement ready.
    ++_loads;
    _lastOptions = options;
    LoadOutcome outcome = LoadOutcome::Load;
    if (!_loadOutcomes.empty()) {
        outcome = _loadOutcomes.front();
        // A queued outcome is used up even if the SDK is not started and the load fails anyway.
        _loadOutcomes.pop_front();
    }
    // Without a started SDK nothing can load.
    if (!_started) outcome = LoadOutcome::Fail;
    unsigned gen = _generation;
    postServiceNotice([this, gen, placement, delegate, outcome] {
        if (gen != _generation) return;
        if (outcome == LoadOutcome::Load) {
            // Loading a placement twice keeps one entry.
            if (!isReady(placement)) _ready.push_back(placement);
            if (delegate) delegate->didFinishLoading(placement);
        } else if (delegate) {
            delegate->didFailToLoad(placement, -1);
        }
    });
}

bool AdMediation::isReady(const std::string& placement) const {
    return std::find(_ready.begin(), _ready.end(), placement) != _ready.end();
}

void AdMediation::entryScenario(const std::string& placement, const std::string& scenario) {
    _scenarios.push_back(placement + "/" + scenario);
}

void AdMediation::show(const std::string& placement, RewardedVideoDelegate* delegate) {
    ++_shows;
    ShowOutcome outcome = ShowOutcome::Complete;
    if (!_showOutcomes.empty()) {
        outcome = _showOutcomes.front();
        _showOutcomes.pop_front();
    }
    // Read before the erase below, which would make it false. Readiness ends at the call, not when
    // the notice runs, so a second show without a new load fails.
    bool ready = isReady(placement);
    // A shown video is used up.
    _ready.erase(std::remove(_ready.begin(), _ready.end(), placement), _ready.end());
    if (!ready) outcome = ShowOutcome::Fail;
    unsigned gen = _generation;
    postServiceNotice([this, gen, placement, delegate, outcome] {
        if (gen != _generation || !delegate) return;
        switch (outcome) {
            case ShowOutcome::Complete:
                delegate->didStartPlaying(placement);
                delegate->didRewardSuccess(placement);
                delegate->didEndPlaying(placement);
                delegate->didClose(placement, true);
                break;
            case ShowOutcome::Skip:
                delegate->didStartPlaying(placement);
                delegate->didClose(placement, false);
                break;
            case ShowOutcome::Fail:
                delegate->didFailToPlay(placement, -1);
                break;
        }
    });
}

void AdMediationTesting::reset() {
    AdMediation& ads = AdMediation::shared();
    // Raised, not zeroed: a notice posted in generation 0 then finds 1 and returns without
    // touching the delegate.
    ++ads._generation;
    ads._started = false;
    ads._appId.clear();
    ads._appKey.clear();
    ads._ready.clear();
    ads._loadOutcomes.clear();
    ads._showOutcomes.clear();
    ads._scenarios.clear();
    ads._lastOptions.clear();
    ads._loads = 0;
    ads._shows = 0;
}

}  // namespace os
}  // namespace cairn
