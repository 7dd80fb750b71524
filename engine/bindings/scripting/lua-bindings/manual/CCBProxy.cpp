/*
 * Lets scripts load builder documents and hook into the nodes that result. A script makes a proxy,
 * takes a reader from it, loads a document with that reader, asks for the Lua type name of a node
 * and attaches Lua handlers to it. The proxy adds no state of its own: readers are autoreleased
 * and handlers are stored in the shared handler manager.
 */
#include "scripting/lua-bindings/manual/CCBProxy.h"

#include <new>

#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "extension/controls/ControlButton.h"
#include "particles/ParticleSystemQuad.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scene2d/Sprite.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace cairn {

CCBProxy* CCBProxy::create() {
    auto* proxy = new (std::nothrow) CCBProxy();
    if (!proxy) return nullptr;
    if (!proxy->init()) {
        delete proxy;
        return nullptr;
    }
    // Handed out autoreleased: a caller that wants to keep the proxy past the current pool has to
    // retain it.
    proxy->autorelease();
    return proxy;
}

scenebuilder::CCBReader* CCBProxy::createCCBReader() {
    auto* reader = new (std::nothrow) scenebuilder::CCBReader(scenebuilder::NodeLoaderLibrary::getInstance());
    if (reader) reader->autorelease();
    return reader;
}

Node* CCBProxy::readCCBFromFile(const char* fileName, scenebuilder::CCBReader* reader, bool setOwner) {
    if (!fileName || !*fileName || !reader) return nullptr;
    return setOwner ? reader->load(fileName, this) : reader->load(fileName);
}

namespace {
// Subclasses before their bases, so a node gets its most specific name.
template <class T>
bool ccbproxyIs(Node* node) {
    return dynamic_cast<T*>(node) != nullptr;
}
}  // namespace

const char* CCBProxy::getNodeTypeName(Node* node) {
    if (!node) return nullptr;
    // The first match wins, so the order matters: a LayerGradient tested after Layer would be
    // reported as "cc.Layer".
    if (ccbproxyIs<Label>(node)) return "cc.Label";
    if (ccbproxyIs<Sprite>(node)) return "cc.Sprite";
    if (ccbproxyIs<extension::ControlButton>(node)) return "cc.ControlButton";
    if (ccbproxyIs<LayerGradient>(node)) return "cc.LayerGradient";
    if (ccbproxyIs<LayerColor>(node)) return "cc.LayerColor";
    if (ccbproxyIs<ui::Scale9Sprite>(node)) return "ccui.Scale9Sprite";
    if (ccbproxyIs<Menu>(node)) return "cc.Menu";
    if (ccbproxyIs<MenuItemAtlasFont>(node)) return "cc.MenuItemAtlasFont";
    if (ccbproxyIs<MenuItemFont>(node)) return "cc.MenuItemFont";
    if (ccbproxyIs<MenuItemLabel>(node)) return "cc.MenuItemLabel";
    if (ccbproxyIs<MenuItemImage>(node)) return "cc.MenuItemImage";
    if (ccbproxyIs<MenuItemToggle>(node)) return "cc.MenuItemToggle";
    if (ccbproxyIs<MenuItemSprite>(node)) return "cc.MenuItemSprite";
    if (ccbproxyIs<MenuItem>(node)) return "cc.MenuItem";
    if (ccbproxyIs<Layer>(node)) return "cc.Layer";
    if (ccbproxyIs<ParticleSystemQuad>(node)) return "cc.ParticleSystemQuad";
    return "No Support";
}

void CCBProxy::setCallback(Node* node, int handler, int controlEvents) {
    if (!node) return;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        // Menu items have the one click event, so `controlEvents` plays no part here.
        handlers->addObjectHandler(item, handler, ScriptHandlerMgr::HandlerType::MENU_CLICKED);
        return;
    }
    auto* control = dynamic_cast<extension::Control*>(node);
    if (!control) return;
    // With `controlEvents` 5, bits 0 and 2 are set, so the handler is registered twice, under
    // CONTROL_BIT_0 and under the kind two after it. The nine kinds therefore have to stay
    // consecutive in HandlerType.
    for (int i = 0; i <= 8; ++i) {
        if (!(controlEvents & (1 << i))) continue;
        const auto kind = static_cast<ScriptHandlerMgr::HandlerType>(
            static_cast<int>(ScriptHandlerMgr::HandlerType::CONTROL_BIT_0) + i);
        handlers->addObjectHandler(control, handler, kind);
    }
}

}  // namespace cairn
