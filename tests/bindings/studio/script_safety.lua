-- Bones, armatures and timeline nodes relinked by scripts; frames run
-- between a link and the read that follows it.

case("BoneForgetsAnArmatureThatDied", function()
    local loose = ccs.Bone:create("loose")
    loose:retain()
    loose:setArmature(ccs.Armature:create())
    -- A bone replaced by one of the same name leaves the armature's lists.
    local arm = ccs.Armature:create()
    local first = ccs.Bone:create("b")
    first:retain()
    arm:addBone(first, "")
    arm:addBone(ccs.Bone:create("b"), "")
    frames()
    expect_eq(loose:getArmature(), nil)
    expect_eq(first:getArmature(), nil)
    loose:release()
    first:release()
end)

case("BonesCannotBeEachOthersChild", function()
    local a, b = ccs.Bone:create("a"), ccs.Bone:create("b")
    a:addChildBone(b)
    b:addChildBone(a)
    expect_true(a:getParentBone() == nil and b:getParentBone() == a)
    -- A parent that does not hold the bone is refused.
    local c = ccs.Bone:create("c")
    c:retain()
    c:setParentBone(ccs.Bone:create("d"))
    frames()
    expect_eq(c:getParentBone(), nil)
    c:release()
end)

case("TimelineNodeKeepsItsRootAndTimeline", function()
    local atn = ccs.ActionTimelineNode:create(nil, nil)
    atn:retain()
    atn:setRoot(cc.Node:create())
    atn:setActionTimeline(ccs.ActionTimeline:create())
    frames()
    expect_eq(tolua.type(atn:getRoot()) .. " " .. tolua.type(atn:getActionTimeline()), "cc.Node ccs.ActionTimeline")
    atn:setRoot(atn)
    expect_eq(tolua.type(atn:getRoot()), "cc.Node")
    atn:release()
end)

-- Frames and timelines linked by hand to what does not hold them: a node, a
-- timeline or an action that dies first.
case("FramesAndTimelinesForgetWhatDiedBeforeThem", function()
    local rotation, texture = ccs.RotationFrame:create(), ccs.TextureFrame:create()
    local event, timeline = ccs.EventFrame:create(), ccs.Timeline:create()
    local held = {rotation, texture, event, timeline}
    for _, o in ipairs(held) do o:retain() end
    rotation:setNode(cc.Node:create())
    rotation:setTimeline(ccs.Timeline:create())
    texture:setNode(cc.Sprite:create())
    timeline:addFrame(event)
    timeline:setActionTimeline(ccs.ActionTimeline:create())
    frames()
    expect_eq(rotation:getNode(), nil)
    expect_eq(rotation:getTimeline(), nil)
    expect_eq(texture:getNode(), nil)
    expect_eq(timeline:getActionTimeline(), nil)
    rotation:apply(0.5)
    texture:apply(0.5)
    timeline:gotoFrame(0)
    for _, o in ipairs(held) do o:release() end
end)

-- Any int reaches the frame, which keeps a number no curve names (and eases
-- it as sine in-out); a number no int holds is refused.
case("TweenTypeIsAnyInt", function()
    local f = ccs.RotationFrame:create()
    for _, kept in ipairs({5, 31, 16384, -2 ^ 31, 2 ^ 31 - 1}) do
        f:setTweenType(kept)
        expect_eq(f:getTweenType(), kept)
    end
    for _, bad in ipairs({2 ^ 53, 2 ^ 31, -2 ^ 31 - 1, 0 / 0, math.huge}) do
        expect_error("invalid arguments in function 'lua_cairn_studio_Frame_setTweenType'",
                     function() f:setTweenType(bad) end, tostring(bad))
    end
    expect_eq(f:getTweenType(), 2 ^ 31 - 1)
end)

case("ArmatureLinksOnlyToWhatHoldsIt", function()
    local arm = ccs.Armature:create()
    arm:retain()
    arm:setParentBone(ccs.Bone:create("elsewhere"))
    arm:setBatchNode(ccs.BatchNode:create())
    frames()
    expect_eq(arm:getParentBone(), nil)
    expect_eq(arm:getBatchNode(), nil)
    -- A batch node that lets its armatures go, however, leaves none pointing at it.
    local batch = ccs.BatchNode:create()
    batch:addChild(arm)
    expect_true(arm:getBatchNode() == batch)
    batch:removeAllChildren()
    frames()
    expect_eq(arm:getBatchNode(), nil)
    local held = ccs.BatchNode:create()
    held:addChild(arm)
    held = nil
    frames()
    expect_eq(arm:getBatchNode(), nil)
    arm:release()
end)

-- Readers made by scripts live as long as the GUI reader and the object
-- factory hold them, and no longer: the leak checker at exit sees any that
-- stays behind.
case("ScriptReadersAreFreedWithTheirHolders", function()
    local function widget() return ccui.Widget:create() end
    local made = {
        ccs.CustomGUIReader:create("Probe", widget, function() end),
        -- the same class name again: the first stays in the factory
        ccs.CustomGUIReader:create("Probe", widget, function() end),
        ccs.CustomGUIReader:create("NoHandlers", 1, "x"),
        ccs.CustomGUIReader:create(7, nil, nil),
    }
    for _, r in ipairs(made) do expect_eq(tolua.type(r), "ccs.CustomGUIReader") end
    ccs.GUIReader:destroyInstance()
    ccs.CustomGUIReader:create("AfterReset", widget, nil)
    frames()
end)

