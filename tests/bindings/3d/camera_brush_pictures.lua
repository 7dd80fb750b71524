-- The far depth brush of each camera against what came before it, read back
-- through the engine's own capture. Two cameras: the default one (flag 1)
-- sees a green billboard on the left half, a second one (flag 2, drawn
-- after it) a red billboard on the right half. Billboards draw in the 3D
-- queues, where the depth test is on whatever the Director's setting, at
-- about window depth 0.53 in this projection: each shows only where its
-- camera's brush reset the depth to 1. The brush may leave its quad out
-- only where the renderer's own frame clear left depth 1 and nothing since
-- can have changed it; every case below must give the picture the drawn
-- brush gives.
--
-- The test gives run(node) (runs a 64x64 scene holding the node, node
-- coordinates are pixels from the bottom left), capture() (draws a frame,
-- has the engine capture it, and gives back a pixel(x, y) reader of the
-- file it wrote) and `white`, the path of a white 2x2 image.

local GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_DEPTH_BUFFER_BIT = 0x0B71, 0x0C11, 0x0100
local GL_VERTEX_SHADER, GL_FRAGMENT_SHADER = 0x8B31, 0x8B30
local GL_ARRAY_BUFFER, GL_STATIC_DRAW, GL_FLOAT = 0x8892, 0x88E4, 0x1406
local GL_TRIANGLES, GL_ALWAYS, GL_LESS = 4, 0x0207, 0x0201

local GREEN, RED, BLACK = {0, 255, 0}, {255, 0, 0}, {0, 0, 0}

local function billboard(x, colour, mask)
    -- Facing the view plane (mode 1): the same quad under this camera.
    local b = cc.BillBoard:create(white, 1)
    b:setAnchorPoint({x = 0, y = 0})
    b:setScaleX(16)
    b:setScaleY(32)
    b:setPosition(x, 0)
    b:setColor({r = colour[1], g = colour[2], b = colour[3]})
    b:setCameraMask(mask)
    return b
end

-- A full-screen triangle pair at clip depth z written to depth alone
-- (colour writes off), depth test always, as a script draws.
local program, buffer
local function depthDraw(z)
    if not program then
        local function compile(kind, source)
            local s = gl._createShader(kind)
            gl._shaderSource(s, source)
            gl._compileShader(s)
            return s
        end
        program = gl._createProgram()
        gl._attachShader(program, compile(GL_VERTEX_SHADER, [[
attribute vec2 a_corner;
uniform float u_z;
void main() { gl_Position = vec4(a_corner, u_z, 1.0); }
]]))
        gl._attachShader(program, compile(GL_FRAGMENT_SHADER, [[
precision mediump float;
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
]]))
        gl._bindAttribLocation(program, 0, "a_corner")
        gl._linkProgram(program)
        buffer = gl._createBuffer()
        gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
        gl.bufferData(GL_ARRAY_BUFFER, 12, {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1}, GL_STATIC_DRAW)
    end
    gl._useProgram(program)
    gl.uniform1f(gl._getUniformLocation(program, "u_z"), z)
    gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
    gl.enableVertexAttribArray(0)
    gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0)
    gl.colorMask(0, 0, 0, 0)
    gl.enable(GL_DEPTH_TEST)
    gl.depthFunc(GL_ALWAYS)
    gl.depthMask(1)
    gl.drawArrays(GL_TRIANGLES, 0, 6)
    gl.depthFunc(GL_LESS)
    gl.disable(GL_DEPTH_TEST)
    gl.colorMask(1, 1, 1, 1)
    gl._bindBuffer(GL_ARRAY_BUFFER, 0)
end

-- The scene: the two billboards, the second camera, and what the case adds
-- to the default camera's pass.
local function scene(c)
    local root = cc.Node:create()
    root:addChild(billboard(0, GREEN, 1))
    root:addChild(billboard(32, RED, 2))
    local second = cc.Camera:create()
    second:setCameraFlag(2)
    second:setDepth(1)
    root:addChild(second)
    if c.script then
        local node = cc.GLNode:create()
        node:registerScriptDrawHandler(c.script)
        root:addChild(node)
    end
    if c.content then root:addChild(c.content()) end
    return root
end

local function expect_colour(px, x, y, want, note)
    local r, g, b = px(x, y)
    expect_true(math.abs(r - want[1]) <= 3 and math.abs(g - want[2]) <= 3 and math.abs(b - want[3]) <= 3,
                string.format("%s: (%d, %d) is %d,%d,%d, expected %d,%d,%d", note, x, y, r, g, b, want[1], want[2],
                              want[3]))
end

-- A blue sprite in front (z 10) over the right half of the window.
local function blueSpriteInFront()
    local s = cc.Sprite:create(white)
    s:setAnchorPoint({x = 0, y = 0})
    s:setScaleX(16)
    s:setScaleY(32)
    s:setPosition(32, 0)
    s:setPositionZ(10)
    s:setColor({r = 0, g = 0, b = 255})
    return s
