-- The studio module from Lua: what the generated "ccs" and loader classes
-- answer, the texts of their misuse, the class chains, and foreign
-- receivers refused.

case("CallsAnswerAsScriptsExpect", function()
    for _, c in ipairs({
        {"alpha keeps the low byte", function() f = ccs.AlphaFrame:create() f:setAlpha(300) return f:getAlpha() end, "44"},
        {"alpha of -1", function() f = ccs.AlphaFrame:create() f:setAlpha(-1) return f:getAlpha() end, "255"},
        {"a clone keeps its kind", function() return tolua.type(ccs.PositionFrame:create():clone()) end, "ccs.PositionFrame"},
        {"setScale writes both", function() f = ccs.ScaleFrame:create() f:setScale(2) return f:getScaleX() + f:getScaleY() end, "4"},
        {"position from a partial table", function() f = ccs.PositionFrame:create() f:setPosition({x = 3}) return f:getX() .. ' ' .. f:getY() end, "3 0"},
        {"inner action type of a new frame", function() return ccs.InnerActionFrame:create():getInnerActionType() end, "2"},
        {"event frame create enters when passed", function() return ccs.EventFrame:create():isEnterWhenPassed() end, "true"},
        {"event frame new does not", function() return ccs.EventFrame:new():isEnterWhenPassed() end, "false"},
        {"blend function default", function() b = ccs.BlendFuncFrame:create():getBlendFunc() return b.src .. ' ' .. b.dst end, "1 771"},
        {"the last-frame callback is cleared", function() a = ccs.ActionTimeline:create() return a:setLastFrameCallFunc(function() end) == a end, "true"},
        {"a timeline's frames", function() t = ccs.Timeline:create() f = ccs.VisibleFrame:create() t:addFrame(f) return tolua.type(t:getFrames()[1]) .. ' ' .. tostring(t:getFrames()[1] == f) end, "ccs.VisibleFrame true"},
        {"a clip round trip", function() a = ccs.ActionTimeline:create() a:addAnimationInfo({name = 'walk', startIndex = 0, endIndex = 30}) i = a:getAnimationInfo('walk') return tostring(a:IsAnimationInfoExists('walk')) .. i.name .. i.startIndex .. i.endIndex end, "truewalk030"},
        {"an empty clip", function() a = ccs.ActionTimeline:create() a:addAnimationInfo({}) return a:IsAnimationInfoExists('') end, "true"},
        {"a clip named by a number has no name", function() a = ccs.ActionTimeline:create() a:addAnimationInfo({name = 5, startIndex = '2', endIndex = 3}) i = a:getAnimationInfo('') return tostring(a:IsAnimationInfoExists('5')) .. ' ' .. i.startIndex .. ' ' .. i.endIndex end, "false 0 3"},
        {"timeline data tag", function() return ccs.ActionTimelineData:create(5):getActionTag() end, "5"},
        {"timeline node without root", function() return ccs.ActionTimelineNode:create(nil, nil):getRoot() end, "nil"},
        {"bone node defaults", function() b = ccs.BoneNode:create() return b:getDebugDrawLength() .. ' ' .. b:getDebugDrawWidth() end, "50 20"},
        {"bone node length truncates", function() b = ccs.BoneNode:create(40) b:setDebugDrawLength(40.7) return b:getDebugDrawLength() end, "40"},
        {"a skeleton reaches bone functions", function() return #ccs.SkeletonNode:create():getChildBones() end, "0"},
        {"a new skeleton has no bones", function() return next(ccs.SkeletonNode:create():getAllSubBonesMap()) end, "nil"},
        {"extension data tag", function() c = ccs.ComExtensionData:create() c:setActionTag(7) return c:getActionTag() end, "7"},
        {"extension data instance type", function() return tolua.type(ccs.ComExtensionData:createInstance()) end, "ccs.ComExtensionData"},
        {"a bone's decorative displays", function() b = ccs.Bone:create('b') b:addDisplay(ccs.SpriteDisplayData:create(), 0) return #b:getDisplayManager():getDecorativeDisplayList() end, "0"},
        {"an armature without bones", function() return next(ccs.Armature:create():getBoneDic()) end, "nil"},
        {"an armature's bones by name", function() a = ccs.Armature:create() a:addBone(ccs.Bone:create('b7'), '') return tolua.type(a:getBoneDic().b7) .. ' ' .. tostring(a:getBone('b7') == a:getBoneDic().b7) end, "ccs.Bone true"},
        {"an unknown bone", function() return ccs.Armature:create():getBone('none') end, "nil"},
        {"a name and nil are the two-argument form", function() return (pcall(ccs.Armature.create, ccs.Armature, 'x', nil)) end, "true"},
        {"the texture name", function() return ccs.DisplayData:changeDisplayToTexture('a.b.png') end, "a.b"},
        {"a movement count", function() d = ccs.AnimationData:create() m = ccs.MovementData:create() d:addMovement(m) return d:getMovementCount() end, "1"},
        {"colour without alpha", function() d = ccs.BaseData:create() d:setColor({r = 1, g = 2, b = 3}) return d:getColor().a end, "255"},
        {"the bone flag", function() b = ccs.Bone:create() b:setIgnoreMovementBoneData(true) return b:getIgnoreMovementBoneData() end, "true"},
        {"a bone made by new has no tween", function() b = ccs.Bone:new() return tostring(b:getTween()) .. tostring(b:getDisplayManager()) end, "nilnil"},
        -- Calls that need the tween or displays do nothing on such a bone.
        {"a bare bone takes no display", function() b = ccs.Bone:new() b:addDisplay(cc.Node:create(), 0) b:updateZOrder() b:changeDisplayWithIndex(0, true) b:removeDisplay(0) b:setBoneData(ccs.BoneData:create()) return tostring(b:getDisplayRenderNode()) .. b:getDisplayRenderNodeType() end, "nil3"},
        {"an armature refuses a bare bone", function() a = ccs.Armature:create() a:addBone(ccs.Bone:new(), '') return next(a:getBoneDic()) end, "nil"},
        {"the loader singleton", function() return tolua.type(cc.CSLoader:getInstance()) end, "cc.CSLoader"},
        {"a loader of Lua's own", function() return tolua.type(cc.CSLoader:new()) end, "cc.CSLoader"},
        {"the timeline cache singleton", function() return tolua.type(ccs.ActionTimelineCache:getInstance()) end, "ccs.ActionTimelineCache"},
        {"an unknown timeline suffix", function() return ccs.ActionTimelineCache:createAction('a.txt') end, "nil"},
        {"a timeline of a number name", function() return select('#', cc.CSLoader:createTimeline({})) end, "0"},
    }) do
        expect_eq(tostring(c[2]()), c[3], c[1])
    end
end)

-- A timeline that does not parse, or a JSON file that is missing, is an
-- empty action (duration 0, speed 1, no timelines) that the script can run
-- at once; the cache keeps it like any other, and says nothing.
case("TimelinesThatDoNotParseAreEmptyActions", function()
    local cache = ccs.ActionTimelineCache:getInstance()
    local node = cc.Node:create()
    local log = logged(function()
        for _, get in ipairs({
            function() return cache:createActionFromContent("bad.json", "{\"action\": ") end,
            function() return cache:createActionFromJson("no/such/one.json") end,
            function() return cache:loadAnimationActionWithFile("no/such/two.json") end,
            function() return cache:createAction("no/such/three.ExportJson") end,
        }) do
            local action = get()
            expect_eq(tolua.type(action), "ccs.ActionTimeline")
            expect_eq(action:getDuration() .. " " .. action:getTimeSpeed() .. " " .. #action:getTimelines(), "0 1 0")
            node:runAction(action)
            action:gotoFrameAndPlay(0, false)
        end
    end)
    frames(2)
    expect_eq(log, "", "nothing is reported")
    expect_eq(cache:createActionFromContent("bad.json", "{\"action\": {\"duration\": 9}}"):getDuration(), 0,
              "the empty action is the one cached")
end)

-- The error text of each call ("" when it succeeds).
case("MisuseRaisesTheFamilyTexts", function()
    for i, c in ipairs({
        {function() ccs.ActionTimeline:create():gotoFrameAndPlay(0, 'x') end, member("ccs.ActionTimeline:gotoFrameAndPlay", 2, 4)},
        {function() ccs.ActionTimeline:create():gotoFrameAndPlay() end, member("ccs.ActionTimeline:gotoFrameAndPlay", 0, 4)},
        {function() ccs.BoneNode:create('x') end, wrong_count("ccs.BoneNode:create", 1, 0)},
        {function() ccs.Armature:create('a', nil, 3) end, wrong_count("ccs.Armature:create", 3, 2)},
        {function() ccs.ArmatureDataManager:getInstance():addArmatureFileInfo({}) end, member("ccs.ArmatureDataManager:addArmatureFileInfo", 1, 1)},
        {function() ccs.ActionTimeline:create():setLastFrameCallFunc() end, member("ccs.ActionTimeline:setLastFrameCallFunc", 0, 1)},
        {function() ccs.Timeline:create(1) end, static("ccs.Timeline:create", 1, 0)},
        {function() ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create()) end, member("ccs.Timeline:insertFrame", 1, 2)},
        {function() ccs.Bone:create():removeFromParent() end, member("ccs.Bone:removeFromParent", 0, 1)},
        {function() ccs.Skin:create(1, 2) end, wrong_count("ccs.Skin:create", 2, 0)},
        {function() ccs.ArmatureAnimation:new():play('a', 1, 2, 3) end, member("ccs.ArmatureAnimation:play", 4, 1)},
        {function() ccs.VisibleFrame:create():setVisible('x') end, invalid("lua_cairn_studio_VisibleFrame_setVisible")},
        {function() ccs.FrameData:create():copy(ccs.DisplayData:create()) end, invalid("lua_cairn_studio_FrameData_copy")},
        {function() ccs.ActionTimelineCache:createAction() end, static("ccs.ActionTimelineCache:createAction", 0, 1)},
        {function() cc.CSLoader:getInstance(1) end, static("cc.CSLoader:getInstance", 1, 0)},
        {function() cc.CSLoader:createNodeWithVisibleSize({}) end, wrong_count("cc.CSLoader:createNodeWithVisibleSize", 1, 1)},
        {function() ccs.CustomGUIReader:create('A', function() end) end, wrong_count("ccs.CustomGUIReader:create", 2, 3)},
        -- nil passes null, which the engine answers without a script error;
        -- indexes outside the list are refused.
        {function() ccs.ActionTimeline:create():addTimeline(nil) end, ""},
        {function() ccs.ActionTimeline:create():removeTimeline(nil) end, ""},
        {function() ccs.Timeline:create():addFrame(nil) end, ""},
        {function() ccs.Timeline:create():removeFrame(nil) end, ""},
        {function() ccs.Timeline:create():insertFrame(nil, 0) end, invalid("lua_cairn_studio_Timeline_insertFrame")},
        {function() ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create(), 1) end, "ccs.Timeline:insertFrame: argument #2 is out of range (0 to 0)"},
        {function() ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create(), -1) end, "ccs.Timeline:insertFrame: argument #2 is out of range (0 to 0)"},
        {function() ccs.BoneNode:create():addSkin(nil, true) end, ""},
        {function() ccs.Armature:create():addBone(nil, '') end, ""},
        {function() ccs.Armature:create():changeBoneParent(nil, '') end, ""},
        {function() ccs.Armature:create():removeBone(nil, true) end, ""},
        {function() ccs.Armature:create():setAnimation(nil) end, ""},
        {function() ccs.Skin:create():setBone(nil) end, ""},
        {function() ccs.ArmatureAnimation:new():init(nil) end, ""},
        {function() ccs.ArmatureAnimation:create(nil) end, ""},
        {function() ccs.ComExtensionData:new():getActionTag() end, "ccs.ComExtensionData:getActionTag: the component has no tag until init"},
        {function() ccs.ComExtensionData:new():setActionTag(3) end, "ccs.ComExtensionData:setActionTag: the component has no tag until init"},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "call " .. i)
    end
end)

-- Each class reaches the functions of its base through the class chain.
case("ClassesReachTheirBases", function()
    for i, c in ipairs({
        {function() return ccs.SkeletonNode:create() end, "getChildBones"},  -- ccs.BoneNode
        {function() return ccs.RotationSkewFrame:create() end, "getSkewX"},  -- ccs.SkewFrame
        {function() return ccs.RotationSkewFrame:create() end, "setFrameIndex"},  -- ccs.Frame
        {function() return ccs.ArmatureDisplayData:create() end, "copy"},  -- ccs.DisplayData
        {function() return ccs.ParticleDisplayData:create() end, "retain"},  -- cc.Ref
        {function() return ccs.BoneData:create() end, "getColor"},  -- ccs.BaseData
        {function() return ccs.FrameData:create() end, "setColor"},  -- ccs.BaseData
        {function() return ccs.Skin:create() end, "getTexture"},  -- cc.Sprite
        {function() return ccs.Armature:create() end, "setPosition"},  -- cc.Node
        {function() return ccs.Bone:create() end, "setPosition"},  -- cc.Node
        {function() return ccs.BatchNode:create() end, "addChild"},  -- cc.Node
        {function() return ccs.ActionTimeline:create() end, "getTag"},  -- cc.Action
        {function() return ccs.ActionTimelineNode:create(nil, nil) end, "addChild"},  -- cc.Node
        {function() return ccs.ComExtensionData:create() end, "getName"},  -- cc.Component
        {function() return ccs.Timeline:create() end, "retain"},  -- cc.Ref
        {function() return ccs.ActionTimelineData:create(1) end, "retain"},  -- cc.Ref
        {function() return ccs.DisplayManager:new() end, "retain"},  -- cc.Ref
    }) do
        local o = c[1]()
        expect_eq(type(o[c[2]]), "function", tolua.type(o) .. " " .. c[2])
    end
end)

-- A foreign receiver is refused by every kind of function: generated,
-- hand-written in a table, and added after registration.
case("ForeignReceiversRaiseInsteadOfCrashing", function()
    tex = cc.Director:getInstance():getTextureCache()
    s = cc.Sprite:create()
    for i, call in ipairs({
        function() ccs.Armature.getBone(tex, 'a') end,
        function() ccs.Timeline.insertFrame(s, ccs.VisibleFrame:create(), 0) end,
        function() ccs.ActionTimeline.getAnimationInfo(s, 'a') end,
        function() ccs.ComExtensionData.getActionTag(s) end,
        function() ccs.ArmatureAnimation.setMovementEventCallFunc(s, function() end) end,
        function() ccs.ActionTimeline.setFrameEventCallFunc(tex, function() end) end,
        function() ccs.Bone.getIgnoreMovementBoneData(nil) end,
        function() ccs.ArmatureDataManager.addArmatureFileInfoAsync(s, 'a', function() end) end,
        function() ccs.ActionTimelineCache.purge(s) end,
        function() cc.CSLoader.createNodeWithFlatBuffersFile(tex, 'a') end,
    }) do
        expect_error(true, call, "call " .. i)
    end
end)

-- A destroyed singleton's userdata is emptied: calls through it raise, and
-- getInstance makes a new one.
case("DestroyedSingletonsEmptyTheirUserdata", function()
    local c = ccs.ActionTimelineCache:getInstance()
    ccs.ActionTimelineCache:destroyInstance()
    local l = cc.CSLoader:getInstance()
    local c2 = ccs.ActionTimelineCache:getInstance()
    cc.CSLoader:destroyInstance()
    local m = ccs.ArmatureDataManager:getInstance()
    ccs.ArmatureDataManager:destroyInstance()
    expect_error(true, function() m:isAutoLoadSpriteFile() end)
    expect_error(true, function() c:purge() end)
    expect_error(true, function() c2:purge() end, "the loader takes the cache along")
    expect_error(true, function() l:createNodeWithFlatBuffersFile('x') end)
    expect_true(ccs.ActionTimelineCache:getInstance() ~= nil)
end)
