#pragma once
// The stand-in for the platform's web view. There is no web engine on this
// platform: it fetches nothing and shows nothing, but it keeps what a web
// view keeps (frame, visibility, opacity, the scripts it was asked to run,
// a back/forward list over finished loads) and reports navigation as one
// would: every load first asks the delegate, then an allowed HTML text or
// an existing file finishes on the next turn of the main loop (through the
// main-thread queue), a missing file fails, and a network address fails
// with a log line. Tests act as a page would through the calls at the end.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace cairn {
namespace os {

class WebContentView;

class WebContentViewDelegate {
public:
    virtual ~WebContentViewDelegate() = default;
    // True lets the navigation happen.
    virtual bool decidePolicy(WebContentView& /*view*/, const std::string& /*url*/) { return true; }
    virtual void didFinishNavigation(WebContentView& /*view*/) {}
    // `failingURL` is null when the error carries no failing address.
    virtual void didFailNavigation(WebContentView& /*view*/, const std::string* /*failingURL*/) {}
};

class WebContentView {
public:
    WebContentView();
    ~WebContentView();
    WebContentView(const WebContentView&) = delete;
    WebContentView& operator=(const WebContentView&) = delete;

    void setDelegate(WebContentViewDelegate* delegate) { _delegate = delegate; }

    // ---- loading (each asks the delegate first)
    void loadRequest(const std::string& url, bool ignoreCache = false, double timeout = 0);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void stopLoading();
    void reload();
    bool canGoBack() const { return _index > 0; }
    bool canGoForward() const { return _index + 1 < static_cast<long>(_history.size()); }
    void goBack();
    void goForward();
    // The address of the page shown, or "" before any load finished.
    std::string url() const;
    bool isLoading() const { return !_pending.empty(); }
    // Scripts are kept, not run; the result is always empty.
    void evaluateJavaScript(const std::string& script) { _scripts.push_back(script); }
    const std::vector<std::string>& evaluatedScripts() const { return _scripts; }

    // ---- looks
    void setFrame(const Rect& frame);
    const Rect& frame() const { return _frame; }
    int frameChanges() const { return _frameChanges; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool isHidden() const { return _hidden; }
    void setAlpha(float alpha) { _alpha = alpha; }
    float alpha() const { return _alpha; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    bool isOpaque() const { return _opaque; }
    void setClearBackground(bool clear) { _clearBackground = clear; }
    bool hasClearBackground() const { return _clearBackground; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool bounces() const { return _bounces; }
    // What the last request asked of the cache: 1 ignores local data.
    int lastCachePolicy() const { return _cachePolicy; }
    double lastTimeout() const { return _timeout; }

    // ---- test calls, as a page would act
    // A link followed inside the page: asked, then finished next turn.
    void simulateNavigation(const std::string& url);
    // The pending load ends now.
    void simulateFinish();
    void simulateFail(bool withFailingURL);

private:
    // Asks the delegate; false when the navigation was cancelled.
    bool decide(const std::string& url);
    // The outcome arrives on the next turn unless another load came first.
    void settle(const std::string& url, bool ok);
    void finish(const std::string& url);
    void fail(const std::string* url);

    WebContentViewDelegate* _delegate = nullptr;
    std::vector<std::string> _history;
    long _index = -1;
    std::string _pending;
    std::vector<std::string> _scripts;
    Rect _frame;
    int _frameChanges = 0;
    bool _hidden = false;
    float _alpha = 1.0f;
    bool _opaque = true;
    bool _clearBackground = false;
    bool _bounces = true;
    int _cachePolicy = 0;
    double _timeout = 0;
    // Outcomes in flight drop out when the view is gone or moved on.
    std::shared_ptr<unsigned> _generation;
};

}  // namespace os
}  // namespace cairn
