-- The network module's Lua side as the launch opens it: LuaSocket comes
-- from what is built in, run on the first require. The fixture
-- (NetworkModuleScriptTest.cpp) empties package.path and
-- package.cpath, so nothing may come from the file system, and gives
-- open_modules(), the launch's opening of the optional modules, and
-- echo_port(), the port of a loopback line echo server.

case("LuaSocketModulesAreBuiltIn", function()
    expect_eq(package.preload["socket"], nil, "nothing before the modules open")
    open_modules()
    for _, name in ipairs({"socket.core", "mime.core", "ltn12", "mime", "socket.ftp", "socket.headers",
                           "socket.http", "socket.mbox", "socket.smtp", "socket.tp", "socket.url", "socket"}) do
        expect_eq(type(package.preload[name]), "function", name)
    end
    expect_eq(package.loaded["socket"], nil, "run on first require only")
    local socket = require("socket")
    expect_eq(type(socket.tcp) .. "|" .. type(socket.gettime()), "function|number")
    local url = require("socket.url")
    expect_eq(url.escape("a b&c"), "a%20b%26c")
    expect_eq(url.parse("http://h:81/p?q").port, "81")
    expect_eq((require("mime").b64("cairn")), "Y2Fpcm4=")
    expect_eq(type(cc.XMLHttpRequest) .. "|" .. type(cc.WebSocket), "table|table")
end)

case("ALuaSocketClientTalksToALoopbackServer", function()
    local port = echo_port()
    assert(port > 0, "no echo server")
    open_modules()
    local socket = require("socket")
    local c = assert(socket.tcp())
    c:settimeout(5)
    assert(c:connect("127.0.0.1", port))
    assert(c:send("ping\nsecond line\n"))
    expect_eq(assert(c:receive("*l")) .. "+" .. assert(c:receive("*l")), "ping+second line")
    c:close()
end)
