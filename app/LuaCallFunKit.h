#pragma once
// Device and network facts for the scripts: memory figures, IP addresses,
// the advertising identifier, and one-shot HTTP requests answered on the
// main thread.
#include <string>

#include "base/Value.h"

namespace cairn {

class LuaCallFunKit {
public:
    static LuaCallFunKit* getInstance();
    static void registerClass();

    static void memoryInfo(ValueMap& args);
    // MiB; 2^63 when the figure cannot be read.
    static double availableMemory();
    static double usedMemory();
    static std::string getIPAddress(ValueMap& args);
    static std::string getDeviceIPAddress(ValueMap& args);
    static void http(ValueMap& args);
    static std::string getIDFA(ValueMap& args);
    static void enableLogScreen(ValueMap&) {}

    // "<interface>/ipv4" or "/ipv6" → address; empty when none is up.
    ValueMap getIPAddresses();

    // Requests still running (tests wait for them before they end).
    static int httpRequestsInFlight();

private:
    LuaCallFunKit() = default;
};

}  // namespace cairn
