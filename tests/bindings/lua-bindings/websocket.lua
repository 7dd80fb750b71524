-- cc.WebSocket against the tests' own server. The fixture lends URL (the
-- server's address without a path), watch(ws) (handlers that append
-- "<kind>:<what they got>" to `seen`), seenText(), pumpUntil(fn),
-- pumpFor(seconds), resetDirector(), serverLog(prefix) (the server's log
-- lines that start with prefix), functionHandlers() (how many Lua functions
-- the handler table holds) and workerRunning().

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

case("SendStringPicksTheFrameKind", function()
    ws = watch(cc.WebSocket:create(URL .. '/echo'))
    if not expect_true(seenHas("open:")) then return end
    ws:sendString('abc') ws:sendString('a\0b') ws:sendString('')
    if not expect_true(pumpUntil(function() return #serverLog("frame") == 3 end)) then return end
    expect_eq(table.concat(serverLog("frame"), "|"),
              "frame opcode=1 fin=1 len=3|frame opcode=2 fin=1 len=3|frame opcode=1 fin=1 len=0")
    if not expect_true(seenHas("message:''#0")) then return end
    expect_eq(seenText(), "open:''#0 message:'abc'#3 message:{97,0,98} message:''#0")
end)

-- A binary message reaches the handler as a plain list of its bytes, 0-255,
-- keys 1..n and nothing else.
case("BinaryMessageIsTheListOfItsBytes", function()
    local got
    ws = cc.WebSocket:create(URL .. '/echo')
    ws:registerScriptHandler(function(v) got = v end, 1)
    if not expect_true(pumpUntil(function() return ws:getReadyState() == 1 end)) then return end
    local sent = {}
    for i = 0, 255 do sent[#sent + 1] = string.char(255 - i) end
    ws:sendString(table.concat(sent) .. "\0")
    if not expect_true(pumpUntil(function() return got ~= nil end)) then return end
    expect_eq(type(got), "table")
    expect_eq(#got, 257)
    local keys = 0
    for k, v in pairs(got) do
        keys = keys + 1
        expect_eq(type(k), "number")
        expect_eq(v, k <= 256 and 256 - k or 0, k)
    end
    expect_eq(keys, 257)
    ws:close()
end)

case("ProtocolAndReplacedHandlers", function()
    ws = cc.WebSocket:createByAProtocol(URL .. '/echo', 'chat')
    ws:registerScriptHandler(function() seen[#seen + 1] = 'first' end, 0)
    ws:registerScriptHandler(function() seen[#seen + 1] = 'second' end, 0)
    ws:registerScriptHandler(function(m) seen[#seen + 1] = 'm1' end, 1)
    ws:unregisterScriptHandler(1)
    if not expect_true(seenHas("second")) then return end
    expect_eq(ws.protocol, "chat")
    expect_eq(table.concat(serverLog("handshake"), "|"), "handshake /echo protocols=chat")
    ws:sendString('x')
    pumpFor(0.2)
    expect_eq(seenText(), "second")

    other = cc.WebSocket:create(URL .. '/echo', {'p1', 'p2'})
    if not expect_true(pumpUntil(function() return #serverLog("handshake") == 2 end)) then return end
    expect_eq(serverLog("handshake")[2], "handshake /echo protocols=p1,p2")
end)

case("DroppedSocketIsCollectedWithItsHandlers", function()
    local before = functionHandlers()
    ws = watch(cc.WebSocket:create(URL .. '/late'))
    if not expect_true(seenHas("open:")) then return end
    expect_eq(functionHandlers(), before + 4)
    ws = nil
    collectgarbage()
    collectgarbage()
    expect_eq(functionHandlers(), before)
    expect_eq(workerRunning(), false)
    -- The server's late message finds no socket.
    pumpFor(0.4)
    expect_eq(seenText(), "open:''#0")
end)
