-- The first game of the README's guide: a paddle follows the finger along
-- the bottom, a ball falls on the scene's physics world, and each time the
-- paddle meets it the score goes up with a beep and the ball drops again.
-- The best score is kept in user defaults, so it survives the run. The
-- pictures and the sound come from res/make_assets.py.

local W, H = 320, 568
local BALL_TOP = H - 120

local director = cc.Director:getInstance()
-- Every script sees the same 320 x 568 points whatever the surface's pixels
-- (2: the whole design area fits on the screen).
director:getOpenGLView():setDesignResolutionSize(W, H, 2)

-- print's line goes nowhere; release_print's reaches the log.
print("first game: this line is never seen")
release_print("first game: starting")

local defaults = cc.UserDefault:getInstance()
local best = defaults:getIntegerForKey("best", 0)
release_print("first game: best " .. best)

local scene = cc.Scene:createWithPhysics()
scene:getPhysicsWorld():setGravity({x = 0, y = -400})
scene:addChild(cc.LayerGradient:create({r = 20, g = 30, b = 60, a = 255}, {r = 40, g = 90, b = 140, a = 255}))

local scoreLabel = cc.Label:createWithSystemFont("Score 0", "DejaVu Sans", 24)
scoreLabel:setPosition(80, H - 40)
scene:addChild(scoreLabel)
local bestLabel = cc.Label:createWithSystemFont("Best " .. best, "DejaVu Sans", 18)
bestLabel:setPosition(80, H - 72)
scene:addChild(bestLabel)

-- A missing picture gives nil, with no message: say so here.
local function sprite(path)
    local s = cc.Sprite:create(path)
    if not s then release_print("first game: no picture " .. path) end
    return s
end

local paddle = sprite("res/player.png")
paddle:setPosition(W / 2, 60)
local paddleBody = cc.PhysicsBody:createBox(paddle:getContentSize())
paddleBody:setDynamic(false)
paddleBody:setContactTestBitmask(-1)
paddle:setPhysicsBody(paddleBody)
scene:addChild(paddle)

local ball = sprite("res/ball.png")
ball:setPosition(W / 2, BALL_TOP)
local ballBody = cc.PhysicsBody:createCircle(12)
ballBody:setContactTestBitmask(-1)
ball:setPhysicsBody(ballBody)
scene:addChild(ball)

local score = 0
local function setScore(value)
    score = value
    scoreLabel:setString("Score " .. score)
    if score > best then
        best = score
        bestLabel:setString("Best " .. best)
        defaults:setIntegerForKey("best", best)
        defaults:flush()
    end
end

-- Drops the ball again from the top, somewhere along the width.
local drops = 0
local function dropBall()
    drops = drops + 1
    ball:setPosition(40 + (drops * 97) % (W - 80), BALL_TOP)
    ballBody:setVelocity({x = 0, y = 0})
end

-- A sound that cannot play gives -1, with no message either.
local function beep()
    if ccexp.AudioEngine:play2d("res/beep.wav") < 0 then release_print("first game: the beep did not play") end
end

-- Contacts arrive as handler kind 53 (EVENT_PHYSICS_CONTACT_BEGIN in
-- docs/lua/numbers.md). The ball moves only after the world's step, so
-- the drop waits for the next frame.
local pendingDrop = false
local contact = cc.EventListenerPhysicsContact:create()
contact:registerScriptHandler(function()
    if pendingDrop then return true end
    pendingDrop = true
    setScore(score + 1)
    release_print("first game: score " .. score)
    beep()
    return true
end, 53)
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(contact, scene)

-- A ball that fell past the paddle ends the round.
scene:scheduleUpdateWithPriorityLua(function()
    if pendingDrop then
        pendingDrop = false
        dropBall()
    elseif ball:getPositionY() < -20 then
        release_print("first game: missed")
        setScore(0)
        dropBall()
    end
end, 0)

-- The paddle follows the finger along the bottom: touch kinds 40 (began)
-- and 41 (moved). The began handler answers true to claim the touch.
local function follow(touch)
    paddle:setPositionX(math.max(32, math.min(W - 32, touch:getLocation().x)))
    return true
end
local touches = cc.EventListenerTouchOneByOne:create()
touches:registerScriptHandler(follow, 40)
touches:registerScriptHandler(follow, 41)
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(touches, scene)

-- A button: a menu item that starts over.
local restart = cc.MenuItemLabel:create(cc.Label:createWithSystemFont("Restart", "DejaVu Sans", 20))
restart:registerScriptTapHandler(function()
    release_print("first game: restart")
    setScore(0)
    dropBall()
end)
local menu = cc.Menu:create(restart)
menu:setPosition(W - 60, H - 40)
scene:addChild(menu)

director:runWithScene(scene)

-- The shell lays its launch picture (splash.png) over the view once this
-- script has run, and it stays until a script takes it down: here, once the
-- scene has been drawn.
local scheduler = director:getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
    scheduler:unscheduleScriptEntry(entry)
    LuaObjcBridge.callStaticMethod("SplashView", "removeSplashImageView", {})
end, 0, false)

-- The debug console, when FIRST_GAME_CONSOLE names a port: connect with
-- `nc 127.0.0.1 PORT` and type "help", or "fps on" for the frame statistics
-- (director:setDisplayStats(true) from a script). The console opens after
-- the first frame, and the game then waits, drawing nothing, until it is
-- told "director start": what a driver sends before that (taps, "fps on")
-- happens in the second frame, so a headless run, whose frames come as
-- fast as they draw, plays the same game however late the driver connects.
local port = tonumber(os.getenv("FIRST_GAME_CONSOLE") or "")
if port then
    local hold
    hold = scheduler:scheduleScriptFunc(function()
        scheduler:unscheduleScriptEntry(hold)
        director:stopAnimation()
        director:getConsole():listenOnTCP(port)
    end, 0, false)
end
