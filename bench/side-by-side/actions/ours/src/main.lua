-- Actions: N 1x1 sprites (default 2000, env SPRITES) spread over the screen,
-- each running RepeatForever(Sequence(EaseInOut(MoveBy(d, v)),
-- EaseInOut(MoveBy(d, -v)))) and RepeatForever(RotateBy(r, 360)), with d, v
-- and r varied per sprite by its index. Nothing is moved from Lua: the
-- scheduled function only reads the clock. Fixed 1/60 s steps (headless
-- virtual time). After WARM frames (default 100) it prints the mean wall
-- time per frame over MEASURED frames (default 200), read at the frame
-- boundary as the other side-by-side bundles do. DOT names the 1x1 image.
local WIDTH, HEIGHT = 960, 640
local N = tonumber(os.getenv("SPRITES") or "") or 2000
local WARM = tonumber(os.getenv("WARM") or "") or 100
local MEASURED = tonumber(os.getenv("MEASURED") or "") or 200

local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } t3_timespec;
int clock_gettime(int clock, t3_timespec* out);
]]
local ts = ffi.new("t3_timespec")
local function nowMs()
    ffi.C.clock_gettime(1, ts)
    return tonumber(ts.tv_sec) * 1000 + tonumber(ts.tv_nsec) / 1e6
end

local director = cc.Director:getInstance()
director:getOpenGLView():setDesignResolutionSize(WIDTH, HEIGHT, 0)
local scene = cc.Scene:create()
local tex = director:getTextureCache():addImage(os.getenv("DOT") or "res/dot.png")
if not tex then
    release_print("actions: no 1x1 image (set DOT)")
    return
end

-- The same per-sprite numbers as the peer's main.lua.
for i = 0, N - 1 do
    local x, y = (i * 37) % WIDTH, (i * 53) % HEIGHT
    local d = 0.5 + (i % 7) * 0.25
    local vx, vy = ((i % 11) - 5) * 8, ((i % 13) - 6) * 6
    local r = 1 + (i % 5) * 0.5
    local s = cc.Sprite:createWithTexture(tex)
    s:setPosition(x, y)
    s:runAction(cc.RepeatForever:create(cc.Sequence:create(
        cc.EaseInOut:create(cc.MoveBy:create(d, {x = vx, y = vy}), 2),
        cc.EaseInOut:create(cc.MoveBy:create(d, {x = -vx, y = -vy}), 2))))
    s:runAction(cc.RepeatForever:create(cc.RotateBy:create(r, 360)))
    scene:addChild(s)
end

local frame, started = 0, 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == WARM then
        started = nowMs()
    elseif frame == WARM + MEASURED then
        local ms = (nowMs() - started) / MEASURED
        local r = director:getRenderer()
        release_print(string.format("actions: %d sprites, %d actions, %.3f ms per frame over %d frames, %d draw calls",
            N, director:getActionManager():getNumberOfRunningActions(), ms, MEASURED, r:getDrawnBatches()))
    end
end, 0, false)
director:runWithScene(scene)
