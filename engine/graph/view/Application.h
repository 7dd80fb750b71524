#pragma once
// The engine's view of the running app: one singleton through which the
// Director sets the frame rate, the scripts ask for language, platform and
// version, and the shell forwards the lifecycle.
#include <string>

#include "base/LanguageType.h"
#include "scene2d/SceneHost.h"

namespace cairn {

class ApplicationProtocol {
public:
    enum class Platform {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    virtual ~ApplicationProtocol();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void setAnimationInterval(float interval, AnimationIntervalReason reason) = 0;
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    // Runs the launch handler; when it succeeds the display link starts.
    // 0 either way.
    int run();

    // An interval Director::isValidAnimationInterval refuses is logged and
    // changes nothing.
    void setAnimationInterval(float interval) override;
    void setAnimationInterval(float interval, AnimationIntervalReason reason) override;
    LanguageType getCurrentLanguage() override;
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    std::string getVersion() override;
    bool openURL(const std::string& url) override;
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The preferred language's ISO 639-1 code, from the locale the process
    // runs under (LC_ALL, LC_MESSAGES, LANG); "en" when none names one.
    static std::string preferredLanguageCode();
    // The preferred locale split into language and region ("zh", "CN");
    // either may be empty.
    static void preferredLocale(std::string& language, std::string& region);

protected:
    static Application* s_sharedApplication;
};

}  // namespace cairn
