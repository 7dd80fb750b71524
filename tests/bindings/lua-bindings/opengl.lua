-- GL nodes on Mesa: the draw handler's arguments and replacement, a
-- triangle drawn with the "gl" table, the primitives drawn inside a handler,
-- and what the engine draws after a handler that changed GL state behind its
-- back. The test gives show(node) (runs a 64x64 scene holding the node, node
-- coordinates are pixels from the bottom left), frame() (draws one frame)
-- and pixel(x, y) (r, g, b, a read back).

local GL_VERTEX_SHADER, GL_FRAGMENT_SHADER = 0x8B31, 0x8B30
local GL_ARRAY_BUFFER, GL_STATIC_DRAW, GL_FLOAT = 0x8892, 0x88E4, 0x1406
local GL_TRIANGLES, GL_BLEND, GL_ZERO, GL_ONE = 4, 0x0BE2, 0, 1
local GL_COMPILE_STATUS, GL_LINK_STATUS = 0x8B81, 0x8B82

local function expect_error_starting(prefix, fn, note)
    local e = error_of(fn)
    expect_true(e ~= nil and e:sub(1, #prefix) == prefix, (note or prefix) .. ": " .. tostring(e))
end

local function expect_colour(x, y, r, g, b, note)
    local pr, pg, pb = pixel(x, y)
    local ok = math.abs(pr - r) <= 3 and math.abs(pg - g) <= 3 and math.abs(pb - b) <= 3
    expect_true(ok, string.format("%s: (%d, %d) is %d,%d,%d, expected %d,%d,%d", note or "pixel", x, y, pr, pg, pb, r,
                                  g, b))
end

local function lit(x0, y0, x1, y1)
    for y = y0, y1 do
        for x = x0, x1 do
            local r, g, b = pixel(x, y)
            if r + g + b > 0 then return true end
        end
    end
    return false
end

local function compile(kind, source)
    local shader = gl._createShader(kind)
    gl._shaderSource(shader, source)
    gl._compileShader(shader)
    expect_eq(gl._getShaderParameter(shader, GL_COMPILE_STATUS), 1, gl._getShaderInfoLog(shader))
    return shader
end

case("TheHandlerGetsTheMatrixAndFlagsAndCanBeReplaced", function()
    local node = cc.GLNode:create()
    local first, second = 0, 0
    local matrix, flags
    node:registerScriptDrawHandler(function(m, f)
        first = first + 1
        matrix, flags = m, f
    end)
    show(node)
    expect_eq(first, 1)
    expect_eq(type(matrix), "table")
    local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    for i = 1, 16 do expect_eq(matrix[i], identity[i], "matrix entry " .. i) end
    expect_eq(matrix[17], nil)
    expect_eq(type(flags), "number")

    node:registerScriptDrawHandler(function() second = second + 1 end)
    frame()
    expect_eq(first, 1, "the first handler was replaced")
    expect_eq(second, 1)
    node:unregisterScriptDrawHandler()
    frame()
    expect_eq(first + second, 2, "nothing is called after unregistering")

    expect_error_starting("error in function 'registerScriptDrawHandler'.",
                          function() node:registerScriptDrawHandler(nil) end)
    expect_error_starting("error in function 'registerScriptDrawHandler'.",
                          function() node:registerScriptDrawHandler(1) end)
    expect_error_starting("error in function 'unregisterScriptDrawHandler'.",
                          function() node:unregisterScriptDrawHandler(1) end)
    expect_error_starting("error in function 'create'.", function() cc.GLNode:create(1) end)
end)

-- The handler draws a triangle over the lower left half with its own
-- program, buffer and attribute, then leaves blending in a state that would
-- hide the layer drawn after it, and the colour attribute disabled. The layer
-- must come out right in every frame.
case("AScriptTriangleAndTheLayerDrawnAfterIt", function()
    local program, buffer, colourAt
    local node = cc.GLNode:create()
    node:registerScriptDrawHandler(function()
        if not program then
            local vs = compile(GL_VERTEX_SHADER, [[
attribute vec2 a_corner;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); }
]])
            local fs = compile(GL_FRAGMENT_SHADER, [[
precision mediump float;
uniform vec4 u_colour;
void main() { gl_FragColor = u_colour; }
]])
            program = gl._createProgram()
            gl._attachShader(program, vs)
            gl._attachShader(program, fs)
            gl._bindAttribLocation(program, 0, "a_corner")
            gl._linkProgram(program)
            expect_eq(gl._getProgramParameter(program, GL_LINK_STATUS), 1, gl._getProgramInfoLog(program))
            colourAt = gl._getUniformLocation(program, "u_colour")
            buffer = gl._createBuffer()
            gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
            gl.bufferData(GL_ARRAY_BUFFER, 6, {-1, -1, 1, -1, -1, 1}, GL_STATIC_DRAW)
        end
        gl._useProgram(program)
        gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
        gl.disable(GL_BLEND)
        gl.enableVertexAttribArray(0)
        for i = 1, 7 do gl.disableVertexAttribArray(i) end
        gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0)
        gl.uniform4fv(colourAt, 1, 4, {0.25, 0.5, 0.75, 1})
        gl.drawArrays(GL_TRIANGLES, 0, 3)
        gl._bindBuffer(GL_ARRAY_BUFFER, 0)
        gl.enable(GL_BLEND)
        gl.blendFunc(GL_ZERO, GL_ONE)
    end)
    local root = cc.Node:create()
    root:addChild(node)
    local layer = cc.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 16, 16)
    layer:setPosition(44, 44)
    root:addChild(layer)
    show(root)
    for f = 1, 3 do
        expect_colour(8, 8, 64, 128, 191, "inside the triangle, frame " .. f)
        expect_colour(30, 50, 0, 0, 0, "outside the triangle, frame " .. f)
        expect_colour(52, 52, 0, 0, 255, "the layer after the node, frame " .. f)
        frame()
    end
    expect_eq(gl.getError(), 0)
end)

-- Between two primitives the handler switches to a program of its own: the
-- second primitive still draws with the primitives' program.
case("PrimitivesInsideAHandler", function()
    local node = cc.GLNode:create()
    local red
    node:registerScriptDrawHandler(function()
        if not red then
            red = gl._createProgram()
            gl._attachShader(red, compile(GL_VERTEX_SHADER, "attribute vec4 a_p; void main() { gl_Position = a_p; }"))
            gl._attachShader(red, compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }"))
            gl._linkProgram(red)
        end
        cc.DrawPrimitives.drawSolidRect({x = 2, y = 2}, {x = 14, y = 14}, {r = 0, g = 1, b = 0, a = 1})
        gl._useProgram(red)
        cc.DrawPrimitives.drawSolidRect({x = 2, y = 50}, {x = 14, y = 62}, {r = 0, g = 0, b = 1, a = 1})
        cc.DrawPrimitives.drawColor4B(255, 0, 0, 255)
        -- No scales: a circle, as wide as it is high.
        cc.DrawPrimitives.drawCircle({x = 40, y = 40}, 16, 0, 64, false)
    end)
    show(node)
    expect_colour(8, 8, 0, 255, 0, "the solid rectangle")
    expect_colour(8, 56, 0, 0, 255, "the rectangle after the handler's own program")
    expect_colour(20, 20, 0, 0, 0, "beside the rectangle")
    expect_true(lit(55, 38, 57, 42), "the circle reaches x + 16")
    expect_true(lit(38, 55, 42, 57), "the circle reaches y + 16")
    expect_true(not lit(38, 38, 42, 42), "the circle is not filled")
end)
