-- cc.XMLHttpRequest as a script sees it: the argument counts each function
-- takes, the numeric properties clamped, and requests to a loopback server.
-- The fixture (XmlHttpRequestScriptTest.cpp, LuaNetworkTestSupport.h) opens
-- the class and runs the server; it gives URL, frame(), frames_for(seconds),
-- last_request() and closed_port(). `xhr` stays a global so that the
-- fixture can let it go before the state.

case("ArgumentCounts", function()
    local xhr = cc.XMLHttpRequest:new()
    for _, c in ipairs({
        {function() cc.XMLHttpRequest:new(1) end, "XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n"},
        {function() xhr:open("GET") end, "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {function() xhr:setRequestHeader("a") end,
         "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {function() xhr:getAllResponseHeaders(1) end,
         "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
        {function() xhr:getResponseHeader() end,
         "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {function() xhr:registerScriptHandler() end,
         "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {function() xhr:unregisterScriptHandler(1) end,
         "'unregisterScriptHandler' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
    }) do
        expect_error(c[2], c[1])
    end
    xhr.timeout = 5
    xhr.withCredentials = false
    expect_eq(xhr.timeout .. "|" .. tostring(xhr.withCredentials), "5|false")
    xhr.timeout = 0 / 0
    xhr.responseType = 1e300
    expect_eq(xhr.timeout .. "|" .. xhr.responseType, "0|2147483647", "NaN and huge numbers clamped")
end)

-- Against the fixture's loopback server: the properties after each answer,
-- what reaches the server, the handler, abort, requests dropped by the
-- script while in flight.

calls = 0
local function watch(request)
    request:registerScriptHandler(function(arg) calls = calls + 1; handlerArg = arg end)
    return request
end

local function answered(count)
    return wait_until(function() return calls == (count or 1) end, frame, 20)
end

case("AJsonUrlAnswersTextOnlyWhenDone", function()
    xhr = watch(cc.XMLHttpRequest:new())
    xhr:open("GET", URL .. "/data.json")
    expect_eq(xhr.responseType, 4)
    expect_eq(xhr.readyState, 1)
    xhr:send()
    expect_eq(xhr.response, nil)
    assert(answered(), "no answer")
    expect_eq(handlerArg, "")
    expect_eq(xhr.readyState .. "|" .. xhr.status .. "|" .. xhr.statusText, "4|200|200 OK")
    expect_eq(xhr.response, '{"a":1}')
    expect_eq(xhr:getResponseHeader("Content-Length"), " 7", "the value keeps its leading blank")
    expect_eq(xhr:getResponseHeader("content-length"), nil, "names match exactly")
end)

case("EveryAnsweredStatusKeepsItsCodeAndBody", function()
    xhr = watch(cc.XMLHttpRequest:new())
    local n = 0
    for _, c in ipairs({
        -- The reason is the HTTP client's own text for the code.
        {"/missing", "4|404|404 not found|nope"},
        {"/made", "4|201|201 created|made"},
        {"/get", "4|200|200 OK|hello"},
    }) do
        xhr:open("GET", URL .. c[1])
        xhr:send()
        n = n + 1
        assert(answered(n), "no answer for " .. c[1])
        expect_eq(xhr.readyState .. "|" .. xhr.status .. "|" .. xhr.statusText .. "|" .. xhr.responseText, c[2],
                  c[1])
    end
    expect_eq(xhr:getResponseHeader("X-Kind"), " plain")
    local all = xhr:getAllResponseHeaders()
    expect_true(all:find("X-Kind:  plain\n", 1, true), all)

    -- No answer at all: ready state 1, status 0, no status text, error set.
    xhr:open("GET", "http://127.0.0.1:" .. closed_port() .. "/")
    xhr.responseType = 4
    xhr:send()
    n = n + 1
    assert(answered(n), "no answer from the closed port")
    expect_eq(xhr.readyState .. "|" .. xhr.status .. "|" .. xhr.statusText, "1|0|")
    expect_eq(xhr.response, nil)
end)

-- A head cut short and a body without end fail as a refused connection
-- does: ready state 1, status 0, no status text, nothing to read.
case("CutHeadsAndEndlessBodiesAreNetworkErrors", function()
    xhr = watch(cc.XMLHttpRequest:new())
    local n = 0
    for _, c in ipairs({
        {"/cut", "closed inside the response head"},
        {"/endless", "the response body is larger than 67108864 bytes"},
    }) do
        n = n + 1
        local log = logged(function()
            xhr:open("GET", URL .. c[1])
            xhr:send()
            assert(answered(n), "no answer for " .. c[1])
        end)
        expect_eq(xhr.readyState .. "|" .. xhr.status .. "|" .. xhr.statusText .. "|" .. #xhr.responseText, "1|0||0",
                  c[1])
        expect_true(log:find(c[2], 1, true), log)
    end
    -- The connection is fine for the next request.
    xhr:open("GET", URL .. "/get")
    xhr:send()
    assert(answered(n + 1), "no answer after the failures")
    expect_eq(xhr.status .. "|" .. xhr.responseText, "200|hello")
end)

case("MethodsBodiesAndHeadersSent", function()
    xhr = watch(cc.XMLHttpRequest:new())
    xhr:open("Get", URL .. "/echo")
    xhr:send("ignored")
    assert(answered(1), "no answer")
    expect_eq(last_request().body, "", "Get is no method this class knows: no body")
    xhr:open("post", URL .. "/echo")
    xhr:setRequestHeader("X-A", "a")
    xhr:setRequestHeader("X-A", "b")
    xhr:setRequestHeader("X-Token", "t1")
    xhr:send("pay\0load")
    assert(answered(2), "no answer")
    local sent = last_request()
    expect_eq(sent.method, "POST")
    expect_eq(sent.body, "pay\0load")
    expect_eq(#sent.headers["x-a"], 1, "one field")
    expect_eq(sent.header["x-a"], "a,b")
    expect_eq(xhr.responseText, "POST:pay\0load", "zero bytes stay in the text")

    -- A new open starts clean: neither the token nor the body travel on.
    xhr:open("POST", URL .. "/echo")
    xhr:send()
    assert(answered(3), "no answer")
    sent = last_request()
    expect_eq(sent.header["x-token"], nil)
    expect_eq(sent.body, "")
end)

case("ResponseAsBytes", function()
    xhr = watch(cc.XMLHttpRequest:new())
    xhr.responseType = 1
    xhr:open("GET", URL .. "/bytes")
    expect_eq(xhr.response, nil)
    xhr:send()
    assert(answered(), "no answer")
    expect_eq(table.concat(xhr.response, ","), "1,0,255")
end)

case("AbortAndLaterRequestsDropEarlierAnswers", function()
    xhr = watch(cc.XMLHttpRequest:new())
    xhr:open("GET", URL .. "/get")
    xhr:send()
    xhr:abort(1)
    expect_eq(xhr.readyState, 1, "abort with an argument does nothing")
    xhr:abort()
    frames_for(0.4)
    expect_eq(calls .. "|" .. xhr.readyState .. "|" .. xhr.responseText, "0|0|")

    -- A second request while the first is in flight: only its answer counts.
    xhr:open("GET", URL .. "/hold")
    xhr:send()
    xhr:open("GET", URL .. "/get")
    xhr:send()
    assert(answered(1), "no answer")
    frames_for(1.2)
    expect_eq(calls .. "|" .. xhr.responseText, "1|hello")
end)

case("ARequestDroppedInFlightLivesUntilAnswered", function()
    do
        local x = watch(cc.XMLHttpRequest:new())
        x:open("GET", URL .. "/hold")
        x:send()
    end
    collectgarbage()
    collectgarbage()
    expect_true(answered(), "the dropped request never answered")
end)
