-- Materials, techniques and passes from Lua: built from the fixture file and
-- from a program state, and their lookups out of range. The test puts the
-- material fixtures on the search path and lends `state`, a program state
-- of a plain program, and the white pixel materials_white.png.

case("MaterialsFromAFileAndFromAProgramState", function()
    local m = cc.Material:createWithFilename("two_techniques.material")
    expect_eq(m:getTechniqueCount(), 2)
    expect_eq(m:getName() .. " " .. m:getTechnique():getName(), "quad lit")
    m:setTechnique("unlit")
    m:setTechnique("nowhere")
    expect_eq(m:getTechnique():getName(), "unlit")
    expect_eq(m:getTechniqueByName("nowhere"), nil)
    expect_eq(#m:getTechniques() .. " " .. tolua.type(m:getTechniques()[2]), "2 cc.Technique")
    expect_eq(cc.Material:createWithFilename("missing.material"), nil)

    local g = cc.Material:createWithGLStateProgram(state)
    expect_eq(g:getTechniqueCount() .. " " .. g:getTechnique():getPassCount(), "1 1")
    expect_eq(tolua.type(g:getTechnique():getPassByIndex(0)), "cc.Pass")
    expect_eq(tolua.type(g:clone()), "cc.Material")
    local p = g:getTechnique():getPassByIndex(0)
    expect_eq(p:getHash(), p:getHash())
    expect_eq(tolua.type(g:getTechnique():getPassByIndex(0):getGLProgramState()), "cc.GLProgramState")
end)

case("OutOfRangeIndicesAndMissingObjects", function()
    local g = cc.Material:createWithGLStateProgram(state)
    local t = g:getTechnique()
    expect_eq(t:getPassByIndex(99), nil)
    expect_eq(t:getPassByIndex(-1), nil)
    expect_eq(t:getPassByIndex(1), nil)
    expect_eq(g:getTechniqueByIndex(1), nil)
    expect_eq(g:getTechniqueByIndex(-2 ^ 40), nil)
    expect_eq(t:getPasses()[2], nil)

    for _, c in ipairs({
        {function() g:addTechnique(t:getPassByIndex(0)) end,
         "invalid arguments in function 'lua_cairn_Material_addTechnique'"},
        {function() t:getPassByIndex(0):bind({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}) end,
         "cc.Pass:bind has wrong number of arguments: 1, was expecting 1 \n"},
    }) do
        local err = error_of(c[1]) or ""
        expect_eq(err:sub(1, #c[2]), c[2])
    end
    -- nil passes null, which adds nothing: the next pass is the second.
    expect_eq(error_of(function() t:addPass(nil) end), nil)
    expect_eq(error_of(function() g:addTechnique(nil) end), nil)
    expect_eq(cc.Material:createWithProperties(nil), nil)
    t:addPass(cc.Pass:createWithGLProgramState(t, state))
    expect_eq(t:getPassCount(), 2)
end)

case("TexturesAreCountedAndParentsAreForgottenWhenTheyDie", function()
    local g = cc.Material:createWithGLStateProgram(state)
    g:retain()
    local tex = cc.Director:getInstance():getTextureCache():addImage('materials_white.png')
    tex:retain()
    local before = tex:getReferenceCount()
    g:setTexture(tex)
    local once = tex:getReferenceCount()
    g:setTexture(tex)
    local twice = tex:getReferenceCount()
    expect_eq(once - before .. ' ' .. twice - once, "1 0")
    g:setTexture(nil)
    expect_eq(tostring(g:getTexture()) .. ' ' .. tex:getReferenceCount() - before, "nil 0")

    -- A parent set from Lua is not retained, and a child never walks up into
    -- a parent that died.
    local parent = cc.Technique:create(nil)
    parent:retain()
    local child = cc.Pass:create(nil)
    child:retain()
    local count = parent:getReferenceCount()
    child:setParent(parent)
    expect_eq(parent:getReferenceCount() - count, 0)
    expect_true(child:getTopmost(nil) == parent)
    parent:release()
    parent = nil
    drainPool()
    expect_true(child:getTopmost(nil) == child)
    expect_eq(error_of(cc.RenderState.bind, child, nil), nil)
    -- A loop of parents would never end a walk up the chain.
    local a = cc.Technique:create(nil)
    local b = cc.Pass:create(a)
    a:setParent(b)
    expect_true(a:getTopmost(nil) == a)
    expect_eq(error_of(function() child:release() g:release() tex:release() end), nil)
end)
