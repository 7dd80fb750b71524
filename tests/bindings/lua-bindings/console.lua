-- cc.Console's statics and command tables as a script alone sees them; the
-- commands a client runs are driven from ConsoleScriptTest.cpp. The fixture
-- has the console listening on a loopback port.

case("WaitSendAndBadCommandTables", function()
    cc.Console:wait(0)
    cc.Console:wait(-5)
    cc.Console:wait(0.5)
    expect_error("cc.Console:wait has wrong number of arguments: 0, was expecting 1", function() cc.Console:wait() end)
    expect_error(true, function() cc.Console:wait(1e9) end)
    expect_error("cc.Console:send has wrong number of arguments: 1, was expecting 2", function() cc.Console:send(1) end)
    -- A closed descriptor and one that is no socket: no signal, no error.
    cc.Console:send(-1, 'x')
    cc.Console:send(99999, 'x')
    local c = cc.Director:getInstance():getConsole()
    expect_true(c:addCommand(5, print) == c)
    expect_error("cc.Console:addCommand has wrong number of arguments: 1, was expecting 2",
                 function() cc.Director:getInstance():getConsole():addCommand({}) end)
end)
