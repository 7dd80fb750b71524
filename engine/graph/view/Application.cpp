/*
 * Connects the running app to the engine: it holds the shared instance, starts the main loop once
 * launch succeeds, and answers questions about locale, device and version. Frame-rate changes pass
 * the host's check before they reach DirectorCaller. The language getters all build on
 * preferredLocale, which reads the process environment on each call.
 */
#include "view/Application.h"

#include <cstdlib>
#include <cstring>

#include "base/AutoreleasePool.h"
#include "base/ccUtils.h"
#include "core/ScriptSupport.h"
#include "view/DirectorCaller.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
#include "platform/DeviceServices.h"

namespace cairn {

Application* Application::s_sharedApplication = nullptr;

// Runs after ~Application, so getInstance() is already null here. The script engine goes first,
// while the autorelease pools still exist.
ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application() { s_sharedApplication = this; }

Application::~Application() { s_sharedApplication = nullptr; }

Application* Application::getInstance() { return s_sharedApplication; }

int Application::run() {
    // Starting the loop just schedules the display link; the ticks come from the main run loop.
    if (applicationDidFinishLaunching()) DirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval) {
    // A refused interval leaves the link alone; an accepted one rebuilds it and starts ticking.
    if (!SceneHost::get()->isValidAnimationInterval(interval)) return;
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

void Application::setAnimationInterval(float interval, AnimationIntervalReason) { setAnimationInterval(interval); }

void Application::preferredLocale(std::string& language, std::string& region) {
    language.clear();
    region.clear();
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string locale;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // "zh_CN.UTF-8@euro": language, then region up to the codeset.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the codeset is cut off, so "C.UTF-8" also counts as naming no language.
    if (locale.empty() || locale == "C" || locale == "POSIX") return;
    const size_t sep = locale.find_first_of("_-");
    language = locale.substr(0, sep);
    // "en-US" gives "en" and "US"; "fr" has no separator, so it is all language and the region
    // stays empty.
    if (sep != std::string::npos) region = locale.substr(sep + 1);
}

std::string Application::preferredLanguageCode() {
    std::string language, region;
    preferredLocale(language, region);
    return language.empty() ? "en" : language;
}

LanguageType Application::getCurrentLanguage() { return utils::getLanguageTypeByISO2(preferredLanguageCode().c_str()); }

const char* Application::getCurrentLanguageCode() {
    // At most two characters; the next call overwrites the buffer.
    static char code[3] = {0};
    const std::string language = preferredLanguageCode();
    const size_t n = language.size() < 2 ? language.size() : 2;
    std::memcpy(code, language.data(), n);
    code[n] = 0;
    return code;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    return os::deviceSettings().idiom == os::DeviceIdiom::Tablet ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

std::string Application::getVersion() {
    const Value& v = os::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    // A missing or non-string entry gives an empty version.
    return v.getType() == Value::Type::STRING ? v.asString() : "";
}

bool Application::openURL(const std::string& url) { return os::AppLifecycle::shared().openURL(url); }

void Application::applicationScreenSizeChanged(int, int) {}

}  // namespace cairn
