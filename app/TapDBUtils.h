#pragma once
// Analytics for the scripts: the player with level and server, and charges.
#include "base/Value.h"

namespace cairn {

class TapDBUtils {
public:
    static TapDBUtils* getInstance();
    static void destroyInstance();  // tests only
    static void registerClass();

    // Starts the SDK from "TapDBId" ("nil" switches it off), "TapDBChannel"
    // and "CFBundleShortVersionString".
    void initData();
    static bool isTapDB();

    static void loginUpData(ValueMap& args);
    static void iosPayFinishData(ValueMap& args);

    bool initFlag() const { return _initFlag; }

private:
    TapDBUtils() = default;
    bool _initFlag = false;
};

}  // namespace cairn
