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

case("PathsLongerThanAnyFileAreNotSearched", function()
    -- Kept, each would make every lookup build paths of its length.
    local fu = cc.FileUtils:getInstance()
    local paths, orders = fu:getOriginalSearchPaths(), fu:getSearchResolutionsOrder()
    local long = string.rep("x", 5000)
    local said = logged(function()
        fu:addSearchPath(long)
        fu:addSearchResolutionsOrder(long, true)
        fu:setSearchPaths({"a/", long})
        fu:setSearchResolutionsOrder({long, "hd/"})
    end)
    expect_true(said:find("names no file", 1, true) ~= nil, said)
    for _, list in ipairs({fu:getSearchPaths(), fu:getSearchResolutionsOrder()}) do
        for _, p in ipairs(list) do expect_true(#p < 4096, #p .. " bytes") end
    end
    expect_eq(#fu:getSearchResolutionsOrder(), 2, "hd/ and the empty folder")
    expect_eq(fu:fullPathForFilename(string.rep("y", 5000)), "")
    expect_eq(fu:isFileExist("/" .. string.rep("y", 5000)), false)
    fu:setSearchPaths(paths)
    fu:setSearchResolutionsOrder(orders)
end)
