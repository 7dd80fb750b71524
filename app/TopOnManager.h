#pragma once
// The rewarded-video service of the scripts over the ad-mediation SDK: one
// video loaded for the configured placement, shown on request, and each
// request answered once: "success" when the reward is granted or the video
// plays to its end, the apology text otherwise.
#include <string>

#include "base/Value.h"
#include "platform/AdMediation.h"

namespace cairn {

class TopOnManager : public os::RewardedVideoDelegate {
public:
    // Created once; creation starts the SDK (unless "topOnId" is "nil") and
    // loads the first video. The launch creates it.
    static TopOnManager* getInstance();
    // Tests only.
    static void destroyInstance();
    static void registerClass();

    static void showRewardedVideo(ValueMap& args);
    static void showPubVideo(ValueMap& args);
    static std::string googleAdmobLoad(ValueMap& args);
    static void destory() {}
    static void showVideo(ValueMap& args, int type);

    void initAds();
    void loadAds();
    void playAds();
    void onAdsClosed(int value);
    void adPlaySucess();
    void adPlayFail();

    int successCallback() const { return _mLuaAdsSuccessCallback; }
    int failCallback() const { return _mLuaAdsFailCallback; }
    bool initFlag() const { return _initFlag; }
    std::string placementID() const { return _placementID; }

    void didFinishLoading(const std::string& placement) override;
    void didFailToLoad(const std::string& placement, int errorCode) override;
    void didStartPlaying(const std::string& placement) override;
    void didClick(const std::string& placement) override;
    void didRewardSuccess(const std::string& placement) override;
    void didEndPlaying(const std::string& placement) override;
    void didFailToPlay(const std::string& placement, int errorCode) override;
    void didClose(const std::string& placement, bool rewarded) override;

private:
    TopOnManager() = default;
    void finish(bool success);

    int _mLuaAdsSuccessCallback = -1;
    int _mLuaAdsFailCallback = -1;
    std::string _placementID;
    bool _initFlag = false;
};

}  // namespace cairn
