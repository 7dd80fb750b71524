-- Scripts' libcurl request (cc.HTTPRequest) against the fixture's loopback
-- server: what reaches the server, what the listener is told and when, the
-- response getters, failures with curl's code, cancelling, cookies, and the
-- request's life as Lua sees it. The fixture (HTTPRequestScriptTest.cpp,
-- LuaNetworkTestSupport.h) gives URL, frame(), requests(), last_request(),
-- closed_port(), https_url(path), big_body() (what /big answers) and
-- temp_path(name); `req` and `final` stay globals so that the fixture can
-- let them go before the state.

-- The listener records every event: names in order, progress pairs, the
-- request it was handed.
events, progress = {}, {}
function listener(e)
    events[#events + 1] = e.name
    if e.name == "progress" then
        progress[#progress + 1] = {e.total, e.dltotal}
    else
        final = e.request
    end
end

local function finals()
    local out = {}
    for _, n in ipairs(events) do if n ~= "progress" then out[#out + 1] = n end end
    return table.concat(out, ",")
end

local function finished() return wait_until(function() return finals() ~= "" end, frame, 20) end

case("GetReportsProgressThenCompletedWithTheAnswer", function()
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/get")
    expect_eq(req:getRequestUrl(), URL .. "/get")
    expect_eq(req:getState(), 0)
    expect_eq(req:start(), true)
    expect_eq(req:start(), false, "a request starts once")
    expect_eq(req:getState(), 2)
    assert(finished(), "no final event")
    expect_eq(finals(), "completed")
    -- A progress event comes only with a frame that finds the transfer
    -- running, and a loopback answer may beat the first frame: what is
    -- certain is that the final event comes last.
    expect_eq(events[#events], "completed", table.concat(events, ","))
    expect_eq(final, req, "the event hands the script's own request")
    expect_eq(req:getState(), 3)
    expect_eq(req:getResponseStatusCode(), 200)
    expect_eq(req:getResponseString(), "hello")
    expect_eq(req:getResponseDataLength(), 5)
    expect_eq(req:getErrorCode() .. "|" .. req:getErrorMessage(), "0|")
    local head = req:getResponseHeadersString()
    expect_eq(head:sub(1, #"HTTP/1.1 200 OK\r\n"), "HTTP/1.1 200 OK\r\n", head)
    expect_true(head:find("X-Kind: plain\r\n", 1, true), head)
    local seen = requests()
    if not expect_eq(#seen, 1) then return end
    expect_eq(seen[1].method, "GET")
    expect_eq(seen[1].header["user-agent"], "libcurl")
end)

case("PostBodies", function()
    for i, setup in ipairs({
        function() req:addPOSTValue("b", "x y") req:addPOSTValue("a", "1") end,
        function() req:setPOSTData("raw\0bytes") end,
        function() req:setPOSTData("raw") req:addPOSTValue("k", "v&w") end,
        function() req:addPOSTValue("k", "old") req:setPOSTData("", 0) end,
    }) do
        events = {}
        req = cc.HTTPRequest:createWithUrl(listener, URL .. "/echo", cc.kCCHTTPRequestMethodPOST)
        setup()
        req:start()
        assert(finished(), "no final event for body " .. i)
        expect_eq(last_request().method, "POST", i)
        req = nil
        for _ = 1, 3 do frame() end
    end
    local seen = requests()
    if not expect_eq(#seen, 4) then return end
    expect_eq(seen[1].body, "a=1&b=x%20y&")
    expect_eq(seen[2].body, "raw\0bytes", "the whole length, zero bytes included")
    expect_eq(seen[3].body, "k=v%26w&", "fields replace an earlier body")
    expect_eq(seen[4].body, "", "an empty body empties the fields and sets none")
end)

case("HeadersCookiesAndCreateHTTPRequestStarts", function()
    req = cc.Network:createHTTPRequest(listener, URL .. "/cookie")
    expect_eq(req:getState(), 2, "createHTTPRequest starts the request")
    assert(finished(), "no final event")
    local cookies = req:getCookieString()
    expect_true(cookies:find("\tsession\tabc123\n", 1, true), cookies)

    events = {}
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/get")
    req:addRequestHeader("X-Token: t1")
    req:setCookieString("a=b")
    req:start()
    assert(finished(), "no final event")
    local sent = last_request()
    expect_eq(sent.header["x-token"], "t1")
    expect_eq(sent.header["cookie"], "a=b")
end)

case("ErrorStatusesCompleteAndBodiesKeepTheirZeroBytes", function()
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/missing")
    req:start()
    assert(finished(), "no final event")
    expect_eq(finals(), "completed")
    expect_eq(req:getResponseStatusCode() .. "|" .. req:getResponseString(), "404|nope")

    events = {}
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/big")
    req:start()
    assert(finished(), "no final event")
    local body = big_body()
    expect_eq(req:getResponseDataLength(), #body)
    expect_eq(#req:getResponseData(), #body)
    expect_eq(#req:getResponseString(), 50000, "the text stops at the first zero byte")
    expect_true(req:getResponseData() == body, "the data is the body, byte for byte")
    local path = temp_path("saved.bin")
    expect_eq(req:saveResponseData(path), #body)
    local file = assert(io.open(path, "rb"))
    local saved = file:read("*a")
    file:close()
    expect_true(saved == body, "the saved file is the body, byte for byte")
    expect_eq(req:saveResponseData(temp_path("no/such/dir/x")), 0)
    -- Only a regular file is written: nothing waits for a FIFO's reader.
    local fifo = temp_path("pipe")
    expect_eq(os.execute("mkfifo '" .. fifo .. "'"), 0)
    expect_eq(req:saveResponseData(fifo), 0)
    expect_eq(req:saveResponseData("/dev/zero"), 0)
end)

case("FailuresCarryCurlsCodeAndText", function()
    for _, c in ipairs({
        {URL .. "/slow", 28, "Timeout was reached", 1},
        {"http://127.0.0.1:" .. closed_port() .. "/", 7, "Couldn't connect to server", 10},
        -- The test server's certificate comes from a CA nobody trusts.
        {https_url("/ok"), 60, nil, 10},
    }) do
        local url, code, text, timeout = c[1], c[2], c[3], c[4]
        events = {}
        req = cc.HTTPRequest:createWithUrl(listener, url)
        req:setTimeout(timeout)
        req:start()
        assert(finished(), "no final event for " .. url)
        expect_eq(finals(), "failed", url)
        expect_eq(req:getState(), 5, url)
        expect_eq(req:getErrorCode(), code, url)
        if text then
            expect_eq(req:getErrorMessage(), text, url)
        else
            expect_true(req:getErrorMessage() ~= "", url)
        end
    end
end)

-- A hostile server: every answer that is not one fails with curl's code
-- and text, in one final event. (A body without end stops at the HTTP
-- client's bound: HTTPRequestScriptTest.cpp, since the 64 MiB take the
-- sanitizer build's reallocations too long here.)
case("HostileAnswersFail", function()
    for _, c in ipairs({
        {"/cut-head", 56, "Failure when receiving data from the peer"},
        {"/cut-body", 18, "Transferred a partial file"},
        {"/length-2^64", 8, "Weird server reply"},
        {"/two-lengths", 8, "Weird server reply"},
        {"/garbage", 1, "Unsupported protocol"},
        {"/loop", 47, "Number of redirects hit maximum amount"},
        {"/to-file", 1, "Unsupported protocol"},
        {"/to-ftp", 1, "Unsupported protocol"},
    }) do
        local path, code, text = c[1], c[2], c[3]
        events = {}
        req = cc.HTTPRequest:createWithUrl(listener, URL .. path)
        req:retain()
        req:setTimeout(5)
        req:start()
        assert(finished(), "no final event for " .. path)
        for _ = 1, 3 do frame() end
        expect_eq(finals(), "failed", path)
        expect_eq(req:getErrorCode() .. "|" .. req:getErrorMessage(), code .. "|" .. text, path)
        req:release()
    end
end)

case("CancelSendsOneCancelledAndTheStateEndsFailed", function()
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/hold")
    req:retain()
    req:start()
    frame()
    req:cancel()
    expect_eq(req:getState(), 4)
    assert(finished(), "no final event")
    -- The worker closes the aborted transfer afterwards.
    assert(wait_until(function() return req:getState() == 5 end, frame, 20), "the transfer never closed")
    for _ = 1, 5 do frame() end
    expect_eq(finals(), "cancelled", "exactly one final event, and no failed")
    expect_eq(req:getErrorCode(), 42, "aborted by the callback")
    req:release()

    -- Cancelled before it started: no event; start still runs it.
    events = {}
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/get")
    req:cancel()
    expect_eq(req:getState(), 4)
    expect_eq(req:start(), true)
    assert(finished(), "no final event")
    expect_eq(finals(), "completed")
end)

case("ProgressTotalStaysZeroWhileTheLengthIsUnknown", function()
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/chunked")
    req:start()
    assert(finished(), "no final event")
    expect_eq(finals(), "completed")
    expect_eq(req:getResponseDataLength(), 48 * 1024)
    local totals, arrived = true, false
    for _, p in ipairs(progress) do
        if p[1] ~= 0 then totals = false end
        if p[2] > 0 then arrived = true end
    end
    expect_true(totals, "no total announced")
    expect_true(arrived, "some frame saw bytes arrive")
end)

case("SettersAreRefusedWhileTheTransferRuns", function()
    local log = logged(function()
        req = cc.HTTPRequest:createWithUrl(listener, URL .. "/hold", cc.kCCHTTPRequestMethodPOST)
        req:addPOSTValue("a", "1")
        req:start()
        -- Each of these would touch what the worker is reading.
        req:setRequestUrl(URL .. "/get")
        req:addRequestHeader("X-Late: 1")
        req:addPOSTValue("b", "2")
        req:setPOSTData("late body")
        req:addFormContents("f", "v")
        req:addFormFile("f", "/etc/hostname")
        req:setCookieString("c=d")
        req:setAcceptEncoding(1)
        req:setTimeout(1)
    end)
    expect_true(log:find("HTTPRequest: setRequestUrl refused: the transfer is running", 1, true), log)
    expect_true(log:find("HTTPRequest: setTimeout refused: the transfer is running", 1, true), log)
    expect_eq(req:getRequestUrl(), URL .. "/hold")
    expect_eq(req:getResponseDataLength(), 0, "results are the worker's until it closes")
    assert(finished(), "no final event")
    expect_eq(finals(), "completed", "the 1 s limit came too late to apply")
    local sent = last_request()
    expect_eq(sent.path, "/hold")
    expect_eq(sent.body, "a=1&")
    expect_eq(sent.header["x-late"], nil)
end)

case("ARequestGoneRaisesTheReceiverError", function()
    -- Not started and not retained: gone with the frame that made it.
    req = cc.HTTPRequest:createWithUrl(nil, URL .. "/get")
    frame()
    expect_error("invalid 'cobj' in function 'HTTPRequest:getState'", function() req:getState() end)

    -- Started: alive through its final event, gone after the release check.
    events = {}
    req = cc.HTTPRequest:createWithUrl(listener, URL .. "/get")
    req:start()
    assert(finished(), "no final event")
    -- The release waits for the worker to close the transfer.
    assert(wait_until(function() return error_of(function() req:getState() end) ~= nil end, frame),
           "the request outlived its transfer")
    expect_error("invalid 'cobj' in function 'HTTPRequest:getResponseString'", function() req:getResponseString() end)
    expect_error("invalid 'cobj' in function 'HTTPRequest:getState'", function() cc.HTTPRequest.getState(nil) end)
end)
