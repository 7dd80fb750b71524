-- ExitGame ends the process with status 0 from inside a frame's script
-- call, with a scene running, a sprite held by the script and a saved key
-- pending: the process must end with that status rather than abort while
-- the exit handlers run. Run by cairn-app --test; the status is the check.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local held = cc.Sprite:create()
held:retain()
scene:addChild(cc.Sprite:create())
director:runWithScene(scene)
cc.UserDefault:getInstance():setStringForKey("exit_game", "pending")
local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then ExitGame() end
end, 0, false)
