// register_all_cairn_manual: hand-written functions put into the class
// tables of module "cc" after the generated registration, replacing
// generated functions of the same name (when a name is set twice, the later
// function stays). Classes the build did not register are skipped.
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/lua_cairn_device_manual.h"
#include "scripting/lua-bindings/manual/lua_cairn_sprite_manual.h"

int register_all_cairn_manual(lua_State* L) {
    if (!L) return 0;
    using cairn::manual::installFunctions;

    installFunctions(L, "cc.Ref",
                     {
                         {"retain", tolua_cairn_Ref_retain},
                         {"release", tolua_cairn_Ref_release},
                     });
    installFunctions(L, "cc.GLView", {{"endToLua", lua_cairn_GLView_endToLua}});
    installFunctions(L, "cc.Director", {{"initProjectionMatrixStack", tolua_cairn_Director_initProjectionMatrixStack}});
    installFunctions(L, "cc.TMXLayer",
                     {{"getTileGIDAt", lua_cairn_TMXLayer_getTileGIDAt}, {"setTiles", lua_cairn_TMXLayer_setTiles}});
    // The image is the script's, to release once.
    cairn::manual::adoptResultOf(L, "cc.RenderTexture", "newImage");
    installFunctions(L, "cc.Node",
                     {
                         {"registerScriptHandler", lua_cairn_Node_registerScriptHandler},
                         {"unregisterScriptHandler", lua_cairn_Node_unregisterScriptHandler},
                         {"scheduleUpdateWithPriorityLua", lua_cairn_Node_scheduleUpdateWithPriorityLua},
                         {"unscheduleUpdate", lua_cairn_Node_unscheduleUpdate},
                         {"getPosition", lua_cairn_Node_getPosition},
                         {"enumerateChildren", lua_cairn_Node_enumerateChildren},
                     });
    recordNodeScriptDirectCalls();
    installFunctions(L, "cc.Layer",
                     {
                         {"registerScriptTouchHandler", lua_cairn_Layer_registerScriptTouchHandler},
                         {"unregisterScriptTouchHandler", lua_cairn_Layer_unregisterScriptTouchHandler},
                         {"registerScriptKeypadHandler", lua_cairn_Layer_registerScriptKeypadHandler},
                         {"unregisterScriptKeypadHandler", lua_cairn_Layer_unregisterScriptKeypadHandler},
                         {"registerScriptAccelerateHandler", lua_cairn_Layer_registerScriptAccelerateHandler},
                         {"unregisterScriptAccelerateHandler", lua_cairn_Layer_unregisterScriptAccelerateHandler},
                         {"setTouchEnabled", lua_cairn_Layer_setTouchEnabled},
                         {"isTouchEnabled", lua_cairn_Layer_isTouchEnabled},
                         {"setTouchMode", lua_cairn_Layer_setTouchMode},
                         {"getTouchMode", lua_cairn_Layer_getTouchMode},
                         {"setSwallowsTouches", lua_cairn_Layer_setSwallowsTouches},
                         {"isSwallowsTouches", lua_cairn_Layer_isSwallowsTouches},
                         {"setKeyboardEnabled", lua_cairn_Layer_setKeyboardEnabled},
                         {"isKeyboardEnabled", lua_cairn_Layer_isKeyboardEnabled},
                         {"setAccelerometerEnabled", lua_cairn_Layer_setAccelerometerEnabled},
                         {"isAccelerometerEnabled", lua_cairn_Layer_isAccelerometerEnabled},
                         {"setAccelerometerInterval", lua_cairn_Layer_setAccelerometerInterval},
                     });
    installFunctions(L, "cc.Scheduler",
                     {
                         {"scheduleScriptFunc", lua_cairn_Scheduler_scheduleScriptFunc},
                         {"unscheduleScriptEntry", lua_cairn_Scheduler_unscheduleScriptEntry},
                     });
    installFunctions(L, "cc.CallFunc", {{"create", tolua_cairn_CallFunc_create}});
    installFunctions(L, "cc.FileUtils",
                     {
                         {"getStringFromFile", lua_cairn_FileUtils_getStringFromFile},
                         {"getDataFromFile", lua_cairn_FileUtils_getDataFromFile},
                     });
    installFunctions(L, "cc.UserDefault", {{"getInstance", lua_cairn_UserDefault_getInstance}});
    installFunctions(L, "cc.Properties",
                     {
                         {"createNonRefCounted", lua_cairn_Properties_createNonRefCounted},
                         {".collector", lua_cairn_Properties_collect},
                     });
    installFunctions(L, "cc.EventListenerKeyboard",
                     {
                         {"create", tolua_cairn_EventListenerKeyboard_create},
                         {"registerScriptHandler", tolua_cairn_EventListenerKeyboard_registerScriptHandler},
                         {"clone", tolua_cairn_EventListenerKeyboard_clone},
                     });
    installFunctions(L, "cc.EventListenerTouchOneByOne",
                     {
                         {"create", tolua_cairn_EventListenerTouchOneByOne_create},
                         {"registerScriptHandler", tolua_cairn_EventListenerTouchOneByOne_registerScriptHandler},
                         {"clone", tolua_cairn_EventListenerTouchOneByOne_clone},
                     });
    installFunctions(L, "cc.EventListenerTouchAllAtOnce",
                     {
                         {"create", tolua_cairn_EventListenerTouchAllAtOnce_create},
                         {"registerScriptHandler", tolua_cairn_EventListenerTouchAllAtOnce_registerScriptHandler},
                         {"clone", tolua_cairn_EventListenerTouchAllAtOnce_clone},
                     });
    installFunctions(L, "cc.EventListenerMouse",
                     {
                         {"create", tolua_cairn_EventListenerMouse_create},
                         {"registerScriptHandler", tolua_cairn_EventListenerMouse_registerScriptHandler},
                         {"clone", tolua_cairn_EventListenerMouse_clone},
                     });
    installFunctions(L, "cc.EventListenerCustom", {{"create", tolua_cairn_EventListenerCustom_create}});
    installFunctions(L, "cc.EventListenerAcceleration", {{"create", tolua_cairn_EventListenerAcceleration_create}});
    // Pools made by "new" belong to Lua: their collector joins the workers.
    installFunctions(L, "cc.AsyncTaskPool", {{".collector", lua_cairn_AsyncTaskPool_collect}});
    // The polygon record's "rect" and "filename" fields (its functions and
    // those of the sprite and shader classes come with their tables).
    register_cairn_polygoninfo_fields(L);
    installFunctions(L, "cc.Application",
                     {
                         {"isIOS64bit", lua_cairn_Application_isIOS64bit},
                         {"is64BitIOSDevice", lua_cairn_Application_is64BitIOSDevice},
                     });
    installFunctions(L, "cc.GLView", {{"getAllTouches", lua_cairn_GLView_getAllTouches}});
    installFunctions(L, "cc.MenuItemImage", {{"create", lua_cairn_MenuItemImage_create}});
    installFunctions(L, "cc.MenuItemLabel", {{"create", lua_cairn_MenuItemLabel_create}});
    installFunctions(L, "cc.MenuItemFont", {{"create", lua_cairn_MenuItemFont_create}});
    installFunctions(L, "cc.MenuItemSprite", {{"create", lua_cairn_MenuItemSprite_create}});
    installFunctions(L, "cc.MenuItemToggle", {{"create", lua_cairn_MenuItemToggle_create}});
    installFunctions(L, "cc.Menu",
                     {
                         {"create", lua_cairn_Menu_create},
                         {"alignItemsInRows", tolua_cairn_Menu_alignItemsInRows},
                         {"alignItemsInColumns", tolua_cairn_Menu_alignItemsInColumns},
                     });
    register_cairn_overrides_manual(L);
    register_cairn_console_manual(L);
    return 0;
}
