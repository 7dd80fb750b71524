#pragma once
// The worlds that live in a scene and move with its frames (the 2D and the
// 3D physics world, the navigation mesh) are defined by the features tier.
// Each kind installs what the scene does with it when the program starts
// (from the sources that make such worlds), so the scene makes, steps, draws
// and lets go of worlds it knows only by name. Without an installed kind a
// scene has none of its worlds.

namespace cairn {

class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;
class Scene;

// The scene's 2D and 3D physics worlds, made together.
class ScenePhysicsWorlds {
public:
    static ScenePhysicsWorlds* get() { return s_installed; }
    static void install(ScenePhysicsWorlds* kind) { s_installed = kind; }

    // Null when the world cannot be made; the 3D world comes retained.
    virtual PhysicsWorld* make(Scene* scene) = 0;
    virtual Physics3DWorld* make3D() = 0;
    // The 3D world first; the 2D one last, when the scene's nodes no longer
    // need it.
    virtual void release3D(Physics3DWorld* world3D) = 0;
    virtual void release(PhysicsWorld* world) = 0;
    // One frame: the 2D world while it steps itself, then the 3D world.
    virtual void step(PhysicsWorld* world, Physics3DWorld* world3D, float deltaTime) = 0;
    virtual bool isDebugDrawEnabled(Physics3DWorld* world3D) = 0;
    virtual void debugDraw(Physics3DWorld* world3D, Renderer* renderer) = 0;

protected:
    virtual ~ScenePhysicsWorlds() = default;

private:
    static ScenePhysicsWorlds* s_installed;
};

// The scene's navigation mesh, which a script gives it.
class SceneNavigation {
public:
    static SceneNavigation* get() { return s_installed; }
    static void install(SceneNavigation* kind) { s_installed = kind; }

    virtual void retain(NavMesh* mesh) = 0;
    virtual void release(NavMesh* mesh) = 0;
    virtual void step(NavMesh* mesh, float deltaTime) = 0;
    virtual void debugDraw(NavMesh* mesh, Renderer* renderer) = 0;

protected:
    virtual ~SceneNavigation() = default;

private:
    static SceneNavigation* s_installed;
};

}  // namespace cairn
