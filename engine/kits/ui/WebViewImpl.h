#pragma once
// The platform side of the web view: the implementation the widget owns,
// and the native wrapper it forwards to, which owns the platform's web view
// (made on first need) and turns its navigation into the widget's
// callbacks. A navigation to the JavaScript interface scheme is not loaded
// but handed to the script callback.
#include <functional>
#include <memory>
#include <string>

#include "base/Mat4.h"
#include "platform/WebContentView.h"

namespace cairn {

class Renderer;

namespace experimental {
namespace ui {

class WebView;

class UIWebViewWrapper : private os::WebContentViewDelegate {
public:
    static UIWebViewWrapper* newWebViewWrapper() { return new UIWebViewWrapper(); }
    ~UIWebViewWrapper() override;

    std::function<bool(const std::string&)> shouldStartLoading;
    std::function<void(const std::string&)> didFinishLoading;
    std::function<void(const std::string&)> didFailLoading;
    std::function<void(const std::string&)> onJsCallback;

    void setVisible(bool visible);
    void setBounces(bool bounces);
    void setOpacityWebView(float opacity);
    float getOpacityWebView() const;
    void setBackgroundTransparent();
    // Only a different frame reaches the view.
    void setFrame(float x, float y, float width, float height);
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    const std::string& jsScheme() const { return _jsScheme; }
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadUrl(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& fullPath);
    void stopLoading();
    void reload();
    void evaluateJS(const std::string& js);
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void setScalesPageToFit(bool scalesPageToFit);

    // The base address a page's relative resources resolve against.
    static std::string fixedBaseURL(const std::string& base);

    // The platform's view, or null before anything needed it.
    os::WebContentView* webView() const { return _webView.get(); }

private:
    UIWebViewWrapper() = default;
    void setupWebView();

    bool decidePolicy(os::WebContentView& view, const std::string& url) override;
    void didFinishNavigation(os::WebContentView& view) override;
    void didFailNavigation(os::WebContentView& view, const std::string* failingURL) override;

    std::unique_ptr<os::WebContentView> _webView;
    std::string _jsScheme;
};

class WebViewImpl {
public:
    explicit WebViewImpl(WebView* webView);
    virtual ~WebViewImpl();

    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL);
    void loadURL(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js);
    void setBounces(bool bounces);
    void setScalesPageToFit(bool scalesPageToFit);

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void setVisible(bool visible);
    virtual void setOpacityWebView(float opacity);
    virtual float getOpacityWebView() const;
    virtual void setBackgroundTransparent();

    UIWebViewWrapper* wrapper() const { return _uiWebViewWrapper; }

private:
    UIWebViewWrapper* _uiWebViewWrapper;
    WebView* _webView;
};

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
