// "cc.XMLHttpRequest": a small subset of the web's XMLHttpRequest on the
// engine's HTTP client. Everything here runs on the engine thread; the
// client's worker reads only the HttpRequest handed to it, and every send
// hands it a new one, so nothing a script does meanwhile reaches that
// thread.
//
// Objects are made by `new`, owned by Lua's collector, and hold one more
// reference on themselves per request in flight: a request the script has
// dropped still runs to its answer, and only then goes.
//
// Answers: every answered request (any status) leaves ready state 4, its
// real status, its status text, headers and body. A transport failure
// leaves ready state 1, status 0, an empty status text and sets the error
// flag. Only the answer to the latest `open`/`send` is taken: one to an
// earlier request, or any answer after `abort`, is dropped unseen. The
// handler (kind XMLHTTPREQUEST_READY_STATE_CHANGE) is called with "" once
// per taken answer or failure.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "base/Ref.h"
#include "core/ScriptSupport.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaValue.h"
#include "scripting/lua-bindings/manual/XmlHttpResponseHead.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

namespace cairn {

namespace xhr {

void parseResponseHead(const std::string& text, std::unordered_map<std::string, std::string>* fields,
                       std::string* statusText) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? text.size() : end + 1;
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            if (!value.empty() && value.back() == '\n') value.pop_back();
            (*fields)[line.substr(0, colon)] = value;
            continue;
        }
        if (!line.empty() && line.back() == '\n') line.pop_back();
        size_t pos = 0;
        auto token = [&line, &pos](std::string* out) {
            while (pos < line.size() && line[pos] == ' ') ++pos;
            const size_t begin = pos;
            while (pos < line.size() && line[pos] != ' ') ++pos;
            *out = line.substr(begin, pos - begin);
            return !out->empty();
        };
        std::string word;
        while (token(&word)) {
            if (word.find("HTTP") == std::string::npos) continue;
            std::string code;
            token(&code);
            while (pos < line.size() && line[pos] == ' ') ++pos;
            *statusText = code + " " + line.substr(pos);
            break;
        }
    }
}

}  // namespace xhr

namespace lua_xml_http_request {

constexpr const char* kType = "cc.XMLHttpRequest";
constexpr ScriptHandlerMgr::HandlerType kHandlerKind = ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY_STATE_CHANGE;

enum ResponseType { kResponseString = 0, kResponseArrayBuffer = 1, kResponseJson = 4 };

}  // namespace lua_xml_http_request

class LuaMinXmlHttpRequest : public Ref {
public:
    LuaMinXmlHttpRequest() = default;
    ~LuaMinXmlHttpRequest() override {
        _requestHeaders.clear();
        _responseHeaders.clear();
        ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
    }

    void open(const std::string& method, const std::string& url, bool async) {
        _url = url;
        _method = method;
        _readyState = 1;
        _isAsync = async;
        if (url.size() > 5 && url.compare(url.size() - 5, 5, ".json") == 0)
            _responseType = lua_xml_http_request::kResponseJson;
        using Type = network::HttpRequest::Type;
        if (method == "post" || method == "POST")
            _requestType = Type::POST;
        else if (method == "get" || method == "GET")
            _requestType = Type::GET;
        else if (method == "put" || method == "PUT")
            _requestType = Type::PUT;
        else if (method == "delete" || method == "DELETE")
            _requestType = Type::DELETE;
        else
            _requestType = Type::UNKNOWN;
        // A request starts from nothing: a token or a body meant for the
        // last URL must not travel to the next one.
        _requestHeaders.clear();
        _headerLines.clear();
        _body.clear();
        _aborted = false;
        ++_serial;
    }

    void send(const char* body, size_t length, bool withBody) {
        _responseHeaders.clear();
        _error = false;
        if (withBody && length > 0 && (_method == "post" || _method == "POST" || _method == "put" || _method == "PUT"))
            _body.assign(body, body + length);
        std::vector<std::string> lines;
        for (const auto& field : _requestHeaders) lines.push_back(field.first + ": " + field.second);
        if (!lines.empty()) _headerLines = lines;
        sendRequest();
    }

    void abort() {
        _aborted = true;
        _readyState = 0;
    }

    void setRequestHeader(const std::string& field, const std::string& value) {
        auto it = _requestHeaders.find(field);
        if (it != _requestHeaders.end())
            it->second += "," + value;
        else
            _requestHeaders[field] = value;
    }

    std::string getAllResponseHeaders() const {
        std::string text;
        for (const auto& field : _responseHeaders) text += field.first + ": " + field.second + "\n";
        return text;
    }
    const std::string* getResponseHeader(const std::string& name) const {
        auto it = _responseHeaders.find(name);
        return it != _responseHeaders.end() ? &it->second : nullptr;
    }

