/*
 * Runs one rewarded-video request at a time between the scripts and the ad SDK. showVideo stores
 * the request's two function ids, then either plays the loaded video or fails at once; the SDK's
 * closing callbacks end in onAdsClosed, which passes the outcome to finish. finish answers and
 * resets both ids to -1, the mark for no open request, so later callbacks for the same video find
 * nothing to answer.
 */
#include "TopOnManager.h"

#include <mutex>

#include "ShellServices.h"
#include "base/Log.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace topon_manager {

TopOnManager* s_topOnInstance = nullptr;
std::mutex s_topOnMutex;
const char* const kSuccessText = "success";
const char* const kFailText = "Has some problem. Please try again! ";

}  // namespace topon_manager

using namespace topon_manager;

TopOnManager* TopOnManager::getInstance() {
    TopOnManager* created = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_topOnMutex);
        if (s_topOnInstance) return s_topOnInstance;
        s_topOnInstance = created = new TopOnManager();
    }
    // Runs outside the lock: initAds hands this object to the SDK, and a callback that reached
    // getInstance on this thread while the non-recursive mutex was held would deadlock.
    created->initAds();
    return created;
}

void TopOnManager::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_topOnMutex);
    delete s_topOnInstance;
    s_topOnInstance = nullptr;
}

void TopOnManager::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "TopOnManager";
    r.registerMethod(c, "showRewardedVideo:", BridgeReturn::Void, [](ValueMap& a) {
        showRewardedVideo(a);
        return Value();
    });
    r.registerMethod(c, "showPubVideo:", BridgeReturn::Void, [](ValueMap& a) {
        showPubVideo(a);
        return Value();
    });
    r.registerMethod(c, "googleAdmobLoad:", BridgeReturn::Object,
                     [](ValueMap& a) { return Value(googleAdmobLoad(a)); });
    r.registerMethod(c, "destory", BridgeReturn::Void, [](ValueMap&) { return Value(); });
}

void TopOnManager::initAds() {
    ValueMap plist = shell::infoPlistFile();
    std::string appId, appKey;
    shell::plistText(plist, "topOnId", appId);
    shell::plistText(plist, "topOnKey", appKey);
    // Read before the "nil" test, so the placement is known even when the SDK is not started.
    shell::plistText(plist, "topOnPlacement", _placementID);
    if (appId == "nil") return;
    log("初始化广告开始");
    os::AdMediation::shared().start(appId, appKey);
    _initFlag = true;
    loadAds();
}

void TopOnManager::loadAds() {
    log("加载激励视频广告");
    ValueMap options;
    options["media_val"] = Value("media_val");
    options["user_id"] = Value("rv_test_user_id");
    options["reward_name"] = Value("reward_Name");
    options["reward_amount"] = Value(3);
    options["root_view_controller"] = Value("TopOnManager");
    os::AdMediation::shared().loadRewardedVideo(_placementID, options, this);
}

// The type reaches the SDK just as the scenario text, "2" or "1"; both entry points play the same
// placement.
void TopOnManager::showRewardedVideo(ValueMap& args) { showVideo(args, 2); }
void TopOnManager::showPubVideo(ValueMap& args) { showVideo(args, 1); }

std::string TopOnManager::googleAdmobLoad(ValueMap&) {
    TopOnManager* self = getInstance();
    bool ready = os::AdMediation::shared().isReady(self->_placementID);
    log(ready ? "广告是否加载1" : "广告是否加载0");
    return ready ? "1" : "0";
}

void TopOnManager::showVideo(ValueMap& args, int type) {
    TopOnManager* self = getInstance();
    log("展示广告");
    int fail = shell::intArg(args, "adfailcallback");
    int success = shell::intArg(args, "adsucesscallback");
    // The earlier request will never be answered now: let its functions go.
    if (self->_mLuaAdsSuccessCallback != -1) shell::release(self->_mLuaAdsSuccessCallback);
    if (self->_mLuaAdsFailCallback != -1) shell::release(self->_mLuaAdsFailCallback);
    // Stored before the SDK is asked, because adPlayFail below answers through these fields right
    // away.
    self->_mLuaAdsFailCallback = fail;
    self->_mLuaAdsSuccessCallback = success;
    os::AdMediation& ads = os::AdMediation::shared();
    ads.entryScenario(self->_placementID, std::to_string(type));
    if (ads.isReady(self->_placementID)) {
        self->playAds();
    } else {
        // The request fails within this call; the load started next serves a later one.
        self->adPlayFail();
        self->loadAds();
    }
}

void TopOnManager::playAds() {
    log("播放激励视频广告");
    os::AdMediation::shared().show(_placementID, this);
}

void TopOnManager::onAdsClosed(int value) {
    log("kwo TopOnManager onAdsClosed %d", value);
    // 0 means success and -1 failure; other values leave the request open.
    if (value == -1)
        adPlayFail();
    else if (value == 0)
        adPlaySucess();
}

void TopOnManager::finish(bool success) {
    int answerId = success ? _mLuaAdsSuccessCallback : _mLuaAdsFailCallback;
    if (answerId == -1) return;
    // The ids are copied and cleared before the script runs, since the called function may ask for
    // another video: showVideo then sees no open request, and the releases below touch the old
    // ids, not the new ones.
    int s = _mLuaAdsSuccessCallback, f = _mLuaAdsFailCallback;
    _mLuaAdsSuccessCallback = -1;
    _mLuaAdsFailCallback = -1;
    shell::answer(answerId, success ? kSuccessText : kFailText);
    // Both functions came with the request, so the one not called is released too.
    shell::release(s);
    shell::release(f);
}

void TopOnManager::adPlaySucess() { finish(true); }
void TopOnManager::adPlayFail() { finish(false); }

void TopOnManager::didFinishLoading(const std::string&) { log("广告加载成功回调"); }
void TopOnManager::didFailToLoad(const std::string&, int) { log("广告加载失败回调"); }
void TopOnManager::didStartPlaying(const std::string&) { log("激励视频广告播放开始"); }
void TopOnManager::didClick(const std::string&) { log("激励视频广告点击"); }
void TopOnManager::didRewardSuccess(const std::string&) {
    log("激励视频广告奖励下发");
    onAdsClosed(0);
}
void TopOnManager::didEndPlaying(const std::string&) {
    log("激励视频广告播放结束");
    onAdsClosed(0);
}
void TopOnManager::didFailToPlay(const std::string&, int) {
    // A video that cannot play is never closed: the request fails here.
    log("激励视频广告播放失败");
    onAdsClosed(-1);
}
void TopOnManager::didClose(const std::string&, bool) {
    log("激励视频广告关闭");
    // After a reward or a full play the ids are already -1 and this does nothing; closing earlier
    // answers with the fail text.
    onAdsClosed(-1);
}

}  // namespace cairn
