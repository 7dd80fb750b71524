// Menu creators that take their items as separate arguments and the count
// layouts. Arguments that are not menu items (by their Lua class) are
// skipped rather than taken on trust.
#include <string>

#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using cairn::Menu;
using cairn::MenuItem;
namespace manual = cairn::manual;

namespace {

// The object at `index` when its Lua class is or derives from `type`.
template <class T>
T* menuObjectAt(lua_State* L, int index, const char* type) {
    // tolua_isusertype lets nil through, so the userdata test is needed as well; together they
    // turn nil, numbers, strings and objects of another class into null.
    tolua_Error err;
    if (!lua_isuserdata(L, index) || !tolua_isusertype(L, index, type, 0, &err)) return nullptr;
    // The cast from void* adjusts no pointer and the compiler cannot check it, so T has to be the
    // C++ class that the name in `type` stands for.
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// A text argument as the old creators took it: a string or a number; any
// other value is no text.
std::string menuText(lua_State* L, int index) {
    std::string text;
    // A failed conversion ends as an empty string, so the caller's create still goes ahead with
    // it.
    if (!luaval_to_std_string(L, index, &text, "menu text")) text.clear();
    return text;
}

}  // namespace

// Index 1 holds the value before the colon, so argument n sits at index n + 1. The call takes no
// text, two or three: with two, the top is 3 and argc is 2, indexes 2 and 3 are read, and an empty
// string goes in for the third text. A single argument ends in wrongCount.
int lua_cairn_MenuItemImage_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    cairn::MenuItemImage* item = nullptr;
    if (argc == 0) {
        item = cairn::MenuItemImage::create();
    } else if (argc == 2 || argc == 3) {
        item = cairn::MenuItemImage::create(menuText(L, 2), menuText(L, 3), argc == 3 ? menuText(L, 4) : "");
    } else {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.MenuItemImage:create", argc, 0);
    }
    object_to_luaval<cairn::MenuItemImage>(L, "cc.MenuItemImage", item);
    return 1;
}

int lua_cairn_MenuItemLabel_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.MenuItemLabel:create", argc, 1);
    // A value that is no cc.Node becomes null here and is handed to create as null; this function
    // raises no error of its own for it.
    auto* label = menuObjectAt<cairn::Node>(L, 2, "cc.Node");
    object_to_luaval<cairn::MenuItemLabel>(L, "cc.MenuItemLabel", cairn::MenuItemLabel::create(label));
    return 1;
}

int lua_cairn_MenuItemFont_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.MenuItemFont:create", argc, 1);
    object_to_luaval<cairn::MenuItemFont>(L, "cc.MenuItemFont", cairn::MenuItemFont::create(menuText(L, 2)));
    return 1;
}

int lua_cairn_MenuItemSprite_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.MenuItemSprite:create", argc, 3);
    auto* normal = menuObjectAt<cairn::Node>(L, 2, "cc.Node");
    auto* selected = menuObjectAt<cairn::Node>(L, 3, "cc.Node");
    // Index 4 is read only when a third argument was passed. With two arguments the disabled node
    // is null, the same as for a value of the wrong class.
    auto* disabled = argc == 3 ? menuObjectAt<cairn::Node>(L, 4, "cc.Node") : nullptr;
    object_to_luaval<cairn::MenuItemSprite>(L, "cc.MenuItemSprite",
                                            cairn::MenuItemSprite::create(normal, selected, disabled));
    return 1;
}

int lua_cairn_MenuItemToggle_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.MenuItemToggle:create", argc, 1);
    cairn::MenuItemToggle* toggle = cairn::MenuItemToggle::create();
    // Nothing has been pushed yet, so a failed create gives the script an empty result list.
    if (!toggle) return 0;
    // argc + 1 is the stack top, so the loop meets each argument once: for two items the top is 3
    // and i takes 2 and 3.
    for (int i = 2; i <= argc + 1; ++i) {
        if (MenuItem* item = menuObjectAt<MenuItem>(L, i, "cc.MenuItem")) toggle->addSubItem(item);
    }
    // The index refers to the sub-items, so this has to follow the loop that adds them.
    toggle->setSelectedIndex(0);
    object_to_luaval<cairn::MenuItemToggle>(L, "cc.MenuItemToggle", toggle);
    return 1;
}

int lua_cairn_Menu_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    // argc is -1 when create is called with a dot and no arguments, as even index 1 is empty then.
    // With a colon and no items argc is 0, which is accepted and passes on an empty list.
    if (argc < 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Bare, "create", argc, 0);
    cairn::Vector<MenuItem*> items;
    for (int i = 2; i <= argc + 1; ++i) {
        // Accepted items keep their argument order: create(a, "x", b) yields the list a, b.
        if (MenuItem* item = menuObjectAt<MenuItem>(L, i, "cc.MenuItem")) items.pushBack(item);
    }
    object_to_luaval<Menu>(L, "cc.Menu", Menu::createWithArray(items));
    return 1;
}

int tolua_cairn_Menu_alignItemsInRows(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::InFunction,
                                           "tolua_cairn_Menu_alignItemsInRows", argc, 1);
    auto* menu = cairn::bindings::self<Menu>(L, "cc.Menu", "tolua_cairn_Menu_alignItemsInRows");
    cairn::ValueVector counts;
    // If the values cannot be converted, the alignment call is left out. The script cannot tell
    // from the result, since the function returns nothing either way.
    if (luavals_variadic_to_ccvaluevector(L, argc, &counts)) menu->alignItemsInRowsWithArray(counts);
    return 0;
}

int tolua_cairn_Menu_alignItemsInColumns(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::InFunction,
                                           "tolua_cairn_Menu_alignItemsInColumns", argc, 1);
    auto* menu = cairn::bindings::self<Menu>(L, "cc.Menu", "tolua_cairn_Menu_alignItemsInColumns");
    cairn::ValueVector counts;
    // argc leaves out the menu at index 1: alignItemsInColumns(2, 3) has a top of 3 and passes on
    // 2, one for each number.
    if (luavals_variadic_to_ccvaluevector(L, argc, &counts)) menu->alignItemsInColumnsWithArray(counts);
    return 0;
}
