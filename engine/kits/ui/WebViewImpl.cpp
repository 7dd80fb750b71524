/*
 * Drives the platform's web view for the widget. WebViewImpl resolves file names and works out the
 * frame, and the wrapper below it owns the native view and is its delegate. Calls that need a
 * native view create it through setupWebView, while the others do nothing without one. Navigation
 * comes back through the delegate methods into four std::function members, which the WebViewImpl
 * constructor ties to the widget.
 */
#include "ui/WebViewImpl.h"

#include <new>

#include "director/Director.h"
#include "view/EAGLView.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "platform/Bundle.h"
#include "ui/WebView.h"

namespace cairn {
namespace experimental {
namespace ui {

namespace webviewimpl_cpp {

// Returns the text before the first colon, so "app:close?id=1" gives "app". An address without a
// colon gives an empty string.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

}  // namespace webviewimpl_cpp

// ------------------------------------------------------------ the wrapper

UIWebViewWrapper::~UIWebViewWrapper() {
    // The delegate is cleared first, so the view cannot call into a wrapper that is being
    // destroyed.
    if (_webView) _webView->setDelegate(nullptr);
    _webView.reset();
    _jsScheme.clear();
}

// Calling it again is harmless: an existing view is kept. A failed allocation leaves _webView
// null, so callers check it afterwards, and the next call tries again.
void UIWebViewWrapper::setupWebView() {
    if (_webView) return;
    _webView.reset(new (std::nothrow) os::WebContentView());
    if (_webView) _webView->setDelegate(this);
}

// A base starting with '/' is used as it is, and anything else is taken relative to the bundle.
// Spaces are the only characters escaped. With the bundle at "/app", "my pages" becomes
// "/app/my%20pages/", and "/data/web/" stays unchanged.
std::string UIWebViewWrapper::fixedBaseURL(const std::string& base) {
    std::string url = !base.empty() && base[0] == '/' ? base : os::Bundle::main().bundlePath() + "/" + base;
    std::string escaped;
    for (char c : url) {
        if (c == ' ')
            escaped += "%20";
        else
            escaped += c;
    }
    // Relative addresses resolve against the last '/', so without a closing slash the final
    // directory would be dropped. An empty base already ends in one and gets no second.
    if (escaped.empty() || escaped.back() != '/') escaped += '/';
    return escaped;
}

void UIWebViewWrapper::setVisible(bool visible) {
    setupWebView();
    if (_webView) _webView->setHidden(!visible);
}

void UIWebViewWrapper::setBounces(bool bounces) {
    if (_webView) _webView->setBounces(bounces);
}

void UIWebViewWrapper::setOpacityWebView(float opacity) {
    setupWebView();
    if (!_webView) return;
    _webView->setAlpha(opacity);
    // A view marked opaque is expected to fill its area completely, which one with a lower alpha
    // does not.
    _webView->setOpaque(false);
}

// Answers 1 without a view, and does not create one just to read the value.
float UIWebViewWrapper::getOpacityWebView() const { return _webView ? _webView->alpha() : 1.0f; }

void UIWebViewWrapper::setBackgroundTransparent() {
    setupWebView();
    if (!_webView) return;
    _webView->setOpaque(false);
    _webView->setClearBackground(true);
}

// Placement creates the view as well, so the first draw that gets this far brings it into being.
void UIWebViewWrapper::setFrame(float x, float y, float width, float height) {
    setupWebView();
    if (!_webView) return;
    const Rect frame(x, y, width, height);
    if (!_webView->frame().equals(frame)) _webView->setFrame(frame);
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                const std::string& baseURL) {
    if (_webView) _webView->loadData(data, mimeType, encoding, fixedBaseURL(baseURL));
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL) {
    setupWebView();
    if (_webView) _webView->loadHTMLString(html, fixedBaseURL(baseURL));
}

void UIWebViewWrapper::loadUrl(const std::string& url, bool cleanCachedData) {
    setupWebView();
    if (!_webView) return;
    if (cleanCachedData)
        _webView->loadRequest(url, true, 60);
    else
        _webView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& fullPath) {
    setupWebView();
    if (_webView) _webView->loadRequest("file://" + fullPath);
}

// Without a view there is nothing to stop, so none is made; reload and the history calls do the
// same.
void UIWebViewWrapper::stopLoading() {
    if (_webView) _webView->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (_webView) _webView->reload();
}

void UIWebViewWrapper::evaluateJS(const std::string& js) {
    setupWebView();
    if (_webView) _webView->evaluateJavaScript(js);
}

bool UIWebViewWrapper::canGoBack() const { return _webView && _webView->canGoBack(); }

bool UIWebViewWrapper::canGoForward() const { return _webView && _webView->canGoForward(); }

void UIWebViewWrapper::goBack() {
    if (_webView) _webView->goBack();
}

void UIWebViewWrapper::goForward() {
    if (_webView) _webView->goForward();
}

void UIWebViewWrapper::setScalesPageToFit(bool) { setupWebView(); }

// Returning false keeps the view from loading the address. The script scheme is tested first, so
// shouldStartLoading is not asked about script calls. With scheme "app", "app:close" goes to
// onJsCallback and is refused, while "about:blank" is put to shouldStartLoading.
bool UIWebViewWrapper::decidePolicy(os::WebContentView&, const std::string& url) {
    // An unset scheme must not match, or each address without a colon would count as a script
    // call.
    if (!_jsScheme.empty() && webviewimpl_cpp::schemeOf(url) == _jsScheme) {
        if (onJsCallback) onJsCallback(url);
        // Refused even when no script callback is set, so a script address never becomes a page
        // load.
        return false;
    }
    // An empty address is allowed without asking the widget.
    if (shouldStartLoading && !url.empty()) return shouldStartLoading(url);
    return true;
}

void UIWebViewWrapper::didFinishNavigation(os::WebContentView& view) {
    if (didFinishLoading) didFinishLoading(view.url());
}

void UIWebViewWrapper::didFailNavigation(os::WebContentView&, const std::string* failingURL) {
    // A failure that comes without an address is not passed on.
    if (didFailLoading && failingURL) didFailLoading(*failingURL);
}

// ------------------------------------------------------------ the impl

WebViewImpl::WebViewImpl(WebView* webView)
    : _uiWebViewWrapper(UIWebViewWrapper::newWebViewWrapper()), _webView(webView) {
    // The lambdas hold this object's pointer. That works because the wrapper is owned here and
    // goes away with it in the destructor.
    UIWebViewWrapper* w = _uiWebViewWrapper;
    w->shouldStartLoading = [this](const std::string& url) { return _webView->shouldStartLoading(url); };
    w->didFinishLoading = [this](const std::string& url) { _webView->didFinishLoading(url); };
    w->didFailLoading = [this](const std::string& url) { _webView->didFailLoading(url); };
    w->onJsCallback = [this](const std::string& url) { _webView->onJsCallback(url); };
}

WebViewImpl::~WebViewImpl() { delete _uiWebViewWrapper; }

// Kept as a string in the wrapper, so it can be set before a native view exists.
void WebViewImpl::setJavascriptInterfaceScheme(const std::string& scheme) {
    _uiWebViewWrapper->setJavascriptInterfaceScheme(scheme);
}

void WebViewImpl::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                           const std::string& baseURL) {
    _uiWebViewWrapper->loadData(data, mimeType, encoding, baseURL);
}

void WebViewImpl::loadHTMLString(const std::string& string, const std::string& baseURL) {
    _uiWebViewWrapper->loadHTMLString(string, baseURL);
}

void WebViewImpl::loadURL(const std::string& url, bool cleanCachedData) {
    _uiWebViewWrapper->loadUrl(url, cleanCachedData);
}

void WebViewImpl::loadFile(const std::string& fileName) {
    _uiWebViewWrapper->loadFile(FileUtils::getInstance()->fullPathForFilename(fileName));
}

void WebViewImpl::stopLoading() { _uiWebViewWrapper->stopLoading(); }
void WebViewImpl::reload() { _uiWebViewWrapper->reload(); }
bool WebViewImpl::canGoBack() { return _uiWebViewWrapper->canGoBack(); }
bool WebViewImpl::canGoForward() { return _uiWebViewWrapper->canGoForward(); }
void WebViewImpl::goBack() { _uiWebViewWrapper->goBack(); }
void WebViewImpl::goForward() { _uiWebViewWrapper->goForward(); }
void WebViewImpl::evaluateJS(const std::string& js) { _uiWebViewWrapper->evaluateJS(js); }
void WebViewImpl::setBounces(bool bounces) { _uiWebViewWrapper->setBounces(bounces); }
void WebViewImpl::setScalesPageToFit(bool scalesPageToFit) { _uiWebViewWrapper->setScalesPageToFit(scalesPageToFit); }
void WebViewImpl::setVisible(bool visible) { _uiWebViewWrapper->setVisible(visible); }
void WebViewImpl::setOpacityWebView(float opacity) { _uiWebViewWrapper->setOpacityWebView(opacity); }
float WebViewImpl::getOpacityWebView() const { return _uiWebViewWrapper->getOpacityWebView(); }
void WebViewImpl::setBackgroundTransparent() { _uiWebViewWrapper->setBackgroundTransparent(); }

void WebViewImpl::draw(Renderer*, const Mat4&, uint32_t flags) {
    // When this bit is clear the native view stays where it was last placed.
    if (!(flags & 1)) return;
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (!glview) return;
    const Size frame = glview->getFrameSize();
    const float sx = glview->getScaleX(), sy = glview->getScaleY();
    const Size win = director->getWinSize();
    auto* eagl = static_cast<CCEAGLView*>(glview->getEAGLView());
    const float k = eagl ? eagl->contentScaleFactor() : 1.0f;
    const Size& content = _webView->getContentSize();
    const Vec2 lb = _webView->convertToWorldSpace(Vec2::ZERO);
    // The lower left and upper right corners in world space give both position and size, so
    // scaling by parent nodes is included.
    const Vec2 rt = _webView->convertToWorldSpace(Vec2(content.width, content.height));
    // Offsets are measured from the window's centre, scaled, and added to the frame's centre; y is
    // turned over because the native view counts from the top. With frame 1000x800, scale 2,
    // window 500x400 and k 1, corners (50,40) and (250,140) give x 500 - 400 = 100, y 400 + 120 =
    // 520, width 400 and height 200.
    _uiWebViewWrapper->setFrame((frame.width / 2 + (lb.x - win.width / 2) * sx) / k,
                                (frame.height / 2 - (rt.y - win.height / 2) * sy) / k, (rt.x - lb.x) * sx / k,
                                (rt.y - lb.y) * sy / k);
}

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
