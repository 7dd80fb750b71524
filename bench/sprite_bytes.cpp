// Memory held per sprite, counted rather than timed: every operator new of
// the process goes through a counting allocator (heap chunks as glibc holds
// them, its chunk header included), and the Lua heap is read from the
// collector. Two ways to make 10,000 sprites of one texture under a scene:
// from C++ (the engine's own cost), and from Lua as the bunnymark does (C++
// heap plus Lua heap, split into the binding's part and the script's own
// tables), then a rendered frame, which must add nothing per sprite. Counters are
// bytes per sprite; "vs_object" is the total over sizeof(Sprite), the floor
// that no bookkeeping can go below. The engine form also splits the object:
// the node part and the sprite's own, of which its quad; beside them the
// size of the command a sprite makes only when the Renderer does not take
// its quad. The frames' part is what the renderer keeps per drawn quad
// (its run storage), against the 96 bytes of the transformed quad.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {
std::atomic<long long> s_spriteBytesLive{0};
std::atomic<long long> s_spriteBytesAllocations{0};

void* spriteBytesAlloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    s_spriteBytesLive += static_cast<long long>(malloc_usable_size(p) + sizeof(std::size_t));
    ++s_spriteBytesAllocations;
    return p;
}
void spriteBytesFree(void* p) noexcept {
    if (!p) return;
    s_spriteBytesLive -= static_cast<long long>(malloc_usable_size(p) + sizeof(std::size_t));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return spriteBytesAlloc(size); }
void* operator new[](std::size_t size) { return spriteBytesAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return spriteBytesAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return spriteBytesAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { spriteBytesFree(p); }
void operator delete[](void* p) noexcept { spriteBytesFree(p); }
void operator delete(void* p, std::size_t) noexcept { spriteBytesFree(p); }
void operator delete[](void* p, std::size_t) noexcept { spriteBytesFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { spriteBytesFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { spriteBytesFree(p); }

namespace {

using namespace cairn;

constexpr int kSprites = 10000;

// A driver answers -1 for a uniform a program does not use; the null
// table's 0 would have the sprite program read every built-in.
GLint GL_APIENTRY spriteBytesUniformLocation(GLuint, const GLchar* name) {
    return std::strcmp(name, "CC_PMatrix") == 0 || std::strcmp(name, "CC_Texture0") == 0 ? 0 : -1;
}

struct SpriteBytesWorld {
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    Texture2D* texture = nullptr;

    SpriteBytesWorld() {
        gl::Table table = gl::nullTable();
        table.GetUniformLocation = spriteBytesUniformLocation;
        gl::install(table);
        Director::getInstance();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        unsigned char pixels[26 * 37 * 4] = {};
        texture = new Texture2D();
        texture->initWithData(pixels, sizeof(pixels), Texture2D::PixelFormat::RGBA8888, 26, 37, Size(26, 37));
        object_to_luaval(L, "cc.Texture2D", texture);
        lua_setglobal(L, "texture");
    }

    long long luaBytes() {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        return static_cast<long long>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    }
    void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }
    bool run(const char* code) {
        if (luaL_dostring(L, code) == 0) return true;
        lua_pop(L, 1);
        return false;
    }
};

SpriteBytesWorld& spriteBytesWorld() {
    static SpriteBytesWorld world;
    return world;
}

void reportBytes(benchmark::State& state, long long cxx, long long lua) {
    const double n = kSprites;
    state.counters["cxx_bytes"] = static_cast<double>(cxx) / n;
    state.counters["lua_bytes"] = static_cast<double>(lua) / n;
    state.counters["total_bytes"] = static_cast<double>(cxx + lua) / n;
    state.counters["vs_object"] = static_cast<double>(cxx + lua) / n / sizeof(Sprite);
}

void BM_SpriteBytesEngine(benchmark::State& state) {
    SpriteBytesWorld& world = spriteBytesWorld();
    for (auto _ : state) {
        Scene* scene = Scene::create();
        scene->retain();
        world.drain();
        const long long before = s_spriteBytesLive;
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::createWithTexture(world.texture);
            s->setPosition(static_cast<float>(i % 960), static_cast<float>(i % 640));
            scene->addChild(s);
        }
        world.drain();
        reportBytes(state, s_spriteBytesLive - before, 0);
        state.counters["node_part"] = sizeof(Node);
        state.counters["sprite_part"] = sizeof(Sprite) - sizeof(Node);
        // Not part of a plain sprite: made only for meshes and custom
        // programs, which the plain quad path does not need.
        state.counters["command_when_made"] = sizeof(TrianglesCommand);
        state.counters["of_it_quad"] = sizeof(V3F_C4B_T2F_Quad);
        scene->release();
        world.drain();
    }
}
BENCHMARK(BM_SpriteBytesEngine)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the bunnymark keeps, in two steps over the same sprites: made from
// Lua and held only by the scene (the binding's own part: the userdata and
// its entries in the identity maps), then the script's arrays, the sprite
// plus four numbers each. The identity maps never shrink, so only the first
// Lua scene of the process pays their growth: every Lua figure comes from
// this one pass, and a frame is drawn over the same sprites.
const char* const kSpriteBytesLuaMake = R"(
    scene = cc.Scene:create()
    for i = 1, 10000 do
        local s = cc.Sprite:createWithTexture(texture)
        s:setPosition(i % 960, i % 640)
        scene:addChild(s)
    end
    scene:retain()
)";
const char* const kSpriteBytesLuaKeep = R"(
    sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
    local children = scene:getChildren()
    for i = 1, 10000 do
        xs[i], ys[i], vxs[i], vys[i] = i % 960, i % 640, 1, 1
        sprites[i] = children[i]
    end
)";
const char* const kSpriteBytesLuaDrop = R"(
    scene:release()
    scene, sprites, xs, ys, vxs, vys = nil, nil, nil, nil, nil, nil
)";

