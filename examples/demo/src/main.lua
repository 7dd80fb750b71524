-- The demo bundle's entry script: a small scene built from the bindings of
-- layers, sprites of our own sheet (res/sheet.png and res/sheet.plist, made
-- by res/make_sheet.py), a sprite batch, a clipped region, a draw node, a
-- hexagon with a ring moved by a sequence, a frame counter on a label atlas
-- (res/digits.png, res/make_digits.py), a title and a caption,
-- actions that move some of it (src/actions_demo.lua) and particles
-- (src/particles.lua), over a tile map of our own (res/ground.tmx,
-- res/make_tilemap.py), a menu whose items switch scenes through
-- transitions (src/transitions.lua), a physics corner on the scene's
-- world (src/physics_corner.lua), a panel of widgets to click
-- (src/ui_panel.lua), one of controls and a table (src/extension_panel.lua),
-- a swinging skeleton (src/skeleton_demo.lua) and a swinging armature beside
-- key-framed discs (src/armature_demo.lua), and editor scene files
-- (res/make_studio.py): a row of sprites, a panel of widgets, and a list
-- view beside a page view; and a 3D corner seen by a camera of its own
-- (src/corner3d.lua).

release_print("cairn demo: language " .. getCurrentLanguage() .. ", model " .. getPhoneName())

local W, H = 320, 568

local function colour(r, g, b, a)
    return {r = r, g = g, b = b, a = a or 255}
end

local function fcolour(r, g, b, a)
    return {r = r, g = g, b = b, a = a or 1}
end

-- Four shapes of the sheet in a row; each one shows a different setter.
local function addShapes(parent, y)
    local names = {"disc.png", "square.png", "triangle.png", "ring.png"}
    for i, name in ipairs(names) do
        local s = cc.Sprite:createWithSpriteFrameName(name)
        s:setPosition(W * i / 5, y)
        parent:addChild(s)
    end
    parent:getChildren()[2]:setRotation(30)
    parent:getChildren()[3]:setFlippedY(true)
    parent:getChildren()[4]:setScale(1.5)
end

-- A row of small discs drawn as one batch.
local function addBatch(parent, y)
    local batch = cc.SpriteBatchNode:create("res/sheet.png", 8)
    for i = 1, 8 do
        local s = cc.Sprite:createWithSpriteFrameName(i % 2 == 1 and "disc.png" or "ring.png")
        s:setScale(0.6)
        s:setPosition(W * i / 9, y)
        batch:addChild(s)
    end
    parent:addChild(batch)
end

-- Diagonal stripes seen through a round stencil, framed by a drawn ring.
local function addClippedRegion(parent, cx, cy, radius)
    local stencil = cc.DrawNode:create()
    stencil:drawSolidCircle({x = 0, y = 0}, radius, 0, 48, fcolour(1, 1, 1))
    local clip = cc.ClippingNode:create(stencil)
    clip:setPosition(cx, cy)

    local stripes = cc.DrawNode:create()
    for i = -6, 6 do
        local x = i * 24
        local c = i % 2 == 0 and fcolour(0.98, 0.62, 0.2) or fcolour(0.95, 0.95, 0.85)
        stripes:drawTriangle({x = x - radius, y = -radius}, {x = x - radius + 24, y = -radius},
            {x = x + radius + 24, y = radius}, c)
        stripes:drawTriangle({x = x - radius, y = -radius}, {x = x + radius + 24, y = radius},
            {x = x + radius, y = radius}, c)
    end
    clip:addChild(stripes)

    -- A sprite half inside the stencil: only its inner half shows.
    local disc = cc.Sprite:createWithSpriteFrameName("disc.png")
    disc:setScale(2)
    disc:setPosition(radius * 0.8, 0)
    clip:addChild(disc)
    parent:addChild(clip)

    local frame = cc.DrawNode:create(3)
    frame:drawCircle({x = cx, y = cy}, radius + 4, 0, 48, false, fcolour(1, 1, 1))
    parent:addChild(frame)
end

