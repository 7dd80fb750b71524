#pragma once
// The launch picture over the GL view until the scripts remove it. The
// image view is kept as a model (frame, centre, picture, alpha, hidden)
// that the platform view draws over each frame while it is shown.
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Vec2.h"

namespace cairn {
class Image;
class NativeViewPainter;
}  // namespace cairn

struct SplashImageView {
    cairn::Rect frame;
    cairn::Vec2 center;
    cairn::Image* image = nullptr;  // retained; null when the picture is missing
    float alpha = 1.0f;
    bool hidden = false;
    int contentMode = 2;  // aspect fill, not clipped
    ~SplashImageView();
    // The picture as premultiplied RGBA8, made on the first draw; empty
    // when the picture has no format that draws.
    std::vector<unsigned char> pixels;
    bool pixelsMade = false;
};

// The parent a splash is added to (the window); it owns its subviews.
struct SplashParent {
    cairn::Rect bounds;
    std::vector<std::unique_ptr<SplashImageView>> subviews;
};

class SplashView {
public:
    static SplashView* getInstance();
    static void destroyTobel() {}
    static void initSplashView();
    static void addSplashImageView(SplashParent* parent);
    static void removeSplashImageView(const void* ignored = nullptr);
    // The parent is going away with its subviews.
    static void parentWillClose(SplashParent* parent);
    // The class methods the scripts reach through the bridge.
    static void registerClass();
    // Paints the shown splash (the last added, unless hidden) in surface
    // pixels at `scale` pixels per point.
    static void draw(cairn::NativeViewPainter& painter, float scale);

    SplashImageView* splashImageView() const { return _splashImageView; }
    // Every image view ever added stays in the hierarchy (hidden once removed).
    SplashImageView* lastAdded() const { return _lastAdded; }

private:
    SplashView() = default;
    SplashImageView* _splashImageView = nullptr;
    SplashImageView* _lastAdded = nullptr;
};
