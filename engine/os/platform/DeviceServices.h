#pragma once
// Stand-ins for the phone's screen, idle timer, system sounds, orientation,
// motion sensor and game-controller notices. The shell sets the values at
// start; tests set them and read back what the engine asked for
// (DeviceServicesTesting.h).
#include <functional>
#include <string>
#include <vector>

namespace cairn {
namespace os {

enum class DeviceIdiom { Phone = 0, Tablet = 1, Other = 2 };

struct DeviceSettings {
    float screenScale = 2.0f;
    DeviceIdiom idiom = DeviceIdiom::Phone;
    std::string model = "iPhone";
    // Status-bar orientation: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
    int statusBarOrientation = 1;
};

DeviceSettings& deviceSettings();

// What the engine asked of the device.
bool idleTimerDisabled();
void setIdleTimerDisabled(bool disabled);
void playSystemSound(int soundId);

class MotionSensorTesting;
class ControllerNoticesTesting;

// The motion sensor: one listener at a time, at an update interval in
// seconds. Nothing produces samples on Linux unless a test delivers them.
struct MotionSample {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};
class MotionSensor {
public:
    static MotionSensor& shared();
    void start(std::function<void(const MotionSample&)> onSample);
    void stop();
    bool isActive() const { return static_cast<bool>(_onSample); }
    void setUpdateInterval(double seconds) { _interval = seconds; }
    double updateInterval() const { return _interval; }

private:
    friend class MotionSensorTesting;
    std::function<void(const MotionSample&)> _onSample;
    double _interval = 0.02;
};

// Connection notices of game controllers. A controller is an opaque handle.
class ControllerNotices {
public:
    using Observer = std::function<void(void* controller)>;
    static ControllerNotices& shared();
    // Returns an id for removeObservers; both observers may be empty.
    int observe(Observer connected, Observer disconnected);
    void removeObserver(int id);

private:
    friend class ControllerNoticesTesting;
    struct Entry {
        int id;
        Observer connected;
        Observer disconnected;
    };
    std::vector<Entry> _entries;
    int _nextId = 1;
};

}  // namespace os
}  // namespace cairn
