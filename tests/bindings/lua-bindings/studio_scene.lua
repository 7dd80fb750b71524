-- The old UI animations, scene components and the studio readers from Lua:
-- answers, misuse texts, and singletons whose userdata empties when they are
-- destroyed. The test opens the studio and ui modules.

case("CallsAnswerAsScriptsExpect", function()
    local rotated = function()
        local a = ccs.ActionRotationFrame:new() a:setRotation(90)
        local b = ccs.ActionRotationFrame:new() b:setRotation(30)
        return tolua.type(a:getAction(1, b)) .. ' ' .. tolua.type(a:getAction(1, nil))
    end
    for _, c in ipairs({
        {"a plain frame has no action", function() return tostring(ccs.ActionFrame:new():getAction(1)) end, "nil"},
        {"a rotation frame turns relative to its source", rotated, "cc.RotateBy cc.RotateTo"},
        {"tint colour round trip", function()
            local t = ccs.ActionTintFrame:new() t:setColor({r = 1, g = 2, b = 3})
            return t:getColor().r .. t:getColor().g .. t:getColor().b
        end, "123"},
        {"fade opacity round trip", function()
            local f = ccs.ActionFadeFrame:new() f:setOpacity(128)
            return f:getOpacity()
        end, 128},
        {"an empty easing table", function()
            local f = ccs.ActionMoveFrame:new() f:setEasingType(-1) f:setEasingParameter({})
            return tolua.type(f:getAction(1))
        end, "cc.MoveTo"},
        {"an animation nobody loaded", function()
            return tostring(ccs.ActionManagerEx:getInstance():playActionByName('a.json', 'b'))
        end, "nil"},
        {"the manager is one object", function()
            return ccs.ActionManagerEx:getInstance() == ccs.ActionManagerEx:getInstance()
        end, true},
        {"attribute defaults", function()
            local a = ccs.ComAttribute:create()
            return a:getInt('x') .. a:getInt('x', 7) .. '[' .. a:getString('x') .. ']'
        end, "07[]"},
        {"attribute values", function()
            local a = ccs.ComAttribute:create() a:setInt('n', 3)
            return a:getString('n')
        end, "3"},
        {"scene reader version", function() return ccs.SceneReader:sceneReaderVersion() end, "1.0.0.0"},
        {"scene reader target cleared by anything", function()
            local r = ccs.SceneReader:getInstance()
            return tolua.type(r:setTarget(function() end)) .. r:getAttachComponentType()
        end, "ccs.SceneReader0"},
        {"a scene file of another kind", function()
            return tostring(ccs.SceneReader:getInstance():createNodeWithSceneFile('a.txt'))
        end, "nil"},
        {"a render component holding a node", function()
            local n = cc.Node:create()
            local c = ccs.ComRender:create(n, 'r')
            return c:getNode() == n and c:getName()
        end, "r"},
        {"a controller made by new", function() return tolua.type(ccs.ComController:new()) end, "ccs.ComController"},
        {"reader file path", function()
            local g = ccs.GUIReader:getInstance() g:setFilePath('ui/')
            return g:getFilePath()
        end, "ui/"},
    }) do
        local ok, got = pcall(c[2])
        expect_eq(ok and got or "error: " .. tostring(got), c[3], c[1])
    end
end)

case("MisuseRaisesTheFamilyTexts", function()
    for _, c in ipairs({
        {function() ccs.ActionMoveFrame:new():getAction(1, nil) end, member("ccs.ActionMoveFrame:getAction", 2, 1)},
        {function() ccs.ActionFrame:new():getAction({}) end, member("ccs.ActionFrame:getAction", 1, 1)},
        {function() ccs.ActionObject:new():play(5) end, member("ccs.ActionObject:play", 1, 0)},
        {function() ccs.ActionManagerEx:getInstance():playActionByName('a', 'b', 3) end,
         member("ccs.ActionManagerEx:playActionByName", 3, 2)},
        {function() ccs.ComAttribute:create():getFloat('a', 1, 2) end, member("ccs.ComAttribute:getFloat", 3, 1)},
        {function() ccs.ComAudio:create():playEffect({}) end, member("ccs.ComAudio:playEffect", 1, 0)},
        {function() ccs.SceneReader:getInstance():setTarget() end, member("ccs.SceneReader:setTarget", 0, 1)},
    }) do
        expect_error_with(c[2], c[1])
    end
end)

case("DestroyedSingletonsEmptyTheirUserdata", function()
    local m = ccs.ActionManagerEx:getInstance()
    ccs.ActionManagerEx:destroyInstance()
    local g = ccs.GUIReader:getInstance()
    ccs.GUIReader:destroyInstance()
    local r = ccs.SceneReader:getInstance()
    ccs.SceneReader:destroyInstance()
    expect_error(true, function() m:getStudioVersionNumber() end)
    expect_error(true, function() g:getFilePath() end)
    expect_error(true, function() r:getNodeByTag(1) end)
    expect_eq(ccs.SceneReader:getInstance():getNodeByTag(1), nil)
end)
