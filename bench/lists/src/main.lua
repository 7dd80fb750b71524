-- Lists mostly outside their clip, in the running engine with its GL: a
-- full-screen vertical list of LONG items (default 1,000) against the same
-- list of 100, jumped to a new percent every frame, in alternating blocks of
-- 20 frames. Each item is a 940 x 40 layout with a solid background and two
-- texts, and by KIND (default text): nothing else ("text"), a nine-sliced
-- button with a title ("button"), an image view ("image"), a check box
-- ("check"), all three ("all"), a bitmap-font text ("bmfont"), a character
-- map text ("atlas") or a text field ("textfield"); or the item is itself a
-- row ("hbox"), a column ("vbox") or a relative box ("relative"). It prints
-- the median ratio of a long list's frame to a short one's over ROUNDS
-- (default 16) pairs of blocks, the median frame times and the draw calls of
-- a frame of each at its top (where both show the same rows), then ends the
-- run:
--   KIND=button build/cairn-app --bundle bench/lists --size 960x640 --frames 3000
--   LONG=3000 KIND=hbox build/cairn-app --bundle bench/lists --size 960x640 --frames 3000
-- bench/ui.cpp's BM_ListFrameOutsideClip measures the same lists on a GL
-- that makes no calls, which leaves only the engine's own part of a frame.
local KIND = os.getenv("KIND") or "text"
local ROUNDS = math.max(1, math.floor(tonumber(os.getenv("ROUNDS") or "") or 16))
local LONG = math.max(100, math.floor(tonumber(os.getenv("LONG") or "") or 1000))
local BLOCK, WARMUP = 20, 10
local IMAGE = "res/bunny.png"
local BOXES = {hbox = ccui.HBox, vbox = ccui.VBox, relative = ccui.RelativeBox}

-- A monotonic wall clock: headless frames run on virtual time.
local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } lists_timespec;
int clock_gettime(int clock, lists_timespec* out);
]]
local timespec = ffi.new("lists_timespec")
local function nowMs()
    ffi.C.clock_gettime(1, timespec) -- CLOCK_MONOTONIC
    return tonumber(timespec.tv_sec) * 1000 + tonumber(timespec.tv_nsec) / 1e6
end

local director = cc.Director:getInstance()
director:getOpenGLView():setDesignResolutionSize(960, 640, 0) -- exact fit

local function listOf(items)
    local list = ccui.ListView:create()
    list:setDirection(1) -- vertical
    list:setContentSize({width = 960, height = 640})
    for i = 0, items - 1 do
        local item = (BOXES[KIND] or ccui.Layout):create()
        item:setContentSize({width = 940, height = 40})
        item:setBackGroundColorType(1) -- solid
        item:setBackGroundColor({r = 40 + i % 5 * 30, g = 60, b = 90})
        local name = ccui.Text:create("Item " .. i, "Arial", 18)
        name:setPosition(120, 20)
        item:addChild(name)
        local value = ccui.Text:create(tostring(i * 37 % 1000) .. " points", "Arial", 18)
        value:setPosition(800, 20)
        item:addChild(value)
        if KIND == "button" or KIND == "all" then
            local button = ccui.Button:create(IMAGE, "", "")
            button:setScale9Enabled(true)
            button:setCapInsets({x = 6, y = 6, width = 14, height = 25})
            button:setContentSize({width = 120, height = 32})
            button:setTitleText("Buy")
            button:setPosition(600, 20)
            item:addChild(button)
        end
        if KIND == "image" or KIND == "all" then
            local image = ccui.ImageView:create(IMAGE)
            image:setPosition(30, 20)
            item:addChild(image)
        end
        if KIND == "check" or KIND == "all" then
            local box = ccui.CheckBox:create(IMAGE, IMAGE)
            box:setSelected(i % 2 == 0)
            box:setPosition(450, 20)
            item:addChild(box)
        end
        if KIND == "bmfont" then
            local text = ccui.TextBMFont:create("abc cab", "res/layout_block.fnt")
            text:setPosition(300, 20)
            item:addChild(text)
        elseif KIND == "atlas" then
            local text = ccui.TextAtlas:create(tostring(i * 7919 % 100000), "res/digits16x24.png", 16, 24, "0")
            text:setPosition(300, 20)
            item:addChild(text)
        elseif KIND == "textfield" then
            local field = ccui.TextField:create("type here", "Arial", 18)
            field:setPosition(300, 20)
            item:addChild(field)
        end
        list:pushBackCustomItem(item)
    end
    return list
end

local scene = cc.Scene:create()
local short, long = listOf(100), listOf(LONG)
scene:addChild(short)
scene:addChild(long)

local function median(values)
    local sorted = {}
    for i, v in ipairs(values) do sorted[i] = v end
    table.sort(sorted)
    return sorted[math.floor(#sorted / 2) + 1]
end

-- Blocks alternate short, long, short, ...; the last two frames show each
-- list at its top and count its draw calls.
local frame, step, block, blockStart = 0, 0, 0, 0
local shortMs, ratios, shortFrames, longFrames = 0, {}, {}, {}
local draws = {}
local function show(list)
    short:setVisible(list == short)
    long:setVisible(list == long)
end
local function update()
    frame = frame + 1
    if frame < WARMUP then return end
    if block > ROUNDS * 2 then
        -- The frame drawn after the previous update is the one counted.
        local at = frame - WARMUP - ROUNDS * 2 * BLOCK
        if at == 1 then
            show(short)
            short:jumpToTop()
        elseif at == 2 then
            draws.short = director:getRenderer():getDrawnBatches()
            show(long)
            long:jumpToTop()
        else
            draws.long = director:getRenderer():getDrawnBatches()
            release_print(string.format(
                "lists %s: %d items cost %.3fx 100 (median of %d, from %.3f to %.3f); " ..
                "%.3f / %.3f ms a frame; draws at the top %d / %d",
                KIND, LONG, median(ratios), #ratios, math.min(unpack(ratios)), math.max(unpack(ratios)),
                median(shortFrames), median(longFrames), draws.short, draws.long))
            os.exit(0)
        end
        return
    end
    if (frame - WARMUP) % BLOCK == 0 then
        local now = nowMs()
        if block > 0 then
            local ms = (now - blockStart) / BLOCK
            if block % 2 == 1 then
                shortMs = ms
                shortFrames[#shortFrames + 1] = ms
            else
                ratios[#ratios + 1] = ms / shortMs
                longFrames[#longFrames + 1] = ms
            end
        end
        block = block + 1
        if block > ROUNDS * 2 then return end
        show(block % 2 == 1 and short or long)
        blockStart = now
    end
    local list = block % 2 == 1 and short or long
    list:jumpToPercentVertical(step * 7 % 101)
    step = step + 1
end

director:getScheduler():scheduleScriptFunc(update, 0, false)
director:runWithScene(scene)
