-- Builder documents from Lua: what the reader, animation-manager and proxy
-- classes answer and the texts of their misuse. The test puts the builder
-- fixtures on the search path and lends a manager `m`, a reader `r`, a
-- proxy `p` and a reader of the proxy `lr`. Cases run in order on them.

case("CallsAnswerAsScriptsExpect", function()
    for _, c in ipairs({
        {"a new manager has no sequences", function() return #m:getSequences() end, "0"},
        {"unknown sequence id", function() return m:getSequenceId('none') end, "-1"},
        {"unknown sequence duration", function() return m:getSequenceDuration('none') end, "0"},
        {"nothing runs yet", function() return m:getRunningSequenceName() end, "nil"},
        {"a reader has its manager", function() return tolua.type(r:getActionManager()) end, "cc.CCBAnimationManager"},
        {"nil clears the manager", function() r:setActionManager(nil) return r:getActionManager() end, "nil"},
        {"a manager set is the one read", function() r:setActionManager(m) return r:getActionManager() == m end, "true"},
        {"an empty sequence list", function() m:setSequences({}) return #m:getSequences() end, "0"},
        {"document control events in order", function() m:addDocumentCallbackControlEvents(4) m:addDocumentCallbackControlEvents(1) return table.concat(m:getDocumentCallbackControlEvents(), ' ') end, "4 1"},
        {"document callback names in order", function() m:addDocumentCallbackName('b') m:addDocumentCallbackName('a') return table.concat(m:getDocumentCallbackNames(), ' ') end, "b a"},
        {"owner outlet names in order", function() r:addOwnerOutletName('x') r:addOwnerOutletName('y') return table.concat(r:getOwnerOutletNames(), ' ') end, "x y"},
        {"debug returns self", function() return m:debug() == m end, "true"},
        {"the root container size", function() m:setRootContainerSize({width = 3, height = 4}) return m:getRootContainerSize().width + m:getRootContainerSize().height end, "7"},
        {"the controller name", function() m:setDocumentControllerName('Ctl') return m:getDocumentControllerName() end, "Ctl"},
        {"the proxy is its own type", function() return tolua.type(p) end, "cc.CCBProxy"},
        {"a proxy reader", function() return tolua.type(p:createCCBReader()) end, "cc.CCBReader"},
        {"an empty file name", function() return p:readCCBFromFile('', p:createCCBReader()) end, "nil"},
        {"a failed read", function() return p:readCCBFromFile('missing', p:createCCBReader()) end, "nil"},
        {"a non-size parent size returns nothing", function() return select('#', lr:load('keyframes', nil, 5)) end, "0"},
        {"a non-string name returns nothing", function() return select('#', lr:load({})) end, "0"},
        {"load with a parent size", function() return tolua.type(lr:load('keyframes', p, {width = 10, height = 10})) end, "cc.Sprite"},
        {"a gradient layer", function() return p:getNodeTypeName(cc.LayerGradient:create()) end, "cc.LayerGradient"},
        {"an atlas font item", function() return p:getNodeTypeName(cc.MenuItemAtlasFont:new()) end, "cc.MenuItemAtlasFont"},
        {"an unlisted node", function() return p:getNodeTypeName(cc.Node:create()) end, "No Support"},
        {"no node", function() return p:getNodeTypeName(nil) end, "nil"},
        -- Objects of another class count as nil.
        {"a manager passed as the reader", function() return p:readCCBFromFile('keyframes', m) end, "nil"},
        {"a reader passed as the node", function() return p:getNodeTypeName(r) end, "nil"},
        -- Reads with no document behind them, and the nil-only arguments.
        {"readUTF8 without a document", function() return r:readUTF8() end, ""},
        {"readUTF8 after a whole document", function() lr:load('keyframes') return lr:readUTF8() end, ""},
        {"sound keyframes without a sequence", function() return r:readSoundKeyframesForSeq(nil) end, "false"},
        {"callback keyframes without a sequence", function() return r:readCallbackKeyframesForSeq(nil) end, "false"},
        {"a sound channel of nil", function() return m:actionForSoundChannel(nil) end, "nil"},
        {"a callback channel of nil", function() return m:actionForCallbackChannel(nil) end, "nil"},
        {"a nil parent reader", function() return tolua.type(cc.CCBReader:new(nil)) end, "cc.CCBReader"},
        {"a reader stays usable after the reads", function() lr:readUTF8() lr:readCallbackKeyframesForSeq(nil) return tolua.type(lr:load('keyframes')) end, "cc.Sprite"},
    }) do
        expect_eq(tostring(c[2]()), c[3], c[1])
    end
end)

-- The error text of each call ("" when it succeeds).
case("MisuseRaisesTheFamilyTexts", function()
    for i, c in ipairs({
        {function() r:setActionManager(1) end, invalid("lua_cairn_scenebuilder_CCBReader_setAnimationManager")},
        {function() r:getActionManager(1) end, member("cc.CCBReader:getAnimationManager", 1, 0)},
        {function() m:setSequences('x') end, invalid("lua_cairn_scenebuilder_CCBAnimationManager_setSequences")},
        -- Sequences have no Lua class, so no object passes as one.
        {function() m:setSequences({cc.Node:create()}) end, invalid("lua_cairn_scenebuilder_CCBAnimationManager_setSequences")},
        {function() cc.CCBReader:new(1, 2, 3, 4, 5) end, member("cc.CCBReader:CCBReader", 5, 0)},
        {function() cc.CCBReader:new(1) end, member("cc.CCBReader:CCBReader", 1, 0)},
        {function() cc.CCBAnimationManager:new(1) end, member("cc.CCBAnimationManager:CCBAnimationManager", 1, 0)},
        {function() m:getSequenceId() end, member("cc.CCBAnimationManager:getSequenceId", 0, 1)},
        {function() cc.CCBReader:setResolutionScale() end, "cc.CCBReader:setResolutionScale has wrong number of arguments: 0, was expecting 1\n "},
        {function() cc.CCBProxy:create(1) end, "cc.CCBProxy:create function of CCBProxy has wrong number of arguments: 1, was expecting 0\n"},
        {function() p:createCCBReader(1) end, "cc.CCBProxy:createCCBReader function of CCBProxy  has wrong number of arguments: 1, was expecting 0\n"},
        {function() p:readCCBFromFile('x') end, "cc.CCBReader:readCCBFromFile function of CCBProxy  has wrong number of arguments: 1, was expecting 2\n"},
        {function() p:getNodeTypeName() end, " cc.CCBProxy:getNodeTypeName has wrong number of arguments: 0, was expecting 1\n"},
        {function() p:setCallback(nil) end, " cc.CCBProxy:setCallback has wrong number of arguments: 1, was expecting 2\n"},
        {function() r:load() end, "cc.CCBReader:load has wrong number of arguments: 0, was expecting 1\n"},
        {function() m:setCallFuncForLuaCallbackNamed(nil) end, "cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed has wrong number of arguments: 1, was expecting 2\n"},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "call " .. i)
    end
end)
