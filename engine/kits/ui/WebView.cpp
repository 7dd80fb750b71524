/*
 * Passes a widget's page calls to the WebViewImpl it owns and hands page events back to the
 * listeners. Requests go from the widget through the impl to the native wrapper; navigation
 * results return the same way and end in the four event methods near the end. Visibility is kept
 * in two places, the widget's flag and the native view, and setVisible, onEnter and onExit
 * together keep the page hidden outside the running scene.
 */
#include "ui/WebView.h"

#include <new>

#include "ui/WebViewImpl.h"

namespace cairn {
namespace experimental {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(WebView, "drawn by a native view that the platform places over the surface");

// The impl receives a pointer to a widget still under construction; its constructor just stores it
// and calls nothing on it.
WebView::WebView() : _impl(new (std::nothrow) WebViewImpl(this)) {}

// Deleting the impl also detaches the native view's delegate, so no page event can arrive once the
// widget is gone.
WebView::~WebView() {
    delete _impl;
    _impl = nullptr;
}

// A failed impl allocation ends here with null, so the forwarding methods can use _impl without
// checking it.
WebView* WebView::create() {
    auto* view = new (std::nothrow) WebView();
    if (view && view->_impl && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) { _impl->setJavascriptInterfaceScheme(scheme); }

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                       const std::string& baseURL) {
    _impl->loadData(data, mimeType, encoding, baseURL);
}

void WebView::loadHTMLString(const std::string& string, const std::string& baseURL) {
    _impl->loadHTMLString(string, baseURL);
}

void WebView::loadURL(const std::string& url) { loadURL(url, false); }
void WebView::loadURL(const std::string& url, bool cleanCachedData) { _impl->loadURL(url, cleanCachedData); }
void WebView::loadFile(const std::string& fileName) { _impl->loadFile(fileName); }
void WebView::stopLoading() { _impl->stopLoading(); }
void WebView::reload() { _impl->reload(); }
bool WebView::canGoBack() { return _impl->canGoBack(); }
bool WebView::canGoForward() { return _impl->canGoForward(); }
void WebView::goBack() { _impl->goBack(); }
void WebView::goForward() { _impl->goForward(); }
void WebView::evaluateJS(const std::string& js) { _impl->evaluateJS(js); }
void WebView::setScalesPageToFit(bool scalesPageToFit) { _impl->setScalesPageToFit(scalesPageToFit); }
void WebView::setBounces(bool bounce) { _impl->setBounces(bounce); }
void WebView::setOpacityWebView(float opacity) { _impl->setOpacityWebView(opacity); }
float WebView::getOpacityWebView() const { return _impl->getOpacityWebView(); }
void WebView::setBackgroundTransparent() { _impl->setBackgroundTransparent(); }

void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // A null renderer skips the native view's placement too, not just the widget's drawing.
    if (!renderer) return;
    Widget::draw(renderer, transform, flags);
    _impl->draw(renderer, transform, flags);
}

void WebView::setVisible(bool visible) {
    Widget::setVisible(visible);
    // Shown only once in the running scene (onEnter).
    if (!visible || isRunning()) _impl->setVisible(visible);
}

void WebView::onEnter() {
    Widget::onEnter();
    // Catches up on a setVisible(true) made before the widget entered the scene.
    if (isVisible()) _impl->setVisible(true);
}

void WebView::onExit() {
    Widget::onExit();
    // The widget's own visible flag is kept, so entering again brings the page back.
    _impl->setVisible(false);
}

bool WebView::shouldStartLoading(const std::string& url) {
    // Without a listener every page asked about is allowed to load.
    return _onShouldStartLoading ? _onShouldStartLoading(this, url) : true;
}

void WebView::didFinishLoading(const std::string& url) {
    if (_onDidFinishLoading) _onDidFinishLoading(this, url);
}

void WebView::didFailLoading(const std::string& url) {
    if (_onDidFailLoading) _onDidFailLoading(this, url);
}

void WebView::onJsCallback(const std::string& url) {
    if (_onJSCallback) _onJSCallback(this, url);
}

cairn::ui::Widget* WebView::createCloneInstance() { return WebView::create(); }

// Copies the listeners alone; the clone has its own impl from create(), and the loaded page stays
// with the model.
void WebView::copySpecialProperties(cairn::ui::Widget* widget) {
    auto* model = dynamic_cast<WebView*>(widget);
    if (!model) return;
    _onShouldStartLoading = model->_onShouldStartLoading;
    _onDidFinishLoading = model->_onDidFinishLoading;
    _onDidFailLoading = model->_onDidFailLoading;
    _onJSCallback = model->_onJSCallback;
}

}  // namespace ui
}  // namespace experimental
}  // namespace cairn
