#pragma once
// Test controls of the device stand-ins: the system sounds the engine
// played, motion samples and game-controller notices as the device would
// send them.
#include <vector>

#include "platform/DeviceServices.h"

namespace cairn {
namespace os {

const std::vector<int>& playedSystemSounds();
void clearPlayedSystemSounds();

class MotionSensorTesting {
public:
    // Reaches the listener, if one was started.
    static void deliverSample(const MotionSample& s);
};

class ControllerNoticesTesting {
public:
    static void postConnected(void* controller);
    static void postDisconnected(void* controller);
};

}  // namespace os
}  // namespace cairn
