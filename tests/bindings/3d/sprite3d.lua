-- 3D models through the bindings: sprites from the model fixtures, their
-- meshes and materials, bones and attach nodes, clips and the actions that
-- play them, billboards and sky boxes, and the argument errors. The test
-- lends `fixtures`, the fixture folder.

local function model(name) return fixtures .. "3d/" .. name end
local function texturedCube() return cc.Sprite3D:create(model("cube.c3b"), model("checker.png")) end
local function twoMeshes() return cc.Sprite3D:create(model("sprite_parts.c3b")) end
local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
local white = {x = 1, y = 1, z = 1, w = 1}

-- Sprites: empty, from a model, from a model and a texture.
case("SpritesFromModels", function()
    local cube = texturedCube()
    local empty = cc.Sprite3D:create()
    expect_true(tolua.type(empty) == "cc.Sprite3D" and empty:getMeshCount() == 0, "an empty sprite")
    expect_true(empty:getMesh() == nil and empty:getSkeleton() == nil, "an empty sprite has no mesh or skeleton")
    expect_true(cube ~= nil and cube:getMeshCount() == 1, "a sprite from the cube and a texture")
    expect_true(cc.Sprite3D:create(model("nosuch.c3b")) == nil, "an unloadable model gives nil")
end)

-- The meshes come back in order under their class, from key 1.
case("MeshesComeBackInOrder", function()
    local three = twoMeshes()
    expect_true(three ~= nil and three:getMeshCount() == 2, "a model of two meshes")
    local meshes = three:getMeshes()
    expect_true(#meshes == 2 and meshes[1] and meshes[2] and meshes[3] == nil, "getMeshes keys 1 to 2")
    for i = 1, 2 do
        expect_true(tolua.type(meshes[i]) == "cc.Mesh" and meshes[i] == three:getMeshByIndex(i - 1), "mesh " .. i)
    end
    expect_true(three:getMeshByName(meshes[2]:getName()):getName() == meshes[2]:getName(), "getMeshByName")
    expect_true(three:getMesh() == meshes[1], "getMesh is the first mesh")
end)

-- Textures by path and by object; materials for all meshes or for one.
case("TexturesAndMaterials", function()
    local cube = texturedCube()
    local three = twoMeshes()
    expect_true(cube:setTexture(model("checker.png")) == cube, "setTexture by path")
    expect_true(cube:setTexture(cc.Director:getInstance():getTextureCache():addImage(model("checker.png"))) == cube,
        "setTexture by texture")
    local m0 = three:getMaterial(0)

    expect_true(tolua.type(m0) == "cc.Material" or tolua.type(m0) == "cc.Sprite3DMaterial", "getMaterial")
    local own = cc.Sprite3DMaterial:createBuiltInMaterial(0, false)
    expect_true(tolua.type(own) == "cc.Sprite3DMaterial" and own:getMaterialType() == 0, "a built-in material")
    expect_true(three:setMaterial(own, 1) == three, "setMaterial of one mesh")
    expect_true(three:getMaterial(1) == own and three:getMaterial(0) == m0,
        "only mesh 1 takes the material")
    expect_true(three:genMaterial() == three and three:getMaterial(1) ~= own, "genMaterial without an argument")
    expect_true(three:genMaterial(true) == three, "genMaterial with lights")
    expect_true(cc.Sprite3DMaterial:createBuiltInMaterial() == cc.Sprite3DMaterial, "createBuiltInMaterial returns the class")
end)

-- Flags and blending.
case("FlagsAndBlending", function()
    local cube = texturedCube()
    local three = twoMeshes()
    expect_true(cube:setLightMask(0xffffffff) == cube and cube:getLightMask() == 4294967295, "an unsigned light mask")
    expect_true(cube:setForceDepthWrite(true) == cube and cube:isForceDepthWrite() == true, "force depth write")
    expect_true(cube:setBlendFunc({src = 1, dst = 771}) == cube, "setBlendFunc")
    local bf = cube:getBlendFunc()
    expect_true(bf.src == 1 and bf.dst == 771, "getBlendFunc")
    local mesh = three:getMeshByIndex(1)
    expect_true(mesh:setName("m") == mesh and mesh:getName() == "m", "mesh names")
    expect_true(mesh:setVisible(false) == mesh and mesh:isVisible() == false, "mesh visibility")
end)

-- Vertex attributes, a draw into the real renderer, and the mesh parts no
-- module registers (only nil reaches them).
case("VertexAttributesAndDraws", function()
    local three = twoMeshes()
    local mesh = three:getMeshByIndex(1)
    local renderer = cc.Director:getInstance():getRenderer()
    local attrs = mesh:getMeshVertexAttribCount()
    expect_true(attrs >= 1, "the mesh has vertex attributes")
    local a0 = mesh:getMeshVertexAttribute(0)
    expect_true(a0.size == 3 and a0.type == 5126 and a0.vertexAttrib >= 0 and a0.attribSizeBytes == 12, "the position attribute")
    for _, i in ipairs({attrs, -1, 2 ^ 40}) do
        local past = mesh:getMeshVertexAttribute(i)
        expect_true(past.size == 0 and past.vertexAttrib == -1, "attribute " .. tostring(i) .. " is the empty record")
    end
    mesh:setVisible(true)
    expect_true(mesh:draw(renderer, 0, identity, 0, 1, white, false) == mesh, "draw into the renderer")
    expect_true(mesh:draw(nil, 0, identity, 0, 1, white, false) == mesh, "draw without a renderer")
    local bare = cc.Sprite3D:create(model("cube.c3b"))
    local bareMesh = bare:getMesh()
    expect_true(bareMesh:setSkin(nil) == bareMesh and bareMesh:setMeshIndexData(nil) == bareMesh, "nil skin and index data")
    expect_true(bareMesh:getMeshVertexAttribCount() == 0 and bareMesh:getVertexSizeInBytes() == 0, "a mesh without index data")
    expect_true(bareMesh:draw(renderer, 0, identity, 0, 1, white, false) == bareMesh and bare:genMaterial() == bare,
        "a mesh without index data draws nothing and takes materials")
    expect_true(bareMesh:calculateAABB() == bareMesh and bare:getAABB() ~= nil, "and keeps a box")
end)

-- Boxes are the script's own copies, of the box as it is now.
case("BoxesAreTheScriptsOwnCopies", function()
    local placed = cc.Sprite3D:create(model("cube.c3b"))
    local box = placed:getAABB()
    expect_true(tolua.type(box) == "cc.AABB" and not box:isEmpty(), "the box of a model")
    local size = box._max.x - box._min.x
    placed:setPosition3D({x = 100, y = 0, z = 0})
    local moved = placed:getAABB()
    expect_true(math.abs(moved:getCenter().x - 100) < 1e-3 and math.abs(moved._max.x - moved._min.x - size) < 1e-3,
        "a moved sprite's box")
    box:reset()
    expect_true(not placed:getAABB():isEmpty(), "resetting the copy leaves the sprite's box")
    expect_true(cc.Sprite3D:create():getAABB():isEmpty(), "an empty sprite's box is empty")
    placed = nil
    collectgarbage()
    expect_true(not moved:isEmpty() and moved._min.x > 0, "a box outlives the userdata of its sprite")
end)

-- Loads in the background: a model already read calls back within the call.
case("BackgroundLoads", function()
    -- Read once, so the model is in the cache the loads below find it in.
    expect_true(texturedCube() ~= nil, "the model read before the loads")
    local got = {}
    expect_true(cc.Sprite3D:createAsync(model("cube.c3b"), function(s) got[#got + 1] = s end) == cc.Sprite3D,
        "createAsync returns the class")
    expect_true(#got == 1 and tolua.type(got[1]) == "cc.Sprite3D" and got[1]:getMeshCount() == 1, "the cached model's sprite")
    expect_true(cc.Sprite3D:createAsync(model("cube.c3b"), model("checker.png"), function(s) got[#got + 1] = s end)
        == cc.Sprite3D and #got == 2 and got[2]:getMeshCount() == 1, "createAsync with a texture")
    expect_true(cc.Sprite3D:createAsync(model("cube.c3b"), "no handler") == cc.Sprite3D, "a handler that is no function")
end)

-- The model reader: triangles of a file, and bundles of the script's own.
case("ModelReaderAndBundles", function()
    local tris = cc.Bundle3D:getTrianglesList(model("cube.c3b"))
    expect_true(#tris > 0 and #tris % 3 == 0, "triangles come in threes")
    -- The file places its node away from the origin; the triangles are the mesh's own.
    local atOrigin = cc.Sprite3D:create(model("cube.c3b"))
    atOrigin:setPosition3D({x = 0, y = 0, z = 0})
    local cubeBox = atOrigin:getAABB()
    for i = 1, #tris do
        if not cubeBox:containPoint(tris[i]) then
            expect_true(false, "triangle point " .. i .. " lies in the model's box")
            break
        end
    end
    expect_true(#cc.Bundle3D:getTrianglesList(model("nosuch.c3b")) == 0, "no file, no triangles")
    local owned = cc.Bundle3D:new()
    expect_true(tolua.type(owned) == "cc.Bundle3D" and owned:load(model("cube.c3b")) == true, "a bundle made by new loads")
    expect_true(owned:load(model("nosuch.c3b")) == false and owned:clear() == owned, "a failed load and clear")
    local made = cc.Bundle3D:createBundle()
    expect_true(tolua.type(made) == "cc.Bundle3D" and made:load(model("cube.c3t")) == true, "a bundle from createBundle")
    expect_true(cc.Bundle3D:destroyBundle(made) == cc.Bundle3D, "destroyBundle returns the class")
    expect_error_with("invalid 'cobj' in function", function() made:load(model("cube.c3b")) end)
    expect_error_with("invalid arguments in function 'lua_cairn_3d_Bundle3D_destroyBundle'",
        function() cc.Bundle3D:destroyBundle(made) end)
    -- A bundle made by new is the collector's to delete, not destroyBundle's.
    expect_error_with("lua_cairn_3d_Bundle3D_destroyBundle: a bundle made by new belongs to the garbage collector",
        function() cc.Bundle3D:destroyBundle(owned) end)
    expect_true(owned:load(model("cube.c3b")) == true, "a refused bundle still works")
    owned = nil
    collectgarbage()
end)

-- Bones reach scripts and back: an attach node from a bone.
case("BonesAndAttachNodes", function()
    local boned = cc.Sprite3D:create(model("bones3.c3b"))
    expect_true(boned ~= nil, "the three-bone model")
    local skeleton = boned:getSkeleton()
    expect_true(tolua.type(skeleton) == "cc.Skeleton3D" and skeleton:getBoneCount() >= 3, "the skeleton")
    local bone = skeleton:getBoneByName("b1")
    expect_true(tolua.type(bone) == "cc.Bone3D", "a bone comes back as cc.Bone3D")
    expect_true(skeleton:getBoneIndex(bone) >= 0 and skeleton:getBoneByIndex(skeleton:getBoneIndex(bone)) == bone,
        "getBoneIndex of a bone")
    expect_true(skeleton:getBoneByName("none") == nil, "no such bone")
    local attach = cc.AttachNode:create(bone)
    expect_true(tolua.type(attach) == "cc.AttachNode", "an attach node from a bone")
    local held = boned:getAttachNode("b1")
    expect_true(tolua.type(held) == "cc.AttachNode" and boned:getAttachNode("b1") == held, "the sprite's attach node")
    expect_true(boned:removeAttachNode("b1") == boned and boned:removeAllAttachNode() == boned, "removing attach nodes")
end)

-- Clips and the actions that play them.
case("ClipsAndTheirActions", function()
    local boned = cc.Sprite3D:create(model("bones3.c3b"))
    local clip = cc.Animation3D:create(model("bones3.c3b"), "walk")
    expect_true(tolua.type(clip) == "cc.Animation3D" and clip:getDuration() > 0, "a clip by name")
    expect_true(cc.Animation3D:create(model("bones3.c3b")) ~= nil, "the file's first clip")
    expect_true(cc.Animation3D:create(model("bones3.c3b"), "none") == nil, "no such clip")
    local frames = cc.Animate3D:createWithFrames(clip, 0, 30)
    expect_true(tolua.type(frames) == "cc.Animate3D", "createWithFrames with the default rate")
    local play = cc.Animate3D:create(clip)
    expect_true(play:setSpeed(2) == play and play:getSpeed() == 2 and play:setWeight(0.5) == play and play:getWeight() == 0.5,
        "speed and weight")
    expect_true(play:setQuality(1) == play and play:getQuality() == 1, "quality")
    expect_true(play:setKeyFrameUserInfo(3, {name = "step"}) == play, "key-frame user info")
    local before = cc.Animate3D:getTransitionTime()
    expect_true(cc.Animate3D:setTransitionTime(-1) == cc.Animate3D and cc.Animate3D:getTransitionTime() == before,
        "a negative transition time is ignored")
    cc.Animate3D:setTransitionTime(0.2)
    expect_true(math.abs(cc.Animate3D:getTransitionTime() - 0.2) < 1e-6, "transition time 0.2")
    cc.Animate3D:setTransitionTime(before)
    expect_true(boned:runAction(cc.Animate3D:create(clip, 0, 0.5)) ~= nil, "a sprite runs a clip")
end)

-- Billboards and sky boxes.
case("BillboardsAndSkyBoxes", function()
    expect_true(cc.BillBoard:create():getMode() == 0, "a billboard facing the camera")
    expect_true(cc.BillBoard:create(2) == nil, "a number is tried as an image path first, and no image is named 2")
    expect_true(cc.BillBoard:create(model("checker.png"), 1):getMode() == 1, "a billboard from an image and a mode")
    expect_true(cc.BillBoard:create(model("checker.png"), {x = 0, y = 0, width = 2, height = 2}) ~= nil,
        "a billboard from part of an image")
    local faces = {}
    for _, f in ipairs({"px", "nx", "py", "ny", "pz", "nz"}) do faces[#faces + 1] = model("sky_" .. f .. ".png") end
    local unpack = unpack or table.unpack
    local cubeTex = cc.TextureCube:create(unpack(faces))
    expect_true(tolua.type(cubeTex) == "cc.TextureCube", "a cube texture")
    local sky = cc.Skybox:create(unpack(faces))
    expect_true(tolua.type(sky) == "cc.Skybox" and sky:setTexture(cubeTex) == sky, "a sky box")
end)

-- Argument errors, exactly as the scripts see them.
case("ArgumentErrors", function()
    local cube = texturedCube()
    local three = twoMeshes()
    local mesh = three:getMeshByIndex(1)
    local errors = {
        {"cc.Sprite3D:create has wrong number of arguments: 3, was expecting 2",
            function() cc.Sprite3D:create("a", "b", "c") end},
        {"cc.Sprite3D:setTexture has wrong number of arguments: 1, was expecting 1 \n",
            function() cube:setTexture({}) end},
        {"cc.Sprite3D:setMaterial has wrong number of arguments: 0, was expecting 1 \n",
            function() cube:setMaterial() end},
        {"invalid arguments in function 'lua_cairn_3d_Sprite3D_getMaterial'", function() cube:getMaterial({}) end},
        {"cc.Sprite3DMaterial:createBuiltInMaterial has wrong number of arguments: 1, was expecting 2",
            function() cc.Sprite3DMaterial:createBuiltInMaterial(1) end},
        {"invalid arguments in function 'lua_cairn_3d_AttachNode_create'", function() cc.AttachNode:create(cube) end},
        {"cc.Animation3D:create has wrong number of arguments: 0, was expecting 1\n ",
            function() cc.Animation3D:create() end},
        {"cc.Sprite3D:getAABB has wrong number of arguments: 1, was expecting 0 \n", function() cube:getAABB(1) end},
        {"invalid 'cobj' in function 'lua_cairn_3d_Sprite3D_getAABB'", function() cc.Sprite3D.getAABB(nil) end},
        {"cc.Sprite3D:createAsync has wrong number of arguments: 2, was expecting 3",
            function() cc.Sprite3D:createAsync({}, function() end) end},
        {"cc.Sprite3D:createAsync has wrong number of arguments: 0, was expecting 3",
            function() cc.Sprite3D:createAsync() end},
        {"cc.Bundle3D:getTrianglesList has wrong number of arguments: 0, was expecting 1\n ",
            function() cc.Bundle3D:getTrianglesList() end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_getTrianglesList'",
            function() cc.Bundle3D:getTrianglesList({}) end},
        {"cc.Bundle3D:destroyBundle has wrong number of arguments: 0, was expecting 1\n ",
            function() cc.Bundle3D:destroyBundle() end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_destroyBundle'", function() cc.Bundle3D:destroyBundle(nil) end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_loadNodes'", function() cc.Bundle3D:new():loadNodes({}) end},
        {"cc.Bundle3D:loadNodes has wrong number of arguments: 0, was expecting 1 \n",
            function() cc.Bundle3D:new():loadNodes() end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_loadSkinData'",
            function() cc.Bundle3D:new():loadSkinData("id", {}) end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_loadMaterials'",
            function() cc.Bundle3D:new():loadMaterials({}) end},
        {"invalid arguments in function 'lua_cairn_3d_Bundle3D_loadAnimationData'",
            function() cc.Bundle3D:new():loadAnimationData("id", {}) end},
        {"invalid arguments in function 'lua_cairn_3d_Mesh_setSkin'", function() mesh:setSkin({}) end},
        {"invalid arguments in function 'lua_cairn_3d_Mesh_setMeshIndexData'", function() mesh:setMeshIndexData(mesh) end},
        {"invalid arguments in function 'lua_cairn_3d_Mesh_draw'",
            function() mesh:draw(mesh, 0, identity, 0, 1, white, false) end},
        {"cc.Mesh:draw has wrong number of arguments: 1, was expecting 7 \n", function() mesh:draw(renderer) end},
    }
    for _, e in ipairs(errors) do expect_error_with(e[1], e[2]) end
end)

-- The shared model cache: ending it empties what scripts hold of it.
case("ModelCacheEnded", function()
    local cache = cc.Sprite3DCache:getInstance()
    expect_true(tolua.type(cache) == "cc.Sprite3DCache" and cache:removeSprite3DData("none") == cache, "the model cache")
    expect_true(cc.Sprite3DCache:destroyInstance() == cc.Sprite3DCache, "destroyInstance returns the class")
    expect_error_with("invalid 'cobj' in function", function() cache:removeAllSprite3DData() end)
    expect_true(cc.Sprite3D:create(model("cube.c3b")) ~= nil, "models load after the cache is ended")
end)

-- Two numbers blend like the table.
case("BlendFromTwoNumbers", function()
    local cube = texturedCube()
    expect_true(cube:setBlendFunc(770, 771) == cube and cube:getBlendFunc().src == 770 and cube:getBlendFunc().dst == 771,
        "setBlendFunc with two numbers")
    expect_error_with("invalid arguments in function 'lua_cairn_3d_Sprite3D_setBlendFunc'",
        function() cube:setBlendFunc(-1, 0 / 0) end)
    expect_error_with("cc.Sprite3D:setBlendFunc has wrong number of arguments: 3, was expecting 1",
        function() cube:setBlendFunc(1, 2, 3) end)
end)

-- Terrains from a description table.
case("TerrainsFromATable", function()
    local flat = cc.Terrain:create({_heightMapSrc = model("terrain_flat65.png"), _detailMapAmount = 1,
        _detailMaps = {{_detailMapSrc = model("terrain_detail.png"), _detailMapSize = 20}}})
    expect_true(tolua.type(flat) == "cc.Terrain", "a terrain with crack type 1")
    expect_true(flat:getTerrainSize().width == 65, "the height map's size")
    local h = flat:getHeight(0, 0)
    expect_true(type(h) == "number", "one getHeight result")
    local h2, n = flat:getHeight(0, 0, {x = 0, y = 0, z = 0})
    expect_true(h2 == h and type(n) == "table" and n.y ~= nil, "two getHeight results")
    expect_true(select("#", flat:getHeight(0, 0, nil)) == 1, "a nil normal gives the height alone")
    expect_true(flat:getHeight({x = 0, y = 0}) == h, "getHeight by position")
    expect_true(cc.Terrain:create({_heightMapSrc = model("terrain_flat65.png")}, 0) ~= nil, "crack type 0")
    expect_true(cc.Terrain:create({}) == nil, "no height map, no terrain")
    local five = {}
    for i = 1, 6 do five[i] = {_detailMapSrc = model("terrain_detail.png")} end
    expect_true(cc.Terrain:create({_heightMapSrc = model("terrain_flat65.png"), _detailMaps = five, _detailMapAmount = 1e300})
        == nil, "extra detail maps and a huge amount are refused, not written past")
    expect_true(cc.Terrain:create({_heightMapSrc = model("terrain_flat65.png"), _detailMaps = {{}, 5}}) ~= nil,
        "a number as a detail map is skipped")
    expect_error_with("cc.Terrain:create has wrong number of arguments: 0, was expecting 1\n ", function() cc.Terrain:create() end)
    expect_error_with("cc.Terrain:getHeight has wrong number of arguments: 0, was expecting 2 \n", function() flat:getHeight() end)
    expect_error_with("invalid 'cobj' in function 'lua_cairn_3d_Terrain_getHeight'", function() cc.Terrain.getHeight(nil, 1, 2) end)
    -- The terrain's record arguments have no Lua form.
    expect_error_with("invalid arguments in function 'lua_cairn_3d_Terrain_setDetailMap'",
        function() flat:setDetailMap(0, {_detailMapSrc = model("terrain_detail.png")}) end)
    expect_error_with("invalid arguments in function 'lua_cairn_3d_Terrain_initWithTerrainData'",
        function() flat:initWithTerrainData({}, 1) end)
    expect_error_with("cc.Terrain:setDetailMap has wrong number of arguments: 1, was expecting 2 \n",
        function() flat:setDetailMap(0) end)
end)

-- Frame numbers whose difference no int holds, and frame rates that are no
-- number, make no action and no overflow.
case("Animate3DFramesBeyondAnInt", function()
    for _, f in ipairs({{-2 ^ 31, 1, 30}, {0, 2 ^ 31 - 1, 30}, {-2 ^ 31, 2 ^ 31 - 1, 0 / 0}}) do
        cc.Animate3D:createWithFrames(nil, f[1], f[2], f[3])
    end
end)
