-- The Lua class "ScriptHandlerMgr" over the handler registry.

step("RegisterThroughTheLuaClass", function()
    node = cc.Node:create()
    mgr = ScriptHandlerMgr:getInstance()
    calls = 0
    r = mgr:registerScriptHandler(node, function() calls = calls + 1 end, 4.9)
end)

case("LuaClassArgumentErrors", function()
    -- tolua's texts go on with the argument at fault; their start names the
    -- function.
    local function expect_error_starting(start, fn)
        local err = error_of(fn)
        expect_true(err ~= nil and err:sub(1, #start) == start, "gave " .. tostring(err))
    end
    local mgr = ScriptHandlerMgr:getInstance()
    expect_error_starting("error in function 'getInstance'.", function() ScriptHandlerMgr:getInstance(1) end)
    expect_error_starting("error in function 'registerScriptHandler'.",
                          function() mgr:registerScriptHandler(cc.Node:create(), 5, 0) end)
    expect_error_starting("error in function 'registerScriptHandler'.",
                          function() mgr:registerScriptHandler(cc.Node:create(), print) end)
    expect_error_starting("error in function 'unregisterScriptHandler'.",
                          function() mgr:unregisterScriptHandler(cc.Node:create()) end)
    expect_error_starting("error in function 'removeObjectAllHandlers'.",
                          function() mgr:removeObjectAllHandlers(cc.Node:create(), 1) end)
    expect_error_starting(
        "invalid 'scriptHanlderMgr' in function 'tolua_Cairn_ScriptHandlerMgr_registerScriptHandler00'\n",
        function() ScriptHandlerMgr.registerScriptHandler(nil, cc.Node:create(), print, 1) end)
end)