case("BoneRefusesItselfAsItsDisplay", function()
    local arm = ccs.Armature:create()
    local bone = ccs.Bone:create("b")
    arm:addBone(bone, "")
    bone:addDisplay(bone, 0)
    bone:addDisplay(arm, 1)
    bone:changeDisplayWithIndex(0, true)
    bone:setColor({r = 10, g = 20, b = 30})
    expect_true(bone:getDisplayRenderNode() ~= bone)
    -- A display of its own is taken.
    bone:addDisplay(cc.Sprite:create(), 0)
    bone:changeDisplayWithIndex(0, true)
    expect_eq(tolua.type(bone:getDisplayRenderNode()), "cc.Sprite")
    frames()
end)

case("DisplayManagerForgetsABoneThatDied", function()
    local dm = ccs.DisplayManager:new()
    dm:retain()
    dm:init(ccs.Bone:create("b"))
    frames()
    dm:addDisplay(ccs.ParticleDisplayData:create(), 0)
    dm:addDisplay(ccs.SpriteDisplayData:create(), 1)
    dm:changeDisplayWithIndex(1, true)
    frames()
    dm:release()
end)

-- A nested armature's bones follow its parent bone, and outlive it when a
-- script keeps the armature; here the bone's displays are set up again
-- first, so its death does not unlink the armature.
case("BonesForgetAParentBoneOfTheirArmatureThatDied", function()
    local inner = ccs.Armature:create()
    inner:retain()
    local outer = ccs.Armature:create()
    local holder = ccs.Bone:create("holder")
    outer:addBone(holder, "")
    holder:addDisplay(inner, 0)
    holder:changeDisplayWithIndex(0, true)
    expect_true(inner:getParentBone() == holder, "the bone that shows the armature")
    inner:addBone(ccs.Bone:create("b"), "")
    holder:getDisplayManager():init(holder)
    outer, holder = nil, nil
    frames()
    expect_eq(inner:getParentBone(), nil)
    inner:update(1 / 60)
    inner:release()
end)

-- A manager set up again empties its list; the display it shows stays
-- valid until another is chosen.
case("DisplayManagerSetUpAgainKeepsWhatItShows", function()
    local dm = ccs.DisplayManager:new()
    local bone = ccs.Bone:create("b")
    dm:retain()
    bone:retain()
    dm:init(bone)
    dm:addDisplay(ccs.SpriteDisplayData:create(), 0)
    dm:changeDisplayWithIndex(0, true)
    dm:init(bone)
    frames()
    dm:addDisplay(ccs.SpriteDisplayData:create(), 0)
    dm:changeDisplayWithIndex(-1, true)
    dm:changeDisplayWithIndex(0, true)
    expect_eq(dm:getCurrentDisplayIndex(), 0)
    frames()
    dm:release()
    bone:release()
end)

-- Files nested far past anything an editor writes (made here: 90,000 open
-- brackets): each reader logs why and gives nothing (the timeline cache an
-- empty action), and the stack holds.
case("DeeplyNestedJsonFilesGiveNothing", function()
    local deep = string.rep("[", 90000) .. string.rep("]", 90000)
    local dir = cc.FileUtils:getInstance():getWritablePath()
    local function write(name, text)
        local f = assert(io.open(dir .. name, "wb"))
        f:write(text)
        f:close()
        return dir .. name
    end
    local armature = write("deep_armature.ExportJson", '{"armature_data": [{"name": "deep", "bone_data": ' .. deep .. '}]}')
    local log = logged(function() ccs.ArmatureDataManager:getInstance():addArmatureFileInfo(armature) end)
    expect_true(log:find("deep_armature.ExportJson: arrays and objects nested too deeply", 1, true) ~= nil, log)
    expect_eq(ccs.ArmatureDataManager:getInstance():getArmatureData("deep"), nil, "no armature data")

    local timeline = write("deep_timeline.json", '{"action": {"duration": 10, "timelines": ' .. deep .. '}}')
    local action
    log = logged(function() action = ccs.ActionTimelineCache:createAction(timeline) end)
    expect_eq(action:getDuration() .. " " .. action:getTimeSpeed(), "0 1", "a timeline that does not parse is empty")
    expect_true(log:find("deep_timeline.json cannot be loaded: arrays and objects nested too deeply", 1, true) ~= nil, log)
end)

case("TimelineTweensOnlyBetweenFramesOfOneKind", function()
    -- A script may put frames of any kind into one timeline.
    local node = cc.Node:create()
    local kinds = {ccs.AlphaFrame, ccs.ColorFrame, ccs.PositionFrame, ccs.ScaleFrame, ccs.SkewFrame,
                   ccs.RotationFrame, ccs.RotationSkewFrame, ccs.AnchorPointFrame}
    for _, kind in ipairs(kinds) do
        local timeline = ccs.Timeline:create()
        local first = kind:create()
        first:setFrameIndex(0)
        first:setTween(true)
        local other = ccs.PlayableFrame:create()
        other:setFrameIndex(10)
        timeline:addFrame(first)
        timeline:addFrame(other)
        timeline:setNode(node)
        timeline:stepToFrame(0)
        timeline:stepToFrame(5)
    end
    local a, b = ccs.AlphaFrame:create(), ccs.AlphaFrame:create()
    a:setAlpha(0)
    a:setTween(true)
    b:setAlpha(200)
    b:setFrameIndex(10)
    local timeline = ccs.Timeline:create()
    timeline:addFrame(a)
    timeline:addFrame(b)
    timeline:setNode(node)
    timeline:stepToFrame(0)
    timeline:stepToFrame(5)
    expect_eq(node:getOpacity(), 100, "two frames of one kind still tween")
end)
