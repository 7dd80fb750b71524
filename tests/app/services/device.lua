-- The device utilities on this machine's own interfaces, whatever they are.
-- The helper call(class, method, args) comes from the fixture
-- (DeviceTest.cpp, ServicesTestSupport.h).

case("TheRealInterfacesAnswerToo", function()
    -- An address text or the empty answers.
    local address = call("LuaCallFunKit", "getIPAddress", {})
    expect_true(type(address) == "string" and address ~= "", tostring(address))
    local device = call("LuaCallFunKit", "getDeviceIPAddress", {})
    expect_true(device == "" or (type(device) == "string" and device:find(".", 1, true)), tostring(device))
end)
