#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/Data.h"
#include "core/EventAcceleration.h"
#include "image/FontDefinition.h"

namespace cairn {

// Platform services for the engine and the scripts.
class Device {
public:
    static int getDPI();
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);
    static void setKeepScreenOn(bool value);
    static void vibrate(float duration);

    // Renders text with a system font (or a font file among the resources)
    // into premultiplied RGBA8, rows from the top. Empty on failure, with the
    // outputs untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int align, int& width,
                                      int& height, bool& hasPremultipliedAlpha);
    // How far past the rendered text's width its last line ends, in pixels:
    // the advance of the spaces that end it, which the width leaves out
    // (at the definition's font size). 0 for text that cannot be rendered.
    static float getTrailingSpaceForText(const char* text, const FontDefinition& textDefinition);

    // Forgets the cached DPI so a changed screen setting is read again.
    static void resetDPIForTesting();

private:
    Device() = delete;
};

// Turns motion-sensor samples into acceleration events on the Director's
// event dispatcher, remapped to the status-bar orientation.
class CCAccelerometerDispatcher {
public:
    static CCAccelerometerDispatcher* sharedAccelerometerDispatcher();
    static void destroyInstance();

    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);
    // One sample from the sensor.
    void accelerometer(double x, double y, double z, double timestamp);
    const Acceleration& acceleration() const { return *_acceleration; }

private:
    CCAccelerometerDispatcher();
    ~CCAccelerometerDispatcher();
    Acceleration* _acceleration;
};

// Hands controller connection notices to two callbacks.
class GCControllerConnectionEventHandler {
public:
    using Callback = std::function<void(void* controller)>;
    static GCControllerConnectionEventHandler* getInstance();
    static void destroyInstance();
    void observerConnection(Callback connection, Callback disconnection);

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();
    void onControllerConnected(void* controller);
    void onControllerDisconnected(void* controller);
    Callback _connectionBlock;
    Callback _disconnectionBlock;
    std::vector<int> _observations;
};

}  // namespace cairn