-- Lines, a rectangle, dots, a fat segment and a curve.
local function addDrawing(parent)
    local d = cc.DrawNode:create()
    d:drawRect({x = 12, y = 12}, {x = W - 12, y = H - 12}, fcolour(1, 1, 1, 0.8))
    d:drawLine({x = 12, y = 140}, {x = W - 12, y = 140}, fcolour(0.6, 0.8, 1))
    for i = 1, 7 do
        d:drawDot({x = W * i / 8, y = 40}, 3 + i, fcolour(i / 7, 1 - i / 7, 0.5))
    end
    d:drawSegment({x = 40, y = 90}, {x = W - 40, y = 110}, 5, fcolour(0.3, 0.9, 0.6))
    d:drawQuadBezier({x = 30, y = 60}, {x = W / 2, y = 130}, {x = W - 30, y = 60}, 24, fcolour(1, 0.9, 0.3))
    parent:addChild(d)
end

-- A hexagon drawn from a counted point list, and a ring that travels over
-- it through a two-step sequence.
local function addHexagon(parent)
    local cx, cy, r = W - 60, 200, 22
    local points = {}
    for i = 0, 5 do
        points[#points + 1] = {x = cx + r * math.cos(i * math.pi / 3), y = cy + r * math.sin(i * math.pi / 3)}
    end
    local d = cc.DrawNode:create()
    d:drawPolygon(points, #points, fcolour(0.95, 0.55, 0.2, 0.9), 2, fcolour(1, 1, 1))
    parent:addChild(d)
    local ring = cc.Sprite:createWithSpriteFrameName("ring.png")
    ring:setScale(0.4)
    ring:setPosition(cx - r, cy)
    ring:runAction(cc.Sequence:create(cc.MoveBy:create(0.05, {x = r, y = 0}), cc.MoveBy:create(0.05, {x = r, y = 0})))
    parent:addChild(ring)
end

-- A node that draws with the immediate-mode primitives from its own draw
-- handler, at its place in the render order: a filled rectangle and a ring,
-- right of the hexagon's foot. The node sits at the scene's origin, so its
-- handler draws in scene coordinates.
local function addPrimitives(parent)
    local node = cc.GLNode:create()
    node:registerScriptDrawHandler(function()
        cc.DrawPrimitives.drawSolidRect({x = 266, y = 150}, {x = 282, y = 170}, fcolour(0.35, 0.85, 0.95))
        cc.DrawPrimitives.drawColor4F(1, 0.75, 0.3, 1)
        cc.DrawPrimitives.drawCircle({x = 295, y = 160}, 9, 0, 32, false)
        cc.DrawPrimitives.drawCircle({x = 295, y = 160}, 8, 0, 32, false)
    end)
    parent:addChild(node)
end

-- Frames drawn so far, four digits at the top right.
local function addFrameCounter(parent)
    local counter = cc.LabelAtlas:_create("0000", "res/digits.png", 16, 24, string.byte("0"))
    counter:setPosition(W - 16 * 4 - 20, H - 24 - 18)
    parent:addChild(counter)
    -- The counter's own update: it stops with its scene when a menu item
    -- switches scenes.
    local frames = 0
    counter:scheduleUpdateWithPriorityLua(function()
        frames = frames + 1
        counter:setString(string.format("%04d", frames % 10000))
    end, 0)
end

-- The background: a tile map whose layer draws as one batch.
local function addTileMap(parent)
    local map = cc.TMXTiledMap:create("res/ground.tmx")
    if map then parent:addChild(map) end
end

-- The title in DejaVu Sans Bold with an outline and a shadow, and a caption
-- in the system font under it, left of the physics corner.
local TITLE_X = 115
local function addTitle(parent)
    local title = cc.Label:create()
    if title:setTTFConfig({fontFilePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", fontSize = 30}) then
        title:setString("cairn")
        title:setTextColor(colour(255, 236, 160))
        title:enableOutline(colour(30, 40, 90), 2)
        title:enableShadow(colour(0, 0, 0, 160), {width = 3, height = -3})
        title:setPosition(TITLE_X, H - 92)
        parent:addChild(title)
    else
        release_print("cairn demo: no DejaVu Sans Bold for the title")
    end
    local caption = cc.Label:createWithSystemFont("a small 2D engine, scripted in Lua", "DejaVu Sans", 12)
    caption:setTextColor(colour(230, 240, 255))
    caption:setPosition(TITLE_X, H - 124)
    parent:addChild(caption)
end

local transitions = require("transitions")

-- A menu in the lower left corner: each label item switches to the other
-- scene through its own transition, the disc logs its taps.
local function addMenu(parent)
    local items = {}
    for _, entry in ipairs({{"Fade", "fade"}, {"Slide", "slide"}, {"Page", "pageturn"}, {"Tiles", "tiles"}}) do
        local label = cc.Label:createWithSystemFont(entry[1], "DejaVu Sans", 16)
        local item = cc.MenuItemLabel:create(label)
        item:registerScriptTapHandler(function()
            release_print("cairn demo: menu " .. entry[2])
            transitions.switchScene(entry[2])
        end)
        items[#items + 1] = item
    end
    local disc = cc.MenuItemSprite:create(cc.Sprite:createWithSpriteFrameName("disc.png"),
        cc.Sprite:createWithSpriteFrameName("ring.png"))
    disc:setScale(0.6)
    disc:registerScriptTapHandler(function() release_print("cairn demo: menu disc") end)
    items[#items + 1] = disc
    local menu = cc.Menu:create(unpack(items))
    menu:alignItemsVerticallyWithPadding(2)
    menu:setPosition(36, 228)
    parent:addChild(menu)
end

-- The row of sheet sprites of the editor's scene file (res/studio_row.csb,
-- made by res/make_studio.py), shrunk into the strip under the green discs.
local function addStudioRow(parent)
    local row = cc.CSLoader:createNode("res/studio_row.csb")
    if not row then return end
    row:setScale(0.5)
    row:setPosition(20, 14)
    parent:addChild(row)
end

-- A panel of a button, a check box, a slider and a loading bar from the
-- editor's scene file (res/studio_panel.csb, res/make_studio.py), at half
-- size left of the title; its button,
-- found by name, counts its clicks on the check box's state.
local function addStudioPanel(parent, x, y)
    local panel = cc.CSLoader:createNode("res/studio_panel.csb")
    if not panel then return end
    panel:setScale(0.5)
    panel:setPosition(x, y)
    parent:addChild(panel)
    local go = ccui.Helper:seekWidgetByName(panel, "go")
    local tick = ccui.Helper:seekWidgetByName(panel, "tick")
    if go and tick then
        go:addClickEventListener(function()
            tick:setSelected(not tick:isSelected())
        end)
    end
end

-- A list view of five text rows in "arial" and a two-page page view from
-- the editor's scene file (res/studio_views.csb, res/make_studio.py), under
-- the horizon line.
local function addStudioViews(parent, x, y)
    local views = cc.CSLoader:createNode("res/studio_views.csb")
    if not views then return end
    views:setPosition(x, y)
    parent:addChild(views)
end

local function makeDemoScene()
    local scene = cc.Scene:createWithPhysics() or cc.Scene:create()
    scene:addChild(cc.LayerColor:create(colour(38, 89, 158), W, H))
    addTileMap(scene)
    local band = cc.LayerGradient:create(colour(20, 40, 90), colour(90, 160, 220), {x = 0, y = 1})
    band:changeWidthAndHeight(W, 120)
    band:setPosition(0, H - 120)
    scene:addChild(band)

    local shapes = cc.Node:create()
    scene:addChild(shapes)
    addShapes(shapes, H - 60)
    addBatch(scene, H - 160)
    addClippedRegion(scene, W - 52, 362, 30)
    addDrawing(scene)
    addHexagon(scene)
    addPrimitives(scene)
    addFrameCounter(scene)
    addTitle(scene)
    -- Actions: src/actions_demo.lua.
    require("actions_demo").run(scene, shapes, W)
    require("particles").add(scene, W)
    require("physics_corner").add(scene, 265, 455, 70, 60)
    -- An armature and key-framed discs: src/armature_demo.lua.
    require("armature_demo").add(scene, 36, 112, 236, 146)
    addMenu(scene)
    -- Widgets: src/ui_panel.lua, in the middle of the screen.
    require("ui_panel").add(scene, 66, 148, 160, 244)
    require("extension_panel").add(scene, 166, 8, 148, 104)
    require("skeleton_demo").add(scene, 252, 236)
    addStudioRow(scene)
    addStudioPanel(scene, 4, 456)
    addStudioViews(scene, 46, 100)
    -- Builder, editor-scene and old UI files: src/studio_extras.lua.
    require("studio_extras").add(scene, {banner = {226, 118}, scene = {172, 456}, panel = {176, 112}})
    require("studio_armature").add(scene, 299, 114)
    -- A 3D corner of its own camera: src/corner3d.lua, built once the scene
    -- has been drawn. Its terrain's mip chain and its 3D shaders cost more
    -- than the rest of the scene together, so the first frame goes out
    -- without them and the corner shows from the second.
    local later = cc.Node:create()
    scene:addChild(later)
    later:scheduleUpdateWithPriorityLua(function()
        later:unscheduleUpdate()
        local ok, err = pcall(function() require("corner3d").create(scene, 272, 282, 90) end)
        if not ok then release_print("cairn demo: scene failed: " .. tostring(err)) end
    end, 0)
    return scene
end

local function buildScene()
    local director = cc.Director:getInstance()
    local view = director:getOpenGLView()
    -- Laid out for a 320 x 568 portrait screen, whole on any surface.
    view:setDesignResolutionSize(W, H, 2)
    director:setClearColor(fcolour(0, 0, 0))

    cc.SpriteFrameCache:getInstance():addSpriteFrames("res/sheet.plist")
    transitions.init(makeDemoScene, addMenu)
    director:runWithScene(makeDemoScene())
end

-- Runs `fn` once `frames` frames have been drawn: what no frame shows waits
-- until the whole scene is up (its 3D corner comes with the second frame),
-- so the scene goes out sooner. The scheduler ticks before each frame's
-- drawing, so the tick that sees two frames counted is the third frame's.
local function afterFrames(frames, fn)
    local director = cc.Director:getInstance()
    local scheduler = director:getScheduler()
    local entry
    entry = scheduler:scheduleScriptFunc(function()
        if director:getTotalFrames() < frames then return end
        scheduler:unscheduleScriptEntry(entry)
        fn()
    end, 0, false)
end

-- Storage: src/storage_demo.lua; it only writes to the log.
afterFrames(2, function() require("storage_demo").run() end)

-- The shell puts its launch picture (splash.png, made by
-- res/make_splash.py) over the view once this script has run; like a game,
-- the demo takes it down when its first scene has been drawn. A scene that
-- failed leaves the picture up.
local function removeSplashAfterFirstScene()
    if not LuaObjcBridge then return end
    local director = cc.Director:getInstance()
    local scheduler = director:getScheduler()
    local entry
    entry = scheduler:scheduleScriptFunc(function()
        -- The scheduler runs before the frame's scene switch, so the scene
        -- seen here has been drawn once already.
        if not director:getRunningScene() then return end
        scheduler:unscheduleScriptEntry(entry)
        LuaObjcBridge.callStaticMethod("SplashView", "removeSplashImageView", {})
    end, 0, false)
end

local ok, err = pcall(buildScene)
if ok then
    removeSplashAfterFirstScene()
else
    release_print("cairn demo: scene failed: " .. tostring(err))
end

-- The chime (res/chime.wav, made by res/make_sound.py): played at start and
-- on every touch. A listener with a fixed priority hears touches anywhere.
local function playChime()
    if not ccexp or not ccexp.AudioEngine then return end
    if ccexp.AudioEngine:play2d("res/chime.wav") < 0 then
        release_print("cairn demo: the chime did not play (no audio device?)")
    end
end

local function chimeFailed(err)
    release_print("cairn demo: chime failed: " .. tostring(err))
end

-- Opening the audio device waits for the whole scene.
afterFrames(2, function()
    local ok, err = pcall(playChime)
    if not ok then chimeFailed(err) end
end)

local chimeOk, chimeErr = pcall(function()
    local listener = cc.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function()
        playChime()
        return false
    end, 40)
    cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)
end)
if not chimeOk then chimeFailed(chimeErr) end
