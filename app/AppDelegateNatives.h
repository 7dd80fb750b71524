#pragma once
// The natives behind the game's Lua globals on this platform: the locale's
// language, the keychain device id, the machine's model name, the battery,
// network state, vibration, opening a download link and values of the
// bundle's Info.plist.
#include <string>

#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"

class AppDelegateNatives : public cairn::GameGlobalsNatives {
public:
    void openDownloadUrl(const std::string& url) override;
    std::string getMachineCode() override;
    int getBatteryLevel() override;
    int getSignalLevel() override { return 3; }
    int isNetworkAvailable() override;
    void vibrate() override;
    std::string getPhoneName() override;
    std::string getCurrentLanguage() override;
    std::string getBuglyId() override { return infoString("BuglyId"); }
    std::string getTdId() override { return infoString("TdId"); }
    std::string getTdChannel() override { return infoString("TdChannel"); }
    std::string getBundleID() override { return infoString("CFBundleIdentifier"); }

    // The model name of a machine identifier; "unknown" when the table
    // has none.
    static std::string phoneNameForMachine(const std::string& machine);
    // Where the battery's state is read from (a power-supply class folder).
    static void setPowerSupplyDirectory(const std::string& dir);

    // A new random (version 4) UUID in its 36-character upper-case form.
    static std::string newUUID();

private:
    // Read from the bundle's Info.plist file at every call; "" when absent.
    static std::string infoString(const std::string& key);
};
