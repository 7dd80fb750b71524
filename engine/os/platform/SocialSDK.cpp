/*
 * Plays the social network inside the process: log-ins and shares take their ending from queues
 * filled beforehand, while events, shares and prompts are recorded for later reading. The ending
 * is chosen during the call, but the client hears of it through postServiceNotice. Each notice
 * carries the generation number of its request and does nothing if reset() has raised that number
 * since. All state sits in the one shared object.
 */
#include "platform/SocialSDK.h"

#include "platform/ServiceNotices.h"
#include "platform/SocialSDKTesting.h"

namespace cairn {
namespace os {

SocialSDK& SocialSDK::shared() {
    static SocialSDK sdk;
    return sdk;
}

void SocialSDK::setCurrentUser(const std::string& userId) {
    _hasToken = true;
    _userId = userId;
}

void SocialSDK::logIn(const std::vector<std::string>&, std::function<void(const SocialLoginResult&, bool)> handler) {
    ++_loginPrompts;
    // With nothing queued, a log-in ends as cancelled.
    std::pair<LoginOutcome, std::string> outcome{LoginOutcome::Cancel, ""};
    if (!_loginOutcomes.empty()) {
        outcome = _loginOutcomes.front();
        _loginOutcomes.pop_front();
    }
    unsigned gen = _generation;
    postServiceNotice([this, gen, outcome, handler] {
        // The token is set inside the notice, so hasCurrentAccessToken() stays unchanged until it
        // runs. A success without a handler returns here and signs nobody in.
        if (gen != _generation || !handler) return;
        SocialLoginResult r;
        switch (outcome.first) {
            case LoginOutcome::Success:
                setCurrentUser(outcome.second);
                r.hasToken = true;
                r.userId = outcome.second;
                handler(r, false);
                break;
            case LoginOutcome::Cancel:
                r.cancelled = true;
                handler(r, false);
                break;
            case LoginOutcome::Error:
                handler(r, true);
                break;
        }
    });
}

void SocialSDK::logOut() {
    _hasToken = false;
    _userId.clear();
}

// The notice keeps the bare delegate pointer, so the delegate must live until the notice has run
// or reset() was called.
void SocialSDK::showShareDialog(const std::string& url, int mode, ShareDialogDelegate* delegate) {
    _shares.emplace_back(url, mode);
    unsigned gen = _generation;
    // This branch leaves the queue of share outcomes alone: a queued outcome waits for the next
    // share that gets past it.
    if (mode == kShareModeNative && !_nativeApp) {
        postServiceNotice([this, gen, delegate] {
            if (gen == _generation && delegate) delegate->sharerDidFail(false, "");
        });
        return;
    }
    ShareOutcome outcome = ShareOutcome::Post;
    if (!_shareOutcomes.empty()) {
        outcome = _shareOutcomes.front();
        _shareOutcomes.pop_front();
    }
    postServiceNotice([this, gen, delegate, outcome] {
        if (gen != _generation || !delegate) return;
        ValueMap results;
        switch (outcome) {
            case ShareOutcome::Post:
                results["postId"] = Value("1000000000001");
                delegate->sharerDidComplete(results);
                break;
            // Completes with an empty map; the absent "postId" is all that sets it apart from a
            // real post.
            case ShareOutcome::CloseWithoutPost:
                delegate->sharerDidComplete(results);
                break;
            case ShareOutcome::Fail:
                delegate->sharerDidFail(true, "The share could not be completed.");
                break;
            case ShareOutcome::Cancel:
                delegate->sharerDidCancel();
                break;
        }
    });
}

void SocialSDK::logEvent(const std::string& name) {
    _events.push_back(AppEventRecord{name, {}, false, 0, false, 0, ""});
}

void SocialSDK::logEvent(const std::string& name, const ValueMap& parameters) {
    _events.push_back(AppEventRecord{name, parameters, false, 0, false, 0, ""});
}

void SocialSDK::logEvent(const std::string& name, double valueToSum, const ValueMap& parameters) {
    // The flag tells an event whose value is 0 from one logged without a value.
    _events.push_back(AppEventRecord{name, parameters, true, valueToSum, false, 0, ""});
}

void SocialSDK::logPurchase(double amount, const std::string& currency, const ValueMap& parameters) {
    _events.push_back(AppEventRecord{"fb_mobile_purchase", parameters, false, 0, true, amount, currency});
}

void SocialSDKTesting::reset() {
    SocialSDK& sdk = SocialSDK::shared();
    // The generation is raised, not zeroed: from 0 again, a notice still waiting from an earlier
    // run could match.
    ++sdk._generation;
    sdk._launched = sdk._autoLogAppEvents = sdk._advertiserTracking = false;
    sdk._activations = 0;
    sdk._hasToken = false;
    sdk._userId.clear();
    sdk._nativeApp = true;
    sdk._loginOutcomes.clear();
    sdk._shareOutcomes.clear();
    sdk._events.clear();
    sdk._shares.clear();
    sdk._loginPrompts = 0;
}

}  // namespace os
}  // namespace cairn
