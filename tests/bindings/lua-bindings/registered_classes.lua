-- Every Lua class the modules register, by module table: a class that goes
-- missing (a table entry dropped, a registration that stops running) or
-- appears unasked fails here by name. The test opens every module the shell
-- opens at launch.

-- The classes of one module table: its entries that are the registered
-- class tables of their own names.
local function registered(module)
    local reg, out = debug.getregistry(), {}
    for k, v in pairs(_G[module] or {}) do
        if type(k) == "string" and type(v) == "table" and rawequal(reg[module .. "." .. k], v) then out[#out + 1] = k end
    end
    table.sort(out)
    return out
end

local function words(text)
    local out = {}
    for w in text:gmatch("%S+") do out[#out + 1] = w end
    table.sort(out)
    return out
end

local expected = {
    cc = words([[
        AABB Action ActionCamera ActionEase ActionFloat ActionInstant ActionInterval ActionManager ActionTween
        AmbientLight Animate Animate3D Animation Animation3D AnimationCache AnimationFrame Application AssetsManager
        AssetsManagerEx AsyncTaskPool AtlasNode AttachNode AutoPolygon BaseLight BezierBy BezierTo BillBoard Blink
        Bone3D Bundle3D CCBAnimationManager CCBProxy CCBReader CSLoader CallFunc Camera CameraBackgroundBrush
        CameraBackgroundColorBrush CameraBackgroundDepthBrush CameraBackgroundSkyBoxBrush CardinalSplineBy
        CardinalSplineTo CatmullRomBy CatmullRomTo ClippingNode ClippingRectangleNode Component ComponentLua Console
        Control ControlButton ControlColourPicker ControlHuePicker ControlPotentiometer
        ControlSaturationBrightnessPicker ControlSlider ControlStepper ControlSwitch Decrypt DelayTime Device
        DirectionLight Director DrawNode EaseBackIn EaseBackInOut EaseBackOut EaseBezierAction EaseBounce
        EaseBounceIn EaseBounceInOut EaseBounceOut EaseCircleActionIn EaseCircleActionInOut EaseCircleActionOut
        EaseCubicActionIn EaseCubicActionInOut EaseCubicActionOut EaseElastic EaseElasticIn EaseElasticInOut
        EaseElasticOut EaseExponentialIn EaseExponentialInOut EaseExponentialOut EaseIn EaseInOut EaseOut
        EaseQuadraticActionIn EaseQuadraticActionInOut EaseQuadraticActionOut EaseQuarticActionIn
        EaseQuarticActionInOut EaseQuarticActionOut EaseQuinticActionIn EaseQuinticActionInOut EaseQuinticActionOut
        EaseRateAction EaseSineIn EaseSineInOut EaseSineOut Event EventAcceleration EventAssetsManagerEx
        EventController EventCustom EventDispatcher EventFocus EventKeyboard EventListener EventListenerAcceleration
        EventListenerAssetsManagerEx EventListenerController EventListenerCustom EventListenerFocus
        EventListenerKeyboard EventListenerMouse EventListenerPhysicsContact EventListenerPhysicsContactWithBodies
        EventListenerPhysicsContactWithGroup EventListenerPhysicsContactWithShapes EventListenerTouchAllAtOnce
        EventListenerTouchOneByOne EventMouse EventTouch FadeIn FadeOut FadeOutBLTiles FadeOutDownTiles
        FadeOutTRTiles FadeOutUpTiles FadeTo FileUtils FiniteTimeAction FlipX FlipX3D FlipY FlipY3D Follow GLNode
        GLProgram GLProgramCache GLProgramState GLView GLViewImpl Grid3D Grid3DAction GridAction GridBase Hide Image
        JumpBy JumpTiles3D JumpTo Label LabelAtlas LabelBMFont LabelTTF Layer LayerColor LayerGradient
        LayerMultiplex LayerRadialGradient Lens3D Liquid Manifest Material Menu MenuItem MenuItemAtlasFont
        MenuItemFont MenuItemImage MenuItemLabel MenuItemSprite MenuItemToggle Mesh MotionStreak MotionStreak3D
        MoveBy MoveTo NavMesh NavMeshAgent NavMeshObstacle Node NodeGrid OBB OrbitCamera PUParticleSystem3D
        PageTurn3D ParallaxNode ParticleBatchNode ParticleData ParticleExplosion ParticleFire ParticleFireworks
        ParticleFlower ParticleGalaxy ParticleMeteor ParticleRain ParticleSmoke ParticleSnow ParticleSpiral
        ParticleSun ParticleSystem ParticleSystem3D ParticleSystemQuad Pass Physics3D6DofConstraint
        Physics3DComponent Physics3DConeTwistConstraint Physics3DConstraint Physics3DHingeConstraint Physics3DObject
        Physics3DPointToPointConstraint Physics3DRigidBody Physics3DShape Physics3DSliderConstraint Physics3DWorld
        PhysicsBody PhysicsContact PhysicsContactPostSolve PhysicsContactPreSolve PhysicsJoint PhysicsJointDistance
        PhysicsJointFixed PhysicsJointGear PhysicsJointGroove PhysicsJointLimit PhysicsJointMotor PhysicsJointPin
        PhysicsJointRatchet PhysicsJointRotaryLimit PhysicsJointRotarySpring PhysicsJointSpring PhysicsShape
        PhysicsShapeBox PhysicsShapeCircle PhysicsShapeEdgeBox PhysicsShapeEdgeChain PhysicsShapeEdgePolygon
        PhysicsShapeEdgeSegment PhysicsShapePolygon PhysicsSprite3D PhysicsWorld Place PointLight PolygonInfo
        ProgressFromTo ProgressTimer ProgressTo Properties ProtectedNode Ray Ref RemoveSelf RenderState
        RenderTexture Renderer Repeat RepeatForever ReuseGrid Ripple3D RotateBy RotateTo ScaleBy ScaleTo Scene
        Scheduler ScrollView Sequence Shake Shaky3D ShakyTiles3D ShatteredTiles3D Show ShuffleTiles
        SimpleAudioEngine Skeleton3D SkewBy SkewTo Skybox Spawn Speed SplitCols SplitRows SpotLight Sprite Sprite3D
        Sprite3DCache Sprite3DMaterial SpriteBatchNode SpriteFrame SpriteFrameCache StopGrid TMXLayer TMXLayerInfo
        TMXMapInfo TMXObjectGroup TMXTiledMap TMXTilesetInfo TableView TableViewCell TargetedAction Technique
        Terrain Texture2D TextureCache TextureCube TileMapAtlas TiledGrid3D TiledGrid3DAction Timer TintBy TintTo
        ToggleVisibility Touch TransitionCrossFade TransitionEaseScene TransitionFade TransitionFadeBL
        TransitionFadeDown TransitionFadeTR TransitionFadeUp TransitionFlipAngular TransitionFlipX TransitionFlipY
        TransitionJumpZoom TransitionMoveInB TransitionMoveInL TransitionMoveInR TransitionMoveInT
        TransitionPageTurn TransitionProgress TransitionProgressHorizontal TransitionProgressInOut
        TransitionProgressOutIn TransitionProgressRadialCCW TransitionProgressRadialCW TransitionProgressVertical
        TransitionRotoZoom TransitionScene TransitionSceneOriented TransitionShrinkGrow TransitionSlideInB
        TransitionSlideInL TransitionSlideInR TransitionSlideInT TransitionSplitCols TransitionSplitRows
        TransitionTurnOffTiles TransitionZoomFlipAngular TransitionZoomFlipX TransitionZoomFlipY TurnOffTiles Twirl
        UserDefault Waves Waves3D WavesTiles3D WebSocket XMLHttpRequest
]]),
    ccexp = words([[
        AudioEngine AudioProfile TMXLayer TMXTiledMap VideoPlayer WebView
]]),
    ccs = words([[
        ActionFadeFrame ActionFrame ActionManagerEx ActionMoveFrame ActionObject ActionRotationFrame
        ActionScaleFrame ActionTimeline ActionTimelineCache ActionTimelineData ActionTimelineNode ActionTintFrame
        AlphaFrame AnchorPointFrame AnimationData Armature ArmatureAnimation ArmatureData ArmatureDataManager
        ArmatureDisplayData BaseData BatchNode BlendFuncFrame Bone BoneData BoneNode ColorFrame ComAttribute
        ComAudio ComController ComExtensionData ComRender ContourData CustomGUIReader DisplayData DisplayManager
        EventFrame Frame FrameData GUIReader InnerActionFrame MovementBoneData MovementData ParticleDisplayData
        PlayableFrame PositionFrame RotationFrame RotationSkewFrame ScaleFrame SceneReader SkeletonNode SkewFrame
        Skin SpriteDisplayData TextureData TextureFrame Timeline Tween VisibleFrame ZOrderFrame
]]),
    ccui = words([[
        AbstractCheckButton Button CheckBox EditBox HBox Helper ImageView Layout LayoutComponent LayoutParameter
        LinearLayoutParameter ListView LoadingBar PageView RadioButton RadioButtonGroup RelativeBox
        RelativeLayoutParameter RichElement RichElementCustomNode RichElementImage RichElementNewLine
        RichElementText RichText Scale9Sprite ScrollView Slider TabControl TabHeader Text TextAtlas TextBMFont
        TextField VBox Widget
]]),
    sp = words([[
        SkeletonAnimation SkeletonRenderer
]]),
}

case("EachModuleRegistersItsClasses", function()
    for module, want in pairs(expected) do
        local got, have, seen = registered(module), {}, {}
        for _, name in ipairs(got) do have[name] = true end
        local missing, extra = {}, {}
        for _, name in ipairs(want) do
            seen[name] = true
            if not have[name] then missing[#missing + 1] = name end
        end
        for _, name in ipairs(got) do
            if not seen[name] then extra[#extra + 1] = name end
        end
        expect_eq(table.concat(missing, " "), "", module .. ": classes missing")
        expect_eq(table.concat(extra, " "), "", module .. ": classes not in the list")
    end
end)
