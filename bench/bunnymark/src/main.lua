-- Bunnymark: N sprites of one image bounce around a 960 x 640 screen, all
-- moved from Lua in one scheduled update. After 30 warm-up frames it
-- reports the mean time per frame over 200 frames and the renderer's draw
-- calls, then the process's peak resident memory. N comes from the
-- environment variable BUNNIES (default 10000), the image from SPRITE
-- (default res/bunny.png; a bare name such as dot.png is looked up in res/).
local WIDTH, HEIGHT = 960, 640
local WARMUP, MEASURED = 30, 200
local GRAVITY, BOUNCE = 0.75, 0.85

local count = tonumber(os.getenv("BUNNIES") or "") or 10000
count = math.max(0, math.floor(count))

-- A monotonic wall clock: headless frames run on virtual time, so the
-- Director's delta says nothing about how long a frame took.
local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } bunnymark_timespec;
int clock_gettime(int clock, bunnymark_timespec* out);
]]
local timespec = ffi.new("bunnymark_timespec")
local function nowMs()
    ffi.C.clock_gettime(1, timespec) -- CLOCK_MONOTONIC
    return tonumber(timespec.tv_sec) * 1000 + tonumber(timespec.tv_nsec) / 1e6
end

local director = cc.Director:getInstance()
director:getOpenGLView():setDesignResolutionSize(WIDTH, HEIGHT, 0) -- exact fit
director:setClearColor({r = 1, g = 1, b = 1, a = 1})

local scene = cc.Scene:create()
local spritePath = os.getenv("SPRITE") or "res/bunny.png"
if not spritePath:find("/", 1, true) then spritePath = "res/" .. spritePath end
local texture = director:getTextureCache():addImage(spritePath)
if not texture then
    release_print("bunnymark: " .. spritePath .. " does not load")
    return
end

-- The kernel's high-water mark of the process's resident memory, in KB.
local function peakKB()
    local f = io.open("/proc/self/status", "r")
    if not f then return 0 end
    local text = f:read("*a")
    f:close()
    return tonumber(text:match("VmHWM:%s*(%d+)")) or 0
end

-- Positions in screen terms (y grows downwards), drawn at y-up positions.
local sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
math.randomseed(1)
for i = 1, count do
    local s = cc.Sprite:createWithTexture(texture)
    xs[i] = math.random() * WIDTH
    ys[i] = math.random() * HEIGHT
    vxs[i] = math.random() * 10 - 5
    vys[i] = math.random() * 10 - 5
    s:setPosition(xs[i], HEIGHT - ys[i])
    scene:addChild(s)
    sprites[i] = s
end

local frame, started, inUpdate = 0, 0, 0
local function step()
    local stepStart = nowMs()
    for i = 1, count do
        local x, y = xs[i] + vxs[i], ys[i] + vys[i]
        local vy = vys[i] + GRAVITY
        if x > WIDTH then
            vxs[i] = -vxs[i]
            x = WIDTH
        elseif x < 0 then
            vxs[i] = -vxs[i]
            x = 0
        end
        if y > HEIGHT then
            vy = -vy * BOUNCE
            y = HEIGHT
        elseif y < 0 then
            vy = 0
            y = 0
        end
        xs[i], ys[i], vys[i] = x, y, vy
        sprites[i]:setPosition(x, HEIGHT - y)
    end

    frame = frame + 1
    if frame > WARMUP then inUpdate = inUpdate + (nowMs() - stepStart) end
    if frame == WARMUP then
        started = nowMs()
    elseif frame == WARMUP + MEASURED then
        local ms = (nowMs() - started) / MEASURED
        -- The renderer's figures are those of the last frame drawn.
        local renderer = director:getRenderer()
        release_print(string.format(
            "bunnymark: %d bunnies, %.3f ms per frame over %d frames (%.3f ms of it in the Lua update), " ..
            "%d draw calls, %d vertices",
            count, ms, MEASURED, inUpdate / MEASURED, renderer:getDrawnBatches(), renderer:getDrawnVertices()))
        release_print(string.format("bunnymark: peak memory %d KB", peakKB()))
    end
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
director:runWithScene(scene)