end

local cases = {
    -- Only the engine's calls: the frame's clear left depth 1, so both
    -- brushes may be left out, and both billboards show.
    {name = "nothing but the engine", left = GREEN, right = RED},
    -- The script writes depth 0.25 (clip -0.5) over the whole window in the
    -- first pass; the second brush must put it back to 1, or the red
    -- billboard behind 0.25 is hidden (black).
    {name = "a script's depth draw", script = function() depthDraw(-0.5) end, left = GREEN, right = RED},
    -- The same through a clear of the script's own.
    {name = "a script's depth clear", script = function()
        gl.depthMask(1)
        gl.clearDepthf(0.25)
        gl.clear(GL_DEPTH_BUFFER_BIT)
        gl.clearDepthf(1)
    end, left = GREEN, right = RED},
    -- A clear depth of 0.25 left from before the frame: the frame's own
    -- clear then leaves 0.25, and the first brush must reset it for the
    -- green billboard.
    {name = "a clear depth left before the frame", before = function() gl.clearDepthf(0.25) end,
     after = function() gl.clearDepthf(1) end, left = GREEN, right = RED},
    -- A scissored depth clear to 0.25 over the right half, then a depth range
    -- of (0, 0.75) left on: the second brush writes 0.75 everywhere, which
    -- the red billboard (at about 0.4 in that range) passes.
    {name = "a script's scissor and depth range", script = function()
        gl.enable(GL_SCISSOR_TEST)
        gl.scissor(32, 0, 32, 64)
        gl.depthMask(1)
        gl.clearDepthf(0.25)
        gl.clear(GL_DEPTH_BUFFER_BIT)
        gl.clearDepthf(1)
        gl.disable(GL_SCISSOR_TEST)
        gl.depthRangef(0, 0.75)
    end, after = function() gl.depthRangef(0, 1) end, left = GREEN, right = RED},
    -- A render texture drawn into in the first pass, cleared to depth 0.25:
    -- its own buffer, not the window's; the picture is unchanged.
    {name = "a render texture in between", content = function()
        local rt = cc.RenderTexture:create(16, 16)
        local inside = cc.Sprite:create(white)
        -- Kept by the hidden render texture, drawn only into it.
        rt:addChild(inside)
        local node = cc.Node:create()
        node:scheduleUpdateWithPriorityLua(function()
            rt:beginWithClear(0, 0, 0, 1, 0.25)
            inside:visit()
            rt:endToLua()
        end, 0)
        node:addChild(rt)
        rt:setVisible(false)
        return node
    end, left = GREEN, right = RED},
    -- With the Director's depth test on, a blue sprite in front (z 10) over
    -- the right half of the first pass writes its depth; the second brush
    -- must clear it for the red billboard to show over it.
    {name = "the Director's depth test on", depthTest = true, content = blueSpriteInFront, left = GREEN, right = RED},
    -- The same sprite with the test off writes no depth: the second brush
    -- may be left out and the red billboard still covers the blue.
    {name = "the Director's depth test off", content = blueSpriteInFront, left = GREEN, right = RED},
}

case("EachCameraBrushGivesTheDrawnPicture", function()
    local director = cc.Director:getInstance()
    for _, c in ipairs(cases) do
        director:setDepthTest(c.depthTest == true)
        run(scene(c))
        -- Twice: the first frame of a case follows the last one's, the
        -- second only itself.
        for pass = 1, 2 do
            if c.before then c.before() end
            local px = capture()
            if c.after then c.after() end
            if expect_true(px ~= nil, c.name .. ": a capture") then
                expect_colour(px, 16, 32, c.left, c.name .. ", frame " .. pass .. ", first camera")
                expect_colour(px, 48, 32, c.right, c.name .. ", frame " .. pass .. ", second camera")
            end
        end
    end
    director:setDepthTest(false)
    expect_eq(gl.getError(), 0)
end)

-- Without its brush the second camera keeps the first pass's depth: the
-- script's 0.25 hides the red billboard, which shows the cases above test
-- what they mean to.
case("WithoutTheSecondBrushTheScriptDepthHides", function()
    local root = scene({script = function() depthDraw(-0.5) end})
    for _, child in ipairs(root:getChildren()) do
        if tolua.type(child) == "cc.Camera" then child:setBackgroundBrush(cc.CameraBackgroundBrush:createNoneBrush()) end
    end
    run(root)
    local px = capture()
    if expect_true(px ~= nil, "a capture") then
        expect_colour(px, 16, 32, GREEN, "first camera")
        expect_colour(px, 48, 32, BLACK, "second camera, behind the script's depth")
    end
end)
