#pragma once
// Attribution events for the scripts: log-in, e-mail binding, guidance
// finished and purchase revenue, each under its token from "AdjustEvent".
#include <string>

#include "base/Value.h"

namespace cairn {

class AdjustUtils {
public:
    static AdjustUtils* getInstance();
    static void destroyInstance();  // tests only
    static void registerClass();

    // Starts the SDK from the bundle's "AdjustId" ("nil" switches it off).
    void initData();
    static bool isAdjust();

    static void loginUpData(ValueMap& args);
    static void bingEmailData(ValueMap& args);
    static void finishGuidanceData(ValueMap& args);
    static void iosPayFinishData(ValueMap& args);

    bool initFlag() const { return _initFlag; }
    const std::string& eventStr() const { return _eventStr; }

private:
    AdjustUtils() = default;
    void track(size_t position, const ValueMap* revenue);

    bool _initFlag = false;
    std::string _eventStr;
};

}  // namespace cairn