    int _responseType = 0;
    unsigned int _timeout = 0;
    bool _withCredentials = true;
    int _readyState = 0;
    int _status = 0;
    std::string _statusText;
    std::string _data;
    bool _error = false;

private:
    void sendRequest() {
        auto* request = new (std::nothrow) network::HttpRequest();
        if (!request) {
            log("cc.XMLHttpRequest: no memory for a request");
            return;
        }
        request->setRequestType(_requestType);
        request->setUrl(_url);
        if (!_body.empty()) request->setRequestData(_body.data(), _body.size());
        request->setHeaders(_headerLines);
        const unsigned serial = ++_serial;
        request->setResponseCallback(
            [this, serial](network::HttpClient*, network::HttpResponse* response) { onResponse(serial, response); });
        retain();
        network::HttpClient::getInstance()->sendImmediate(request);
        request->release();
    }

    void onResponse(unsigned serial, network::HttpResponse* response) {
        if (_aborted || serial != _serial) {
            release();
            return;
        }
        if (!response->isSucceed()) {
            // The client reports every failure with code -1: no answer came.
            _error = true;
            _status = 0;
            _statusText.clear();
        } else {
            const std::vector<char>& head = *response->getResponseHeader();
            xhr::parseResponseHead(std::string(head.begin(), head.end()), &_responseHeaders, &_statusText);
            _readyState = 4;
            _status = static_cast<int>(response->getResponseCode());
            const std::vector<char>& body = *response->getResponseData();
            _data.assign(body.begin(), body.end());
        }
        notify();
        release();
    }

    void notify() {
        const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(this, lua_xml_http_request::kHandlerKind);
        ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
        if (handler == 0 || !engine) return;
        CommonScriptData data(handler, "");
        ScriptEvent event(kCommonEvent, &data);
        engine->sendEvent(&event);
    }

    std::string _url;
    std::string _method;
    bool _isAsync = false;
    bool _aborted = false;
    // Counts opens and sends: an answer is taken only for the latest.
    unsigned _serial = 0;
    network::HttpRequest::Type _requestType = network::HttpRequest::Type::UNKNOWN;
    std::vector<char> _body;
    std::vector<std::string> _headerLines;
    std::unordered_map<std::string, std::string> _requestHeaders;
    std::unordered_map<std::string, std::string> _responseHeaders;
};

namespace lua_xml_http_request {

const bindings::ClassSlot& slot() {
    static const bindings::ClassSlot& s = bindings::classSlot(kType);
    return s;
}
LuaMinXmlHttpRequest* self(lua_State* L, const char* wrapper) {
    return bindings::self<LuaMinXmlHttpRequest>(L, slot(), wrapper);
}
int argc(lua_State* L) { return lua_gettop(L) - 1; }

// A string, or a number read as its text; anything else is "".
std::string text(lua_State* L, int index) {
    const int t = lua_type(L, index);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return std::string();
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return std::string(s, n);
}

int create(lua_State* L) {
    if (argc(L) != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "XMLHttpRequest", argc(L), 0);
    auto* xhr = new (std::nothrow) LuaMinXmlHttpRequest();
    if (!xhr) {
        log("cc.XMLHttpRequest: no memory for a new request");
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, static_cast<void*>(xhr), kType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int collect(lua_State* L) {
    if (auto* xhr = static_cast<LuaMinXmlHttpRequest*>(bindings::takeCollected(L, kType))) xhr->release();
    return 0;
}

// Integers from scripts: NaN and non-numbers are 0, values past the range
// stop at its ends.
double clamped(lua_State* L, int index, double low, double high) {
    if (lua_type(L, index) != LUA_TNUMBER) return 0;
    const double v = lua_tonumber(L, index);
    if (v != v) return 0;
    return v < low ? low : v > high ? high : v;
}

int getResponseType(lua_State* L) {
    lua_pushinteger(L, self(L, "getResponseType")->_responseType);
    return 1;
}
int setResponseType(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "setResponseType");
    if (argc(L) != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setResponseType", argc(L), 1,
                                           "XMLHttpRequest");
    xhr->_responseType = cairn::saturatingCast<int>(clamped(L, 2, INT_MIN, INT_MAX));
    return 0;
}
int getWithCredentials(lua_State* L) {
    lua_pushboolean(L, self(L, "getWithCredentials")->_withCredentials);
    return 1;
}
int setWithCredentials(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "setWithCredentials");
    if (argc(L) != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setWithCredentials", argc(L),
                                           1, "XMLHttpRequest");
    xhr->_withCredentials = lua_toboolean(L, 2) != 0;
    return 0;
}
int getTimeout(lua_State* L) {
    lua_pushnumber(L, self(L, "getTimeout")->_timeout);
    return 1;
}
int setTimeout(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "setTimeout");
    if (argc(L) != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setTimeout", argc(L), 1,
                                           "XMLHttpRequest");
    xhr->_timeout = cairn::saturatingCast<unsigned int>(clamped(L, 2, 0, UINT_MAX));
    return 0;
}
int getReadyState(lua_State* L) {
    lua_pushinteger(L, self(L, "getReadyState")->_readyState);
    return 1;
}
int getStatus(lua_State* L) {
    lua_pushinteger(L, self(L, "getStatus")->_status);
    return 1;
}
int getStatusText(lua_State* L) {
    lua_pushstring(L, self(L, "getStatusText")->_statusText.c_str());
    return 1;
}
int getResponseText(lua_State* L) {
    bindings::pushString(L, self(L, "getResponseText")->_data);
    return 1;
}
int getResponse(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "getResponse");
    const bool done = xhr->_readyState == 4 && !xhr->_error;
    if (xhr->_responseType == kResponseArrayBuffer) {
        if (!done) return 0;
        auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
        LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
        if (!stack || stack->getLuaState() != L) return 0;
        LuaValueArray bytes;
        for (unsigned char c : xhr->_data) bytes.push_back(LuaValue::intValue(c));
        stack->pushLuaValueArray(bytes);
        return 1;
    }
    if (xhr->_responseType == kResponseJson && !done) return 0;
    bindings::pushString(L, xhr->_data);
    return 1;
}

