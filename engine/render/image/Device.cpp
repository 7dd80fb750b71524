#include "image/Device.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/FrameHost.h"
#include "files/FileUtils.h"
#include "platform/DeviceServices.h"
#include "platform/SystemFonts.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

int g_deviceDPI = -1;

// Opening a face and hinting its glyphs at a size costs more than drawing
// a short label, and labels ask for the same few faces over and over (the
// shrink step once per size it tries). A thread keeps the faces it opened
// last, each with its measured advances; a face is not shared between
// threads. FreeType reads a face from the file mapped in memory, so a face
// whose file changed on disk since (rewritten in place, it may be shorter)
// is dropped before it is touched and the file opened afresh.
struct DeviceFaceEntry {
    std::string file;
    int size = 0;
    long long modifiedNs = 0;
    off_t bytes = 0;
    std::shared_ptr<os::FontFace> face;
};
constexpr size_t kDeviceFaceCacheSize = 8;

std::shared_ptr<os::FontFace> deviceCachedFace(const std::string& file, int size) {
    if (file.empty()) return nullptr;
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return os::FontFace::open(file, size);
    thread_local std::vector<DeviceFaceEntry> recent;  // most recent last
    const long long modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    for (size_t i = 0; i < recent.size(); ++i) {
        DeviceFaceEntry& e = recent[i];
        if (e.size != size || e.file != file) continue;
        if (e.modifiedNs != modifiedNs || e.bytes != st.st_size) {
            recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        std::shared_ptr<os::FontFace> face = e.face;
        if (i + 1 != recent.size()) {
            DeviceFaceEntry moved = std::move(e);
            recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(i));
            recent.push_back(std::move(moved));
        }
        return face;
    }
    std::shared_ptr<os::FontFace> face = os::FontFace::open(file, size);
    if (!face) return nullptr;
    if (recent.size() >= kDeviceFaceCacheSize) recent.erase(recent.begin());
    recent.push_back(DeviceFaceEntry{file, size, modifiedNs, st.st_size, face});
    return face;
}

// The font for a definition: the name's last path component without its
// extension names an installed font; a font file among the resources is
// used when the name leads to one; otherwise the system font.
std::shared_ptr<os::FontFace> deviceOpenFont(const std::string& fontName, int size) {
    if (size <= 0) return nullptr;
    std::string base = fontName;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);

    std::string file = os::fontFileForName(base);
    if (file.empty() && fontName.find('.') != std::string::npos) {
        // A font file shipped with the game.
        const std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty() && FileUtils::getInstance()->isFileExist(full)) file = full;
    }
    std::shared_ptr<os::FontFace> face = deviceCachedFace(file, size);
    if (!face) face = deviceCachedFace(os::systemFontFile(), size);
    return face;
}

unsigned deviceBoxSide(float side) { return side > 0 ? saturatingCast<unsigned>(side) : 0; }

// The text's extent in a box of W x H pixels (0: unbounded) when it is not
// shrunk to fit.
os::TextExtent deviceMeasure(const os::TextRun& run, const FontDefinition& def, unsigned W, unsigned H) {
    float widthLimit = W ? static_cast<float>(W) : 10000.0f;
    if (def._overflow == 1 && !def._enableWrap) widthLimit = 10000.0f;
    const float heightLimit = (H == 0 || def._overflow == 1) ? 10000.0f : static_cast<float>(H);
    return os::measureText(run, widthLimit, heightLimit);
}

struct DeviceShrunk {
    std::shared_ptr<os::FontFace> font;
    int size = 0;
    os::TextExtent extent;
};

// Steps the font size down from the definition's size until the text fits
// within cw × ch (a constraint of 0 or less takes the first measured value).
DeviceShrunk deviceShrinkToFit(const os::TextRun& run, const std::string& fontName, int fontSize, bool wrap, float cw,
                               float ch) {
    DeviceShrunk out;
    os::TextExtent actual{cw + 1, ch + 1};
    int size = fontSize + 1;
    std::shared_ptr<os::FontFace> font;
    while (actual.width > cw || actual.height > ch) {
        --size;
        if (size < 0) {
            actual = {0, 0};
            size = -1;
            break;
        }
        // A zero-size face cannot be opened: it measures as nothing.
        font = size > 0 ? deviceOpenFont(fontName, size) : nullptr;
        os::TextExtent measured;
        if (font) {
            os::TextRun sized = run;
            sized.font = font;
            measured = wrap ? os::measureText(sized, cw, 10000) : os::measureText(sized, 10000, 10000);
        }
        if (measured.width == 0 || measured.height == 0) continue;
        if (cw <= 0) cw = measured.width;
        if (ch <= 0) ch = measured.height;
        actual = measured;
        if (size == 0) break;
    }
    out.font = font;
    out.size = size;
    out.extent = {std::ceil(actual.width), std::ceil(actual.height)};
    return out;
}

}  // namespace

