-- cc.XMLHttpRequest as a script sees it without a request in flight: the
-- argument counts each function takes, and the numeric properties clamped.
-- The fixture (XmlHttpRequestScriptTest.cpp) opens the class.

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
