#pragma once
// Stand-in for the social network's SDK: the current access token, log-in
// and log-out, the link share dialog and the app-event logger. Outcomes of
// log-in and sharing arrive later on the main thread; tests choose them and
// read the events that were logged through SocialSDKTesting.h.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/Value.h"

namespace cairn {
namespace os {

struct SocialLoginResult {
    bool cancelled = false;
    bool hasToken = false;
    bool tokenHasUserId = true;
    std::string userId;
};

class ShareDialogDelegate {
public:
    virtual ~ShareDialogDelegate() = default;
    virtual void sharerDidComplete(const ValueMap& results) = 0;
    // `hasError` false: the share failed without an error (the network's
    // application is missing).
    virtual void sharerDidFail(bool hasError, const std::string& errorDescription) = 0;
    virtual void sharerDidCancel() = 0;
};

struct AppEventRecord;
class SocialSDKTesting;

class SocialSDK {
public:
    static constexpr int kShareModeNative = 1;
    static constexpr int kShareModeBrowser = 3;

    static SocialSDK& shared();

    // Launch hook and app events.
    void applicationDidFinishLaunching() { _launched = true; }
    void setAutoLogAppEventsEnabled(bool on) { _autoLogAppEvents = on; }
    void setAdvertiserTrackingEnabled(bool on) { _advertiserTracking = on; }
    void activateApp() { ++_activations; }

    // Log-in.
    bool hasCurrentAccessToken() const { return _hasToken; }
    const std::string& currentUserId() const { return _userId; }
    void logIn(const std::vector<std::string>& permissions,
               std::function<void(const SocialLoginResult&, bool error)> handler);
    void logOut();

    // The share dialog of one link; the mode can be changed before showing.
    void showShareDialog(const std::string& url, int mode, ShareDialogDelegate* delegate);

    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const ValueMap& parameters);
    void logEvent(const std::string& name, double valueToSum, const ValueMap& parameters);
    void logPurchase(double amount, const std::string& currency, const ValueMap& parameters);

private:
    friend class SocialSDKTesting;
    // How a log-in or a share ends (SocialSDKTesting.h).
    enum class LoginOutcome;
    enum class ShareOutcome;

    void setCurrentUser(const std::string& userId);

    bool _launched = false, _autoLogAppEvents = false, _advertiserTracking = false;
    int _activations = 0;
    bool _hasToken = false;
    std::string _userId;
    bool _nativeApp = true;
    std::deque<std::pair<LoginOutcome, std::string>> _loginOutcomes;
    std::deque<ShareOutcome> _shareOutcomes;
    std::vector<AppEventRecord> _events;
    std::vector<std::pair<std::string, int>> _shares;
    int _loginPrompts = 0;
    unsigned _generation = 0;
};

}  // namespace os
}  // namespace cairn
