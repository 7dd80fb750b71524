/*
 * Keeps the device settings, the idle-timer flag, the played sounds, the motion listener and the
 * controller observers in process-wide objects. Engine code stores requests or callbacks here, and
 * the two Testing classes, being friends, reach the private callbacks and run them directly in the
 * calling thread. Nothing here takes a lock, so callers have to keep to one thread or synchronise
 * among themselves.
 */
#include "platform/DeviceServices.h"

#include "platform/DeviceServicesTesting.h"

namespace cairn {
namespace os {

namespace {
bool g_deviceIdleTimerDisabled = false;
std::vector<int> g_deviceSystemSounds;
}  // namespace

DeviceSettings& deviceSettings() {
    static DeviceSettings settings;
    return settings;
}

bool idleTimerDisabled() { return g_deviceIdleTimerDisabled; }
void setIdleTimerDisabled(bool disabled) { g_deviceIdleTimerDisabled = disabled; }
void playSystemSound(int soundId) { g_deviceSystemSounds.push_back(soundId); }
const std::vector<int>& playedSystemSounds() { return g_deviceSystemSounds; }
void clearPlayedSystemSounds() { g_deviceSystemSounds.clear(); }

MotionSensor& MotionSensor::shared() {
    static MotionSensor sensor;
    return sensor;
}

void MotionSensor::start(std::function<void(const MotionSample&)> onSample) { _onSample = std::move(onSample); }
// The empty function is also the stopped state: isActive() and deliverSample() both test it.
void MotionSensor::stop() { _onSample = nullptr; }
void MotionSensorTesting::deliverSample(const MotionSample& s) {
    MotionSensor& sensor = MotionSensor::shared();
    if (sensor._onSample) sensor._onSample(s);
}

ControllerNotices& ControllerNotices::shared() {
    static ControllerNotices notices;
    return notices;
}

int ControllerNotices::observe(Observer connected, Observer disconnected) {
    // The entry takes the current id and the return advances it, so ids run 1, 2, 3 and a removed
    // one is not reused.
    _entries.push_back({_nextId, std::move(connected), std::move(disconnected)});
    return _nextId++;
}

void ControllerNotices::removeObserver(int id) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->id == id) {
            _entries.erase(it);
            return;
        }
    }
}

void ControllerNoticesTesting::postConnected(void* controller) {
    // Because the loop walks a copy, an observer removed by an earlier one is still called in this
    // round, and one added meanwhile waits for the next notice.
    auto entries = ControllerNotices::shared()._entries;  // observers may remove themselves
    for (auto& e : entries)
        if (e.connected) e.connected(controller);
}

void ControllerNoticesTesting::postDisconnected(void* controller) {
    auto entries = ControllerNotices::shared()._entries;
    for (auto& e : entries)
        if (e.disconnected) e.disconnected(controller);
}

}  // namespace os
}  // namespace cairn