int open(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "open");
    const int n = argc(L);
    if (n < 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "open", n, 2,
                                           "XMLHttpRequest");
    const bool async = n >= 3 ? lua_toboolean(L, 4) != 0 : true;
    xhr->open(text(L, 2), text(L, 3), async);
    return 0;
}
int send(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "send");
    size_t length = 0;
    const char* body = nullptr;
    const bool withBody = argc(L) == 1 && (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER);
    if (withBody) body = lua_tolstring(L, 2, &length);
    xhr->send(body, length, withBody);
    return 0;
}
int abort(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "abort");
    if (argc(L) == 0) xhr->abort();
    return 0;
}
int setRequestHeader(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "setRequestHeader");
    if (argc(L) != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setRequestHeader", argc(L),
                                           2, "XMLHttpRequest");
    xhr->setRequestHeader(text(L, 2), text(L, 3));
    return 0;
}
int getAllResponseHeaders(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "getAllResponseHeaders");
    if (argc(L) != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "getAllResponseHeaders",
                                           argc(L), 0, "XMLHttpRequest");
    bindings::pushString(L, xhr->getAllResponseHeaders());
    return 1;
}
int getResponseHeader(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "getResponseHeader");
    if (argc(L) != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "getResponseHeader", argc(L),
                                           1, "XMLHttpRequest");
    const std::string* value = xhr->getResponseHeader(text(L, 2));
    if (value)
        bindings::pushString(L, *value);
    else
        lua_pushnil(L);
    return 1;
}
int registerScriptHandler(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "registerScriptHandler");
    if (argc(L) != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "registerScriptHandler",
                                           argc(L), 1, "XMLHttpRequest");
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(xhr), handler, kHandlerKind);
    return 0;
}
int unregisterScriptHandler(lua_State* L) {
    LuaMinXmlHttpRequest* xhr = self(L, "unregisterScriptHandler");
    if (argc(L) != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "unregisterScriptHandler",
                                           argc(L), 0, "XMLHttpRequest");
    ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(xhr), kHandlerKind);
    return 0;
}

}  // namespace lua_xml_http_request
}  // namespace cairn

int register_xml_http_request(lua_State* L) {
    namespace xhr = cairn::lua_xml_http_request;
    tolua_open(L);
    tolua_usertype(L, xhr::kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "XMLHttpRequest", xhr::kType, "cc.Ref", xhr::collect);
    tolua_beginmodule(L, "XMLHttpRequest");
    tolua_variable(L, "responseType", xhr::getResponseType, xhr::setResponseType);
    tolua_variable(L, "withCredentials", xhr::getWithCredentials, xhr::setWithCredentials);
    tolua_variable(L, "timeout", xhr::getTimeout, xhr::setTimeout);
    tolua_variable(L, "readyState", xhr::getReadyState, nullptr);
    tolua_variable(L, "status", xhr::getStatus, nullptr);
    tolua_variable(L, "statusText", xhr::getStatusText, nullptr);
    tolua_variable(L, "responseText", xhr::getResponseText, nullptr);
    tolua_variable(L, "response", xhr::getResponse, nullptr);
    tolua_function(L, "new", xhr::create);
    tolua_function(L, "open", xhr::open);
    tolua_function(L, "send", xhr::send);
    tolua_function(L, "abort", xhr::abort);
    tolua_function(L, "setRequestHeader", xhr::setRequestHeader);
    tolua_function(L, "getAllResponseHeaders", xhr::getAllResponseHeaders);
    tolua_function(L, "getResponseHeader", xhr::getResponseHeader);
    tolua_function(L, "registerScriptHandler", xhr::registerScriptHandler);
    tolua_function(L, "unregisterScriptHandler", xhr::unregisterScriptHandler);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, xhr::kType, "cc.Ref");
    return 1;
}
