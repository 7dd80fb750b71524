/*
 * Defers a node's drawing to a Lua handler. The draw pass queues a command; when the renderer
 * reaches it, the command calls back into onDraw, which looks up the handler and passes it the
 * transform and flags. Without a handler or an engine nothing is drawn.
 */
#include "scripting/lua-bindings/manual/GLNode.h"

#include <new>

#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(GLNode, "its draw is a script's, which may draw anywhere");

GLNode* GLNode::create() {
    auto* node = new (std::nothrow) GLNode();
    if (!node) return nullptr;
    node->autorelease();
    return node;
}

void GLNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _customCommand.init(_globalZOrder);
    // The command runs after this call has returned, when the caller's matrix may be gone, so the
    // lambda keeps its own copy.
    const Mat4 copy = transform;
    _customCommand.func = [this, copy, flags]() { onDraw(copy, flags); };
    renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const Mat4& transform, uint32_t flags) {
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler = handlers ? handlers->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW) : 0;
    if (handler == 0) return;
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return;
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // The handler may remove the node from the scene; it lives to the end of
    // the frame all the same, with its command.
    retain();
    autorelease();
    lua_createtable(L, 16, 0);
    // Lua counts from 1: m[0] lands at index 1 and m[15] at 16.
    for (int i = 0; i < 16; ++i) {
        stack->pushFloat(transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    stack->pushInt(static_cast<int>(flags));
    stack->executeFunctionByHandler(handler, 2);
    glstate::forgetStateRecords();
}

}  // namespace cairn
