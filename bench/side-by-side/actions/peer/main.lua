-- Actions: N 1x1 sprites (default 2000, env SPRITES) with the motion of the
-- project-side bundle tweened here in Lua every frame: an ease-in-out (rate
-- 2) ping-pong by (vx, vy) over d seconds each way and an endless rotation
-- of 360 degrees every r seconds, with the same per-sprite numbers, stepped
-- 1/60 s a frame. Drawn with love.graphics.draw per sprite (default) or
-- through a SpriteBatch (MODE=batch). Timed the way the bunnymark is: mean
-- wall time per frame over MEASURED frames (default 200) after WARM frames
-- (default 100).
local N = tonumber(os.getenv("SPRITES") or "2000")
local WARM = tonumber(os.getenv("WARM") or "100")
local MEASURED = tonumber(os.getenv("MEASURED") or "200")
local BATCH = os.getenv("MODE") == "batch"
local W, H = 960, 640
local img, batch
local bx, by, ds, vxs, vys, rs = {}, {}, {}, {}, {}, {}
local xs, ys, angles = {}, {}, {}
local t = 0
local frame, t0 = 0, 0
-- The default love.run sleeps 1 ms a frame; this loop is the same without the sleep.
function love.run()
  love.load(); love.timer.step()
  return function()
    love.event.pump()
    for name, a in love.event.poll() do if name == "quit" then return a or 0 end end
    love.update(love.timer.step())
    love.graphics.origin(); love.graphics.clear(love.graphics.getBackgroundColor())
    love.draw(); love.graphics.present()
  end
end
function love.load()
  -- A 1x1 white opaque image, as the project's dot.png.
  local data = love.image.newImageData(1, 1)
  data:setPixel(0, 0, 1, 1, 1, 1)
  img = love.graphics.newImage(data)
  if BATCH then batch = love.graphics.newSpriteBatch(img, N, "stream") end
  for i = 1, N do
    local k = i - 1
    bx[i], by[i] = (k * 37) % W, H - (k * 53) % H
    ds[i] = 0.5 + (k % 7) * 0.25
    vxs[i], vys[i] = ((k % 11) - 5) * 8, -((k % 13) - 6) * 6
    rs[i] = 1 + (k % 5) * 0.5
  end
end
-- The same curve as the project's EaseInOut at rate 2.
local function easeInOut(u)
  u = u * 2
  if u < 1 then return 0.5 * u * u end
  u = 2 - u
  return 1 - 0.5 * u * u
end
function love.update(dt)
  t = t + 1 / 60
  local fmod, pi2 = math.fmod, 2 * math.pi
  for i = 1, N do
    local d = ds[i]
    local u = fmod(t, 2 * d)
    local e
    if u < d then e = easeInOut(u / d) else e = 1 - easeInOut((u - d) / d) end
    xs[i], ys[i] = bx[i] + vxs[i] * e, by[i] + vys[i] * e
    angles[i] = pi2 * fmod(t, rs[i]) / rs[i]
  end
end
function love.draw()
  if BATCH then
    batch:clear()
    for i = 1, N do batch:add(xs[i], ys[i], angles[i], 1, 1, 0.5, 0.5) end
    love.graphics.draw(batch)
  else
    for i = 1, N do love.graphics.draw(img, xs[i], ys[i], angles[i], 1, 1, 0.5, 0.5) end
  end
  frame = frame + 1
  if frame == WARM then t0 = love.timer.getTime() end
  if frame == WARM + MEASURED then
    local ms = (love.timer.getTime() - t0) * 1000 / MEASURED
    local st = love.graphics.getStats()
    io.write(string.format("love actions (%s): %d sprites, %.3f ms/frame, %d draw calls\n",
      BATCH and "batch" or "draw", N, ms, st.drawcalls))
    io.flush(); love.event.quit()
  end
end
