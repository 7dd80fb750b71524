#pragma once
// The hand-written functions that register_all_cairn_manual installs into
// the class tables of module "cc", grouped by the file that defines them.
struct lua_State;

// lua_cairn_node_script_manual.cpp: node handlers, Lua updates, positions,
// child enumeration; the Scheduler's script timers.
int lua_cairn_Node_registerScriptHandler(lua_State* L);
int lua_cairn_Node_unregisterScriptHandler(lua_State* L);
int lua_cairn_Node_scheduleUpdateWithPriorityLua(lua_State* L);
int lua_cairn_Node_unscheduleUpdate(lua_State* L);
int lua_cairn_Node_getPosition(lua_State* L);
// The direct call of getPosition (LuaBindingFamily.h, FastPath).
void recordNodeScriptDirectCalls();
int lua_cairn_Node_enumerateChildren(lua_State* L);
int lua_cairn_Scheduler_scheduleScriptFunc(lua_State* L);
int lua_cairn_Scheduler_unscheduleScriptEntry(lua_State* L);

// lua_cairn_layer_manual.cpp: the layer's touch, keypad and accelerometer
// settings and handlers.
int lua_cairn_Layer_registerScriptTouchHandler(lua_State* L);
int lua_cairn_Layer_unregisterScriptTouchHandler(lua_State* L);
int lua_cairn_Layer_registerScriptKeypadHandler(lua_State* L);
int lua_cairn_Layer_unregisterScriptKeypadHandler(lua_State* L);
int lua_cairn_Layer_registerScriptAccelerateHandler(lua_State* L);
int lua_cairn_Layer_unregisterScriptAccelerateHandler(lua_State* L);
int lua_cairn_Layer_setTouchEnabled(lua_State* L);
int lua_cairn_Layer_isTouchEnabled(lua_State* L);
int lua_cairn_Layer_setTouchMode(lua_State* L);
int lua_cairn_Layer_getTouchMode(lua_State* L);
int lua_cairn_Layer_setSwallowsTouches(lua_State* L);
int lua_cairn_Layer_isSwallowsTouches(lua_State* L);
int lua_cairn_Layer_setKeyboardEnabled(lua_State* L);
int lua_cairn_Layer_isKeyboardEnabled(lua_State* L);
int lua_cairn_Layer_setAccelerometerEnabled(lua_State* L);
int lua_cairn_Layer_isAccelerometerEnabled(lua_State* L);
int lua_cairn_Layer_setAccelerometerInterval(lua_State* L);

// lua_cairn_event_manual.cpp: listeners with Lua handlers.
int tolua_cairn_EventListenerKeyboard_create(lua_State* L);
int tolua_cairn_EventListenerKeyboard_registerScriptHandler(lua_State* L);
int tolua_cairn_EventListenerKeyboard_clone(lua_State* L);
int tolua_cairn_EventListenerTouchOneByOne_create(lua_State* L);
int tolua_cairn_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L);
int tolua_cairn_EventListenerTouchOneByOne_clone(lua_State* L);
int tolua_cairn_EventListenerTouchAllAtOnce_create(lua_State* L);
int tolua_cairn_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L);
int tolua_cairn_EventListenerTouchAllAtOnce_clone(lua_State* L);
int tolua_cairn_EventListenerMouse_create(lua_State* L);
int tolua_cairn_EventListenerMouse_registerScriptHandler(lua_State* L);
int tolua_cairn_EventListenerMouse_clone(lua_State* L);
int tolua_cairn_EventListenerCustom_create(lua_State* L);
int tolua_cairn_EventListenerAcceleration_create(lua_State* L);

// lua_cairn_fileutils_manual.cpp: whole-file reads.
int lua_cairn_FileUtils_getStringFromFile(lua_State* L);
int lua_cairn_FileUtils_getDataFromFile(lua_State* L);

// lua_cairn_properties_manual.cpp: property files owned by Lua, the
// user-defaults singleton.
int lua_cairn_Properties_createNonRefCounted(lua_State* L);
int lua_cairn_Properties_collect(lua_State* L);
int lua_cairn_UserDefault_getInstance(lua_State* L);

