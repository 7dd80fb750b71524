-- The family's rules on 3D objects. `dir` holds img.png.

case("BillBoardCreateTriesTheImagePathFirst", function()
    -- A number converts to a path: no image of that name, no billboard.
    expect_eq(cc.BillBoard:create(1), nil)
    local board = cc.BillBoard:create(dir .. "img.png")
    expect_eq(board:getMode(), 0)
    expect_eq(cc.BillBoard:create(dir .. "img.png", 1):getMode(), 1)
    expect_eq(cc.BillBoard:create():getMode(), 0)
    expect_eq(error_of(function() cc.BillBoard:create({}) end), wrong_count("cc.BillBoard:create", 1, 2))
end)

case("SeveralFormCountTexts", function()
    expect_eq(error_of(function() cc.Animate3D:create(nil, 1) end), wrong_count("cc.Animate3D:create", 2, 1))
    expect_eq(error_of(function() cc.Skybox:create("a") end), wrong_count("cc.Skybox:create", 1, 0))
end)

case("NilForAnObjectParameterPassesNull", function()
    expect_eq(cc.Animate3D:create(nil), nil)
    local sprite = cc.Sprite3D:create()
    expect_eq(sprite:setMaterial(nil), sprite)
end)

case("NewMakesTheEmptyObjectOfItsClass", function()
    expect_eq(cc.Skeleton3D:new():getBoneCount(), 0)
    expect_eq(cc.Animation3D:new():getDuration(), 0)
    expect_eq(cc.AttachNode:new():getChildrenCount(), 0)
    expect_eq(tolua.type(cc.Animate3D:new()), "cc.Animate3D")
    local terrain = cc.Terrain:new()
    expect_eq(terrain:reload(), terrain)
    -- Scripts make skeletons with "new" only.
    expect_eq(cc.Skeleton3D.create, nil)
    -- The animation-data record has no Lua form.
    expect_eq(error_of(function() cc.Animation3D:new():init({}) end),
        "invalid arguments in function 'lua_cairn_3d_Animation3D_init'")
end)