void BM_SpriteBytesFromLua(benchmark::State& state) {
    SpriteBytesWorld& world = spriteBytesWorld();
    for (auto _ : state) {
        world.drain();
        const long long cxxBefore = s_spriteBytesLive;
        const long long luaBefore = world.luaBytes();
        if (!world.run(kSpriteBytesLuaMake)) {
            state.SkipWithError("the Lua scene did not build");
            return;
        }
        world.drain();
        const long long luaBinding = world.luaBytes() - luaBefore;
        if (!world.run(kSpriteBytesLuaKeep)) {
            state.SkipWithError("the Lua arrays were not made");
            return;
        }
        const long long luaScript = world.luaBytes() - luaBefore - luaBinding;
        reportBytes(state, s_spriteBytesLive - cxxBefore, luaBinding + luaScript);
        const long long cxxMade = s_spriteBytesLive;
        state.counters["of_lua_binding"] = static_cast<double>(luaBinding) / kSprites;
        state.counters["of_lua_script"] = static_cast<double>(luaScript) / kSprites;

        lua_getglobal(world.L, "scene");
        auto* scene = static_cast<Scene*>(tolua_tousertype(world.L, -1, nullptr));
        lua_pop(world.L, 1);
        Renderer* renderer = Director::getInstance()->getRenderer();
        long long allocations = 0;
        for (int f = 0; f < 3; ++f) {
            // The last frame is a steady one: every buffer has grown.
            const long long before = s_spriteBytesAllocations;
            scene->visit(renderer, Mat4::IDENTITY, 0);
            renderer->render();
            allocations = s_spriteBytesAllocations - before;
        }
        world.drain();
        state.counters["allocations_per_frame"] = static_cast<double>(allocations);
        state.counters["after_frames_cxx_bytes"] = static_cast<double>(s_spriteBytesLive - cxxBefore) / kSprites;
        state.counters["of_frames_cxx_bytes"] = static_cast<double>(s_spriteBytesLive - cxxMade) / kSprites;
        state.counters["after_frames_lua_bytes"] = static_cast<double>(world.luaBytes() - luaBefore) / kSprites;
        world.run(kSpriteBytesLuaDrop);
        world.drain();
        world.luaBytes();
    }
}
BENCHMARK(BM_SpriteBytesFromLua)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