// lua_cairn_scheduler_manual.cpp: collector of task pools made by Lua.
int lua_cairn_AsyncTaskPool_collect(lua_State* L);

// lua_cairn_action_manual.cpp: call-function actions that call Lua.
int tolua_cairn_CallFunc_create(lua_State* L);

// lua_cairn_ref_manual.cpp: reference counts from scripts, matrix-stack
// counts of the Director.
int tolua_cairn_Ref_retain(lua_State* L);
int tolua_cairn_Ref_release(lua_State* L);
int lua_cairn_GLView_endToLua(lua_State* L);
int tolua_cairn_Director_initProjectionMatrixStack(lua_State* L);

// lua_cairn_tilemaps_manual.cpp: a classic tile layer's GID with its flags
// and its whole cell array.
int lua_cairn_TMXLayer_getTileGIDAt(lua_State* L);
int lua_cairn_TMXLayer_setTiles(lua_State* L);

// lua_cairn_menu_manual.cpp: item creators, the menu's variadic create and
// its count layouts.
int lua_cairn_MenuItemImage_create(lua_State* L);
int lua_cairn_MenuItemLabel_create(lua_State* L);
int lua_cairn_MenuItemFont_create(lua_State* L);
int lua_cairn_MenuItemSprite_create(lua_State* L);
int lua_cairn_MenuItemToggle_create(lua_State* L);
int lua_cairn_Menu_create(lua_State* L);
int tolua_cairn_Menu_alignItemsInRows(lua_State* L);
int tolua_cairn_Menu_alignItemsInColumns(lua_State* L);
// lua_cairn_overrides_manual.cpp: node geometry from numbers, action lists,
// splines and Bezier curves from point tables, counted point lists of the
// draw node, the camera's unprojection, texture parameters, the TrueType
// label create, tile properties, the reverses that keep their Lua type.
void register_cairn_overrides_manual(lua_State* L);
// lua_cairn_console_manual.cpp: the console's wait, send and Lua commands.
void register_cairn_console_manual(lua_State* L);
// lua_cairn_physics_manual.cpp (installed by register_all_cairn_physics_manual):
// point lists, a body's joints, world queries, contact handlers.
int lua_cairn_physics_PhysicsBody_getJoints(lua_State* L);
int lua_cairn_physics_PhysicsBody_createPolygon(lua_State* L);
int lua_cairn_physics_PhysicsBody_createEdgePolygon(lua_State* L);
int lua_cairn_physics_PhysicsBody_createEdgeChain(lua_State* L);
int lua_cairn_physics_PhysicsShape_recenterPoints(lua_State* L);
int lua_cairn_physics_PhysicsShape_getPolygonCenter(lua_State* L);
int lua_cairn_physics_PhysicsShapeBox_getPoints(lua_State* L);
int lua_cairn_physics_PhysicsShapeEdgeBox_getPoints(lua_State* L);
int lua_cairn_physics_PhysicsShapePolygon_getPoints(lua_State* L);
int lua_cairn_physics_PhysicsShapeEdgePolygon_getPoints(lua_State* L);
int lua_cairn_physics_PhysicsShapeEdgeChain_getPoints(lua_State* L);
int lua_cairn_physics_PhysicsShapePolygon_create(lua_State* L);
int lua_cairn_physics_PhysicsShapeEdgePolygon_create(lua_State* L);
int lua_cairn_physics_PhysicsShapeEdgeChain_create(lua_State* L);
int lua_cairn_physics_PhysicsShapePolygon_calculateArea(lua_State* L);
int lua_cairn_physics_PhysicsShapePolygon_calculateMoment(lua_State* L);
int lua_cairn_physics_PhysicsWorld_getScene(lua_State* L);
int lua_cairn_physics_PhysicsWorld_rayCast(lua_State* L);
int lua_cairn_physics_PhysicsWorld_queryRect(lua_State* L);
int lua_cairn_physics_PhysicsWorld_queryPoint(lua_State* L);
int tolua_cairn_EventListenerPhysicsContact_registerScriptHandler(lua_State* L);
