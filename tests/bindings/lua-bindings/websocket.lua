-- cc.WebSocket against the tests' own server. The fixture lends URL (the
-- server's address without a path), watch(ws) (handlers that append
-- "<kind>:<what they got>" to `seen`), seenText(), pumpUntil(fn),
-- pumpFor(seconds) and resetDirector().

local function seenHas(fragment)
    return pumpUntil(function() return seenText():find(fragment, 1, true) ~= nil end)
end

local function count(prefix)
    local n = 0
    for _, line in ipairs(seen) do
        if line:sub(1, #prefix) == prefix then n = n + 1 end
    end
    return n
end

case("CreateWithoutAUrlRaisesTheWrongNumberText", function()
    expect_error("cc.WebSocket:create has wrong number of arguments: 0, was expecting 1\n",
                 function() cc.WebSocket:create() end)
    expect_error("cc.WebSocket:create has wrong number of arguments: -1, was expecting 1\n",
                 function() cc.WebSocket.create() end)
end)

case("ProtocolIsTheOneTheServerSelected", function()
    local ws = watch(cc.WebSocket:create(URL .. "/second-protocol", {"first", "second"}))
    expect_true(pumpUntil(function() return count("open:") > 0 or count("close:") > 0 end))
    expect_eq(seenText(), "open:''#0")
    expect_eq(ws.protocol, "second")
    ws:close()
end)

case("AServerCloseReachesTheScriptOnceThroughAReset", function()
    local ws = watch(cc.WebSocket:create(URL .. "/close-now"))
    expect_true(pumpUntil(function() return count("close:") > 0 end))
    expect_eq(ws:getReadyState(), 3)
    resetDirector()
    pumpFor(0.1)
    expect_eq(count("close:"), 1, seenText())
end)

-- Each wrong form raises a text holding its fragment; "" marks a form that
-- is taken.
case("ArgumentErrors", function()
    for _, c in ipairs({
        {function() cc.WebSocket.create(nil, URL) end, "error in function 'create'."},
        {function() cc.WebSocket:create(URL, {}, 5, 6) end, ""},
        {function() cc.WebSocket:create(URL, {}, true) end, "error in function 'create'."},
        {function() cc.WebSocket:create(URL, true) end,
         "The second parameter should be a table contains protocols of string type or a string indicates ca " ..
         "certificate path!"},
        {function() cc.WebSocket:createByAProtocol(URL) end, "error in function 'createByAProtocol'."},
        {function() cc.WebSocket:createByProtocolArray(URL, {}) end, "error in function 'createByProtocolArray'."},
        {function() cc.WebSocket.getReadyState(cc.WebSocket) end, "error in function 'getReadyState'."},
        {function() cc.WebSocket.sendString(cc.WebSocket:create(''), 5, 6) end, "error in function 'sendString'."},
        {function() cc.WebSocket:create(''):registerScriptHandler('f', 1) end,
         "error in function 'registerScriptHandler'."},
        {function() cc.WebSocket:create(''):registerScriptHandler(print, 0/0) end, "out of range"},
        {function() cc.WebSocket:create(''):unregisterScriptHandler() end,
         "error in function 'unregisterScriptHandler'."},
    }) do
        if c[2] == "" then
            expect_eq(error_of(c[1]), nil)
        else
            expect_error_with(c[2], c[1])
        end
    end
end)

case("HandlersGetWhatTheServerSent", function()
    ws = watch(cc.WebSocket:create(URL .. '/textnul'))
    expect_eq(ws:getReadyState(), 0)
    expect_eq(ws.protocol, "")
    if not expect_true(seenHas("message:{1,255}")) then return end
    expect_eq(seenText(), "open:''#0 message:'a\\0b'#3 message:{1,255}")
    expect_eq(ws:getReadyState(), 1)
    expect_eq(ws.url, URL .. "/textnul")

    ws:close()
    local state = ws:getReadyState()
    expect_true(state == 2 or state == 3, state)
    if not expect_true(seenHas("close:")) then return end
    expect_eq(seen[#seen], "close:''#0")
    expect_eq(ws:getReadyState(), 3)
end)

case("EmptyUrlReportsErrorThenClose", function()
    local lines = logged(function()
        ws = watch(cc.WebSocket:create(''))
        expect_eq(ws:getReadyState(), 3)
        if not expect_true(seenHas("close:")) then return end
        expect_eq(seenText(), "error:''#0 close:''#0")
    end)
    expect_true(lines:find("empty URL", 1, true), lines)
end)
