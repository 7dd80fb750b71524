#pragma once
// The worlds that live in a scene and move with its frames (the 2D and the
// 3D physics world, the navigation mesh) are defined by the features tier.
// Each kind installs what the scene does with it when the program starts,
// from the folder that makes such worlds (physics2d/, physics3d/, navmesh/),
// so the scene makes, steps, draws and lets go of worlds it knows only by
// name. The features tier's link options keep every kind in each program
// that links the tier. Without an installed kind a scene has none of its
// worlds.

namespace cairn {

class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;
class Scene;

// The scene's 2D physics world.
class ScenePhysicsWorlds {
public:
    static ScenePhysicsWorlds* get() { return s_installed; }
    static void install(ScenePhysicsWorlds* kind) { s_installed = kind; }

    // Null when the world cannot be made.
    virtual PhysicsWorld* make(Scene* scene) = 0;
    // Last, when the scene's nodes no longer need it.
    virtual void release(PhysicsWorld* world) = 0;
    // One frame, while the world steps itself.
    virtual void step(PhysicsWorld* world, float deltaTime) = 0;

protected:
    virtual ~ScenePhysicsWorlds() = default;

private:
    static ScenePhysicsWorlds* s_installed;
};

// The scene's 3D physics world, made with the 2D one.
class ScenePhysics3DWorlds {
public:
    static ScenePhysics3DWorlds* get() { return s_installed; }
    static void install(ScenePhysics3DWorlds* kind) { s_installed = kind; }

    // Null when the world cannot be made; the world comes retained.
    virtual Physics3DWorld* make() = 0;
    // Before the 2D world.
    virtual void release(Physics3DWorld* world) = 0;
    // One frame, after the 2D world's.
    virtual void step(Physics3DWorld* world, float deltaTime) = 0;
    virtual bool isDebugDrawEnabled(Physics3DWorld* world) = 0;
    virtual void debugDraw(Physics3DWorld* world, Renderer* renderer) = 0;

protected:
    virtual ~ScenePhysics3DWorlds() = default;

private:
    static ScenePhysics3DWorlds* s_installed;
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