int Device::getDPI() {
    if (g_deviceDPI < 0) {
        const os::DeviceSettings& s = os::deviceSettings();
        float dpi = 160;
        if (s.idiom == os::DeviceIdiom::Tablet) dpi = 132;
        if (s.idiom == os::DeviceIdiom::Phone) dpi = 163;
        g_deviceDPI = saturatingCast<int>(s.screenScale * dpi);
    }
    return g_deviceDPI;
}

void Device::resetDPIForTesting() { g_deviceDPI = -1; }

void Device::setAccelerometerEnabled(bool isEnabled) {
    CCAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    CCAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(interval);
}

void Device::setKeepScreenOn(bool value) { os::setIdleTimerDisabled(value); }

void Device::vibrate(float /*duration*/) { os::playSystemSound(os::deviceSettings().model == "iPhone" ? 1352 : 4095); }

Data Device::getTextureDataForText(const char* text, const FontDefinition& def, int align, int& width, int& height,
                                   bool& hasPremultipliedAlpha) {
    Data ret;
    if (!text || !*text) return ret;

    std::shared_ptr<os::FontFace> font = deviceOpenFont(def._fontName, def._fontSize);
    if (!font) return ret;

    os::TextRun run;
    if (!os::decodeUtf8(text, run.text)) return ret;
    run.font = font;
    const int hAlign = align & 0x0F;
    const int vAlign = (align >> 4) & 0x0F;
    run.align =
        hAlign == 2 ? os::TextRun::Align::Right : (hAlign == 3 ? os::TextRun::Align::Center : os::TextRun::Align::Left);

    // Measuring stops at 10000 points a side, but a single glyph or a long
    // unbroken line can measure past it; no bitmap is made beyond it. A box
    // past it (an infinite one too) is refused before it becomes pixels.
    constexpr float kMaxSide = 10000.0f;
    if (def._dimensions.width > kMaxSide || def._dimensions.height > kMaxSide) {
        log("Device: a text box of %g x %g is beyond the %.0f pixel limit; not drawn", def._dimensions.width,
            def._dimensions.height, kMaxSide);
        return ret;
    }
    const unsigned W = deviceBoxSide(def._dimensions.width);
    const unsigned H = deviceBoxSide(def._dimensions.height);

    const std::string& fontName = def._fontName;
    os::TextExtent textSize;
    if (def._overflow == 2) {
        DeviceShrunk shrunk = deviceShrinkToFit(run, fontName, def._fontSize, def._enableWrap, static_cast<float>(W),
                                                static_cast<float>(H));
        textSize = shrunk.extent;
        if (shrunk.font) run.font = shrunk.font;
    } else {
        textSize = deviceMeasure(run, def, W, H);
        textSize.width = std::ceil(textSize.width);
        textSize.height = std::ceil(textSize.height);
    }
    if (!(textSize.width > 0) || !(textSize.height > 0)) return ret;

    if (textSize.width > kMaxSide || textSize.height > kMaxSide) {
        log("Device: text of %.0f x %.0f in a %u x %u box is beyond the %.0f pixel limit; not drawn", textSize.width,
            textSize.height, W, H, kMaxSide);
        return ret;
    }
    const int bw = W ? static_cast<int>(W) : saturatingCast<int>(textSize.width);
    const int bh = H ? static_cast<int>(H) : saturatingCast<int>(textSize.height);
    if (bw <= 0 || bh <= 0) return ret;

    float x = 0, y = 0;
    if (hAlign == 2) x = bw - textSize.width;
    if (hAlign == 3) x = (bw - textSize.width) / 2;
    if (vAlign == 2) y = bh - textSize.height;
    if (vAlign == 3) y = (bh - textSize.height) / 2;

    const size_t bytes = static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4;
    auto* buffer = static_cast<uint8_t*>(calloc(bytes, 1));
    if (!buffer) return ret;
    os::Canvas canvas{bw, bh, buffer};

    if (def._stroke._strokeEnabled && def._stroke._strokeSize > 0) {
        os::TextRun strokeRun = run;
        if (def._overflow == 2) {
            DeviceShrunk s = deviceShrinkToFit(run, fontName, def._fontSize, def._enableWrap, static_cast<float>(bw),
                                               static_cast<float>(bh));
            if (s.font) strokeRun.font = s.font;
        }
        // The outline is centred on the glyph edge, so half of it lies
        // outside the filling drawn over it.
        const os::Rgba strokeColour{def._stroke._strokeColor.r / 255.0f, def._stroke._strokeColor.g / 255.0f,
                                    def._stroke._strokeColor.b / 255.0f, def._stroke._strokeAlpha / 255.0f};
        os::drawText(strokeRun, x, y, textSize.width, textSize.height, strokeColour, def._stroke._strokeSize / 2,
                     canvas);
    }
    const os::Rgba fill{def._fontFillColor.r / 255.0f, def._fontFillColor.g / 255.0f, def._fontFillColor.b / 255.0f,
                        def._fontAlpha / 255.0f};
    os::drawText(run, x, y, textSize.width, textSize.height, fill, 0, canvas);

    width = bw;
    height = bh;
    ret.fastSet(buffer, static_cast<ssize_t>(bytes));
    hasPremultipliedAlpha = true;
    return ret;
}

