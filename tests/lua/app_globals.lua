-- The shell's globals as the scripts see them, run by cairn-app --test.
-- A failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

check(type(isSimulator()) == "number" and isSimulator() == 0, "isSimulator is the number 0")
check(GetSignalLevel() == 3, "signal level 3")
local level = GetBatteryLevel()
check(type(level) == "number" and (level == -100 or (level >= 0 and level <= 100)), "battery level in range")
local net = IsNetworkAvailable()
check(net == 0 or net == 1 or net == 2, "network state 0, 1 or 2")

local id = getMachineCode()
check(#id == 36 and id:match("^%x+%-%x+%-%x+%-%x+%-%x+$") ~= nil, "device id is a UUID: " .. id)
check(getMachineCode() == id, "device id is stable")

local lang = getCurrentLanguage()
check(lang:match("^%a+_%w+$") ~= nil, "language_region: " .. lang)
check(type(getPhoneName()) == "string" and #getPhoneName() > 0, "model name")
-- This folder has no Info.plist.
check(getBundleID() == "" and getBuglyId() == "" and getTdId() == "", "missing keys read as empty")

-- The launch left a GL view and a running frame interval of 1/60 s.
local director = cc.Director:getInstance()
check(director:getOpenGLView() ~= nil, "the Director has its GL view")
check(math.abs(director:getAnimationInterval() - 1 / 60) < 1e-6, "frame interval 1/60")
