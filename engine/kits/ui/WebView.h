/*
 * Declares a widget that shows web content and reports navigation through replaceable callbacks.
 * Load, history and script calls go out through the owned impl, and its events come back through
 * the public event methods, which call the stored functions. Set the callbacks and the script
 * scheme before loading, or early navigations are decided without them.
 */
#pragma once
// A web page laid over the engine's surface, following the widget's place,
// size and visibility. The platform side (WebViewImpl over the native
// wrapper) does the work; the widget draws nothing itself. On this platform
// the native view is a stand-in that shows nothing (platform/WebContentView.h).
#include <functional>
#include <string>

#include "ui/Widget.h"

namespace cairn {
namespace experimental {
namespace ui {

// A forward declaration is enough for the pointer below, and it keeps the platform headers away
// from users of the widget.
class WebViewImpl;

class WebView : public cairn::ui::Widget {
public:
    using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;
    using ccWebViewShouldStart = std::function<bool(WebView* sender, const std::string& url)>;

    // Returns an autoreleased widget, or null on failure; retain it or add it to a parent to keep
    // it.
    static WebView* create();

    // Give the scheme without its colon, such as "app" for "app:close"; the comparison is exact,
    // including case.
    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL = "");
    void loadURL(const std::string& url);
    void loadURL(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    // False as long as no native view has been made.
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounce);

    // Replaces the earlier callback; an empty function goes back to allowing the load.
    void setOnShouldStartLoading(const ccWebViewShouldStart& callback) { _onShouldStartLoading = callback; }
    void setOnDidFinishLoading(const ccWebViewCallback& callback) { _onDidFinishLoading = callback; }
    void setOnDidFailLoading(const ccWebViewCallback& callback) { _onDidFailLoading = callback; }
    void setOnJSCallback(const ccWebViewCallback& callback) { _onJSCallback = callback; }
    ccWebViewShouldStart getOnShouldStartLoading() const { return _onShouldStartLoading; }
    ccWebViewCallback getOnDidFinishLoading() const { return _onDidFinishLoading; }
    ccWebViewCallback getOnDidFailLoading() const { return _onDidFailLoading; }
    ccWebViewCallback getOnJSCallback() const { return _onJSCallback; }

    virtual void setOpacityWebView(float opacity);
    // Reads 1 until a native view exists.
    virtual float getOpacityWebView() const;
    virtual void setBackgroundTransparent();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;

    // The platform side's page events.
    bool shouldStartLoading(const std::string& url);
    void didFinishLoading(const std::string& url);
    void didFailLoading(const std::string& url);
    void onJsCallback(const std::string& url);

    // Still owned by the widget, so callers must not delete it.
    WebViewImpl* getImpl() const { return _impl; }

protected:
    WebView();
    ~WebView() override;

    cairn::ui::Widget* createCloneInstance() override;
    void copySpecialProperties(cairn::ui::Widget* model) override;

    // Its return value decides whether the page loads; the other three only inform.
    ccWebViewShouldStart _onShouldStartLoading;
    ccWebViewCallback _onDidFinishLoading;
    ccWebViewCallback _onDidFailLoading;
    ccWebViewCallback _onJSCallback;
    // Owned: made in the constructor and deleted in the destructor.
    WebViewImpl* _impl = nullptr;
};

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
