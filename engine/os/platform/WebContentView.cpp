/*
 * Imitates a web view's navigation without fetching or rendering. A load call asks the delegate
 * first, then settle() marks the load pending and queues its outcome through postServiceNotice,
 * and finish() or fail() updates the state and tells the delegate. The shared generation counter
 * ties these together: it grows with each new load, stop or outcome, so a queued outcome that no
 * longer matches is dropped.
 */
#include "platform/WebContentView.h"

#include <sys/stat.h>

#include "base/Log.h"
#include "platform/ServiceNotices.h"

namespace cairn {
namespace os {

namespace webcontentview_cpp {

std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return "";
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme;
}

bool fileExists(const std::string& path) {
    struct stat st;
    // Only a regular file counts, so a directory is reported as missing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace webcontentview_cpp

WebContentView::WebContentView() : _generation(std::make_shared<unsigned>(0)) {}

WebContentView::~WebContentView() { ++*_generation; }

std::string WebContentView::url() const { return _index >= 0 ? _history[static_cast<size_t>(_index)] : ""; }

bool WebContentView::decide(const std::string& url) { return !_delegate || _delegate->decidePolicy(*this, url); }

void WebContentView::settle(const std::string& url, bool ok) {
    const unsigned gen = ++*_generation;
    // isLoading() tests this for emptiness, so a load with an empty base address needs a
    // placeholder to count as pending.
    _pending = url.empty() ? "about:blank" : url;
    std::weak_ptr<unsigned> generation = _generation;
    postServiceNotice([this, generation, gen, url, ok] {
        auto g = generation.lock();
        // The lock fails once the view is destroyed, so this test must come before any use of the
        // captured this.
        if (!g || *g != gen) return;
        if (ok)
            finish(url);
        else
            fail(&url);
    });
}

void WebContentView::finish(const std::string& url) {
    _pending.clear();
    ++*_generation;
    // A new page cuts the forward list, as a browser does.
    if (_index < 0 || _history[static_cast<size_t>(_index)] != url) {
        _history.resize(static_cast<size_t>(_index + 1));
        _history.push_back(url);
        _index = static_cast<long>(_history.size()) - 1;
    }
    if (_delegate) _delegate->didFinishNavigation(*this);
}

// History and index stay as they were, so a failed new load leaves url() on the earlier page.
void WebContentView::fail(const std::string* url) {
    _pending.clear();
    ++*_generation;
    // Called last, so the delegate sees the load as ended and may start another from here.
    if (_delegate) _delegate->didFailNavigation(*this, url);
}

void WebContentView::loadRequest(const std::string& url, bool ignoreCache, double timeout) {
    using namespace webcontentview_cpp;
    _cachePolicy = ignoreCache ? 1 : 0;
    _timeout = timeout;
    if (!decide(url)) return;
    const std::string scheme = schemeOf(url);
    if (scheme == "file") {
        std::string path = url.substr(5);
        if (path.compare(0, 2, "//") == 0) path = path.substr(2);
        if (!fileExists(path)) log("WebContentView: no file at %s", path.c_str());
        settle(url, fileExists(path));
        return;
    }
    log("WebContentView: there is no web engine on this platform; %s is not loaded", url.c_str());
    settle(url, false);
}

void WebContentView::loadHTMLString(const std::string&, const std::string& baseURL) {
    if (!decide(baseURL)) return;
    settle(baseURL, true);
}

void WebContentView::loadData(const std::string&, const std::string&, const std::string&, const std::string& baseURL) {
    if (!decide(baseURL)) return;
    settle(baseURL, true);
}

void WebContentView::stopLoading() {
    _pending.clear();
    ++*_generation;
}

void WebContentView::reload() {
    if (_index >= 0) settle(url(), true);
}

void WebContentView::goBack() {
    if (!canGoBack()) return;
    --_index;
    settle(url(), true);
}

void WebContentView::goForward() {
    if (!canGoForward()) return;
    ++_index;
    settle(url(), true);
}

void WebContentView::setFrame(const Rect& frame) {
    _frame = frame;
    ++_frameChanges;
}

void WebContentView::simulateNavigation(const std::string& url) {
    if (!decide(url)) return;
    settle(url, true);
}

void WebContentView::simulateFinish() {
    if (_pending.empty()) return;
    finish(_pending);
}

void WebContentView::simulateFail(bool withFailingURL) {
    if (_pending.empty()) return;
    // A copy, because fail() clears _pending before the delegate reads the address.
    const std::string url = _pending;
    fail(withFailingURL ? &url : nullptr);
}

}  // namespace os
}  // namespace cairn
