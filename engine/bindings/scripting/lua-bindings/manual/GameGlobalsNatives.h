#pragma once
// The device and bundle facts behind the game's Lua globals. The shell
// installs its own implementation at launch; until then (and in tests) the
// defaults below answer as a device without those services.
#include <string>

namespace cairn {

class GameGlobalsNatives {
public:
    virtual ~GameGlobalsNatives() = default;

    virtual void openDownloadUrl(const std::string& /*url*/) {}
    virtual std::string getMachineCode() { return ""; }
    // 0 to 100; -100 when the level is unknown.
    virtual int getBatteryLevel() { return -100; }
    virtual int getSignalLevel() { return 3; }
    // 0 none, 1 mobile data, 2 Wi-Fi.
    virtual int isNetworkAvailable() { return 0; }
    virtual void vibrate() {}
    virtual std::string getPhoneName() { return "unknown"; }
    virtual std::string getCurrentLanguage() { return "en_CN"; }
    virtual std::string getBuglyId() { return ""; }
    virtual std::string getTdId() { return ""; }
    virtual std::string getTdChannel() { return ""; }
    virtual std::string getBundleID() { return ""; }

    // The installed natives (never null). Ownership passes to the holder;
    // null restores the defaults.
    static GameGlobalsNatives* get();
    static void set(GameGlobalsNatives* natives);
};

}  // namespace cairn
