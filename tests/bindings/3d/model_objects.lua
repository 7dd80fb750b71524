-- Meshes and model caches that scripts make with "new": a mesh with no data
-- takes every call without drawing anything, and a cache of its own leaves
-- the shared one (the one sprites use) alone. `dir` is a temporary folder.

-- A model file that only the cache can still give once it is gone.
local function cachedModel(name)
    local path = dir .. name
    local from = assert(io.open(fixtures .. "3d/cube.c3b", "rb"))
    local to = assert(io.open(path, "wb"))
    to:write(from:read("*a"))
    from:close()
    to:close()
    local sprite = cc.Sprite3D:create(path)
    expect_true(sprite ~= nil, "the model loads")
    os.remove(path)
    return path
end

case("NewMeshHasNothingToDraw", function()
    local mesh = cc.Mesh:new()
    expect_eq(tolua.type(mesh), "cc.Mesh")
    expect_eq(mesh:getName(), "")
    expect_eq(mesh:getVertexSizeInBytes(), 0)
    expect_eq(mesh:getMeshVertexAttribCount(), 0)
    expect_eq(mesh:getMeshVertexAttribute(0).size, 0)
    expect_eq(mesh:getMaterial(), nil)
    expect_eq(mesh:isVisible(), true)
end)

case("EveryCallOnANewMeshIsSafe", function()
    local mesh = cc.Mesh:new()
    local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    local white = {x = 1, y = 1, z = 1, w = 1}
    expect_eq(mesh:calculateAABB(), mesh)
    expect_eq(mesh:draw(nil, 0, identity, 0, 1, white, false), mesh)
    expect_eq(mesh:setMaterial(nil), mesh)
    expect_eq(mesh:getMaterial(), nil, "nil keeps the mesh without material")
    for _, call in ipairs({
        function() return mesh:setMeshIndexData(nil) end,
        function() return mesh:setSkin(nil) end,
        -- a material whose one pass has no program state
        function() return mesh:setGLProgramState(nil) end,
        function() return mesh:draw(nil, 0, identity, 0, 1, white, false) end,
        function() return mesh:setBlendFunc({src = 1, dst = 0}) end,
        function() return mesh:setForce2DQueue(true) end,
        function() return mesh:setName("bare") end,
        function() return mesh:setVisible(false) end,
    }) do
        expect_eq(call(), mesh)
    end
    expect_eq(mesh:getName(), "bare")
    expect_eq(mesh:isVisible(), false)
    expect_eq(mesh:getBlendFunc().src, 1)

    -- A material of a loaded model, then a program state: still nothing to
    -- draw, since the mesh has no vertices.
    local model = cc.Sprite3D:create(fixtures .. "3d/cube.c3b")
    local material = model:getMesh():getMaterial()
    expect_eq(mesh:setMaterial(material), mesh)
    expect_eq(mesh:getMaterial(), material)
    mesh:setVisible(true)
    expect_eq(mesh:draw(nil, 0, identity, 0, 1, white, true), mesh)
    local state = material:getTechnique():getPassByIndex(0):getGLProgramState()
    expect_eq(mesh:setGLProgramState(state), mesh)
    expect_true(mesh:getMaterial() ~= nil and mesh:getMaterial() ~= material, "a material made of the state")
    expect_eq(mesh:setBlendFunc({src = 770, dst = 771}), mesh)
    expect_eq(mesh:calculateAABB(), mesh)
    expect_eq(mesh:getVertexSizeInBytes(), 0)
end)

case("NewMeshIsAutoreleased", function()
    local kept = cc.Mesh:new()
    kept:retain()
    local dropped = cc.Mesh:new()
    drainPool()
    expect_eq(kept:getName(), "")
    expect_error_with("invalid 'cobj'", function() dropped:getName() end)
    kept:release()
end)

case("NewCacheIsOneOfItsOwn", function()
    local shared = cc.Sprite3DCache:getInstance()
    local own = cc.Sprite3DCache:new()
    expect_eq(tolua.type(own), "cc.Sprite3DCache")
    expect_true(own ~= shared, "not the shared cache")
    expect_eq(cc.Sprite3DCache:getInstance(), shared)

    local path = cachedModel("kept.c3b")
    expect_eq(own:removeAllSprite3DData(), own)
    expect_eq(own:removeSprite3DData(path), own)
    own = nil
    collectgarbage()
    collectgarbage()
    expect_true(cc.Sprite3D:create(path) ~= nil, "the shared cache still has the model")
    shared:removeSprite3DData(path)
    expect_eq(cc.Sprite3D:create(path), nil, "once the shared cache lets it go, the model is gone")
end)

case("DestroyingTheSharedCacheLeavesOwnCaches", function()
    local own = cc.Sprite3DCache:new()
    local shared = cc.Sprite3DCache:getInstance()
    cc.Sprite3DCache:destroyInstance()
    expect_error_with("invalid 'cobj'", function() shared:removeAllSprite3DData() end)
    expect_eq(own:removeAllSprite3DData(), own)
    -- destroyInstance is static: called through a cache of its own, it
    -- still ends only the shared one.
    shared = cc.Sprite3DCache:getInstance()
    own:destroyInstance()
    expect_error_with("invalid 'cobj'", function() shared:removeAllSprite3DData() end)
    expect_eq(own:removeSprite3DData("x"), own)
    local path = cachedModel("again.c3b")
    expect_true(cc.Sprite3D:create(path) ~= nil, "a new shared cache serves sprites")
    cc.Sprite3DCache:getInstance():removeAllSprite3DData()
    for _ = 1, 50 do cc.Sprite3DCache:new() end
    collectgarbage()
    collectgarbage()
end)