float Device::getTrailingSpaceForText(const char* text, const FontDefinition& def) {
    if (!text || !*text) return 0;
    if (!(def._dimensions.width <= 10000.0f) || !(def._dimensions.height <= 10000.0f)) return 0;
    std::shared_ptr<os::FontFace> font = deviceOpenFont(def._fontName, def._fontSize);
    if (!font) return 0;
    os::TextRun run;
    if (!os::decodeUtf8(text, run.text)) return 0;
    run.font = font;
    return deviceMeasure(run, def, deviceBoxSide(def._dimensions.width), deviceBoxSide(def._dimensions.height))
        .trailingSpace;
}

// --- accelerometer ---------------------------------------------------------

namespace {
CCAccelerometerDispatcher* g_sharedAccelerometerDispatcher = nullptr;
}

CCAccelerometerDispatcher* CCAccelerometerDispatcher::sharedAccelerometerDispatcher() {
    if (!g_sharedAccelerometerDispatcher) g_sharedAccelerometerDispatcher = new CCAccelerometerDispatcher();
    return g_sharedAccelerometerDispatcher;
}

void CCAccelerometerDispatcher::destroyInstance() {
    delete g_sharedAccelerometerDispatcher;
    g_sharedAccelerometerDispatcher = nullptr;
}

CCAccelerometerDispatcher::CCAccelerometerDispatcher() : _acceleration(new Acceleration()) {
    os::MotionSensor::shared().setUpdateInterval(0.02);
}

CCAccelerometerDispatcher::~CCAccelerometerDispatcher() {
    os::MotionSensor::shared().stop();
    _acceleration->release();
}

void CCAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    if (isEnabled) {
        os::MotionSensor::shared().start(
            [this](const os::MotionSample& s) { accelerometer(s.x, s.y, s.z, s.timestamp); });
    } else {
        os::MotionSensor::shared().stop();
    }
}

void CCAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    os::MotionSensor::shared().setUpdateInterval(interval);
}

void CCAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp) {
    _acceleration->x = x;
    _acceleration->y = y;
    _acceleration->z = z;
    _acceleration->timestamp = timestamp;
    switch (os::deviceSettings().statusBarOrientation) {
        case 1:
            break;
        case 2:  // upside down
            _acceleration->x = -y;
            _acceleration->y = -x;
            break;
        case 3:  // landscape right
            _acceleration->x = -y;
            _acceleration->y = x;
            break;
        case 4:  // landscape left
            _acceleration->x = y;
            _acceleration->y = -x;
            break;
        default:
            log("unknown orientation");
            break;
    }
    EventAcceleration event(*_acceleration);
    if (FrameHost* host = FrameHost::get()) host->dispatchEvent(&event);
}

// --- game controllers --------------------------------------------------------

namespace {
GCControllerConnectionEventHandler* g_controllerConnectionHandler = nullptr;
}

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    if (!g_controllerConnectionHandler) g_controllerConnectionHandler = new GCControllerConnectionEventHandler();
    return g_controllerConnectionHandler;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    delete g_controllerConnectionHandler;
    g_controllerConnectionHandler = nullptr;
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() {
    for (int id : _observations) os::ControllerNotices::shared().removeObserver(id);
}

void GCControllerConnectionEventHandler::observerConnection(Callback connection, Callback disconnection) {
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    _observations.push_back(os::ControllerNotices::shared().observe([this](void* c) { onControllerConnected(c); },
                                                                    [this](void* c) { onControllerDisconnected(c); }));
}

void GCControllerConnectionEventHandler::onControllerConnected(void* controller) {
    if (_connectionBlock) _connectionBlock(controller);
}

void GCControllerConnectionEventHandler::onControllerDisconnected(void* controller) {
    if (_disconnectionBlock) _disconnectionBlock(controller);
}

}  // namespace cairn
