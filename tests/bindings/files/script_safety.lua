-- GL views from scripts while the Director draws in its own.

local director = cc.Director:getInstance()

case("ViewMadeByAScriptLeavesTheRunningContextCurrent", function()
    cc.GLViewImpl:create("x")
    local kept = cc.GLViewImpl:createWithRect("y", {x = 0, y = 0, width = 16, height = 16})
    kept:retain()
    frames()
    -- The running view still draws, in its own context.
    director:getRunningScene():addChild(cc.LayerColor:create({r = 10, g = 20, b = 30, a = 255}))
    frames()
    expect_true(director:getOpenGLView():isOpenGLReady())
    kept:endToLua()
    frames()
end)

case("RunningViewIsTheDirectorsToEnd", function()
    local view = director:getOpenGLView()
    expect_error("cc.GLView:end: the Director runs this view; end the Director instead", function() view:endToLua() end)
    local other = cc.GLViewImpl:createWithRect("z", {x = 0, y = 0, width = 8, height = 8})
    expect_error("cc.GLView:end: the script ends a view it did not retain", function() other:endToLua() end)
    frames()
    expect_true(director:getOpenGLView() == view)
end)
