// What drawing a 3D mesh costs on a GL table that does nothing but describe
// a lit program: 1,000 mesh draws (command fill, state block, colour and
// light uniforms) under four lights, as a ratio to the same draws in a scene
// without lights; and a 60-bone skin palette as a ratio to 60 plain matrix
// products.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DMaterial.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// Measures the CPU side of mesh drawing and of skinning, each against a baseline timed in the same
// run. The functions at the top stand in for the GL program queries, so that the engine finds
// light uniforms to fill although no shader is compiled. MeshesWorld installs them, builds the
// meshes and the scene, and puts the former table back when destroyed. It works through the shared
// Director and the installed GL table, so two worlds must not be alive at once. The skin benchmark
// needs no world, just a bone chain and an autorelease pool.
constexpr int kMeshesDraws = 1000;

// What every program on this table reports: the lit shader's attributes and
// uniforms, so bindings feed normals and the lights go out in full.
struct MeshesActive {
    // Arrays are listed with "[0]", the way GL reports active array uniforms.
    const char* name;
    GLenum type;
    GLint location;
};
const MeshesActive kMeshesAttribs[] = {
    {"a_position", GL_FLOAT_VEC4, 0}, {"a_texCoord", GL_FLOAT_VEC2, 2}, {"a_normal", GL_FLOAT_VEC3, 6}};
const MeshesActive kMeshesUniforms[] = {
    {"u_color", GL_FLOAT_VEC4, 1},
    {"u_DirLightSourceColor[0]", GL_FLOAT_VEC3, 2},
    {"u_DirLightSourceDirection[0]", GL_FLOAT_VEC3, 3},
    {"u_PointLightSourceColor[0]", GL_FLOAT_VEC3, 4},
    {"u_PointLightSourcePosition[0]", GL_FLOAT_VEC3, 5},
    {"u_PointLightSourceRangeInverse[0]", GL_FLOAT, 6},
    {"u_SpotLightSourceColor[0]", GL_FLOAT_VEC3, 7},
    {"u_SpotLightSourcePosition[0]", GL_FLOAT_VEC3, 8},
    {"u_SpotLightSourceDirection[0]", GL_FLOAT_VEC3, 9},
    {"u_SpotLightSourceInnerAngleCos[0]", GL_FLOAT, 10},
    {"u_SpotLightSourceOuterAngleCos[0]", GL_FLOAT, 11},
    {"u_SpotLightSourceRangeInverse[0]", GL_FLOAT, 12},
    {"u_AmbientLightSourceColor", GL_FLOAT_VEC3, 13},
};

// Looks a name up by the part before any "[", so "u_DirLightSourceColor" finds the entry
// "u_DirLightSourceColor[0]". A query that carries its own "[0]" gets -1, as does an unknown name.
template <size_t N>
GLint meshesLocation(const MeshesActive (&list)[N], const GLchar* name) {
    for (const MeshesActive& a : list) {
        const size_t n = std::strcspn(a.name, "[");
        // Once the first n characters agree, name has at least n of them and name[n] can be read.
        // The test for the terminator rejects longer names: "u_colorX" agrees with "u_color" for 7
        // characters, but name[7] is 'X'.
        if (std::strncmp(a.name, name, n) == 0 && name[n] == '\0') return a.location;
    }
    return -1;
}

template <size_t N>
void meshesDescribe(const MeshesActive (&list)[N], GLuint index, GLsizei bufSize, GLint* size, GLenum* type,
                    GLchar* name) {
    // An index past the list leaves the outputs untouched. A buffer size below 1 must stop here
    // too, since the code below writes to name[bufSize - 1].
    if (index >= N || bufSize < 1) return;
    *size = 1;
    *type = list[index].type;
    std::strncpy(name, list[index].name, static_cast<size_t>(bufSize) - 1);
    // strncpy adds no terminator when the name fills the space it was given, so the last byte is
    // set by hand.
    name[bufSize - 1] = '\0';
}

void GL_APIENTRY meshesGetProgramiv(GLuint, GLenum pname, GLint* v) {
    if (!v) return;
    switch (pname) {
        case GL_ACTIVE_ATTRIBUTES:
            *v = static_cast<GLint>(std::size(kMeshesAttribs));
            break;
        case GL_ACTIVE_UNIFORMS:
            *v = static_cast<GLint>(std::size(kMeshesUniforms));
            break;
        case GL_ACTIVE_ATTRIBUTE_MAX_LENGTH:
        // Has to cover the longest listed name with its terminator.
        // "u_SpotLightSourceInnerAngleCos[0]" is 33 characters and needs 34 bytes, so 64 leaves
        // room; raise it if longer names are added.
        case GL_ACTIVE_UNIFORM_MAX_LENGTH:
            *v = 64;
            break;
        // Programs count as linked and valid. Other queries, such as the info log length, answer
        // 0.
        default:
            *v = (pname == GL_LINK_STATUS || pname == GL_VALIDATE_STATUS) ? GL_TRUE : 0;
    }
}
void GL_APIENTRY meshesGetActiveAttrib(GLuint, GLuint index, GLsizei bufSize, GLsizei*, GLint* size, GLenum* type,
                                       GLchar* name) {
    meshesDescribe(kMeshesAttribs, index, bufSize, size, type, name);
}
void GL_APIENTRY meshesGetActiveUniform(GLuint, GLuint index, GLsizei bufSize, GLsizei*, GLint* size, GLenum* type,
                                        GLchar* name) {
    meshesDescribe(kMeshesUniforms, index, bufSize, size, type, name);
}
GLint GL_APIENTRY meshesGetAttribLocation(GLuint, const GLchar* name) { return meshesLocation(kMeshesAttribs, name); }
GLint GL_APIENTRY meshesGetUniformLocation(GLuint, const GLchar* name) { return meshesLocation(kMeshesUniforms, name); }

class MeshesBenchView : public GLView {
public:
    // Drops a reference to the view itself, which may destroy it, so nothing may use its members
    // afterwards.
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A running scene with or without lights, and meshes of one small model.
struct MeshesWorld {
    Director* director = nullptr;
    // The table that was installed before this world, put back as the destructor's last step.
    gl::Table previous;
    // Members are destroyed after the destructor's body has run, so this data outlives the release
    // of vertexData there.
    std::unique_ptr<MeshData> data;
    MeshVertexData* vertexData = nullptr;
    std::vector<Mesh*> meshes;

    // The table goes in first because the steps after it query GL. The program cache is emptied
    // next, so that programs are built anew against this table instead of keeping locations
    // learned from an earlier one.
    explicit MeshesWorld(bool lights) {
        gl::Table table = gl::nullTable();
        table.GetProgramiv = meshesGetProgramiv;
        table.GetActiveAttrib = meshesGetActiveAttrib;
        table.GetActiveUniform = meshesGetActiveUniform;
        table.GetAttribLocation = meshesGetAttribLocation;
        table.GetUniformLocation = meshesGetUniformLocation;
        previous = gl::install(table);
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::destroyInstance();
        director = Director::getInstance();
        auto* view = new MeshesBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();

        data = std::make_unique<MeshData>();
        // Three vertices of 8 floats: 3 for position, 3 for normal, 2 for texture coordinate. That
        // matches the attribute sizes of 12, 12 and 8 bytes below, 32 in all; change them
        // together.
        for (int v = 0; v < 3; ++v)
            for (int f = 0; f < 8; ++f) data->vertex.push_back(static_cast<float>(v + f));
        MeshVertexAttrib position{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12};
        MeshVertexAttrib normal{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12};
        MeshVertexAttrib uv{2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8};
        data->attribs = {position, normal, uv};
        data->subMeshIndices = {{0, 1, 2}};
        vertexData = MeshVertexData::create(*data);
        // This reference, like the one on each mesh, carries the object past the pool clear at the
        // end of the constructor. The destructor gives both back.
        vertexData->retain();
        for (int i = 0; i < kMeshesDraws; ++i) {
            Mesh* mesh = Mesh::create("m", vertexData->getMeshIndexDataByIndex(0));
            mesh->setMaterial(
                Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::LIT_COLOR, false));
            mesh->retain();
            meshes.push_back(mesh);
        }
        Scene* scene = Scene::create();
        if (lights) {
            scene->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE));
            scene->addChild(PointLight::create(Vec3(1, 2, 3), Color3B::RED, 10));
            scene->addChild(SpotLight::create(Vec3(0, 0, -1), Vec3(0, 5, 0), Color3B::GREEN, 0.2f, 0.5f, 20));
            scene->addChild(AmbientLight::create(Color3B(40, 40, 40)));
        }
        // The scene is run for one turn of the loop before any draw is timed, so the start-up work
        // is not measured.
        director->runWithScene(scene);
        director->mainLoop(0);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Meshes and materials go before the director, and the program cache before the table is
    // swapped, so whatever GL calls the teardown makes still reach the table these objects were
    // created on.
    ~MeshesWorld() {
        for (Mesh* mesh : meshes) mesh->release();
        vertexData->release();
        Sprite3DMaterial::releaseBuiltInMaterial();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        GLProgramCache::destroyInstance();
        gl::install(previous);
    }

    void drawAll() {
        Renderer* renderer = director->getRenderer();
        const Mat4 transform;
        const Vec4 color(1, 1, 1, 1);
        for (Mesh* mesh : meshes) mesh->draw(renderer, 0, transform, 0, 1, color, false);
        // Discards the queued commands without rendering them. Otherwise they would pile up from
        // one call to the next, and later frames would be timed with a longer queue.
        renderer->clean();
    }
};

// Returns the mean over the frames, so frames must be above zero.
double meshesNsPerFrame(MeshesWorld& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.drawAll();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_MeshesDrawWithFourLights(benchmark::State& state) {
    double baseline = 0;
    {
        // The inner scope ends the dark world before the lit one is built. Otherwise the lit world
        // would save the dark world's table as the previous one and share its director.
        MeshesWorld dark(false);
        // Warm-up whose result is thrown away; the 200 frames after it make the baseline.
        meshesNsPerFrame(dark, 20);
        baseline = meshesNsPerFrame(dark, 200);
    }
    MeshesWorld world(true);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.drawAll();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean time of a lit frame over that of a dark one: 3,000,000 ns in 10 iterations against a
    // baseline of 200,000 ns gives 1.5.
    state.counters["vs_no_lights"] = total / static_cast<double>(state.iterations()) / baseline;
    state.SetItemsProcessed(state.iterations() * kMeshesDraws);
}

// A chain of 60 bones, each one unit along x from its parent.
Skeleton3D* meshesChain(std::vector<std::string>* names) {
    Skeleton3D* skeleton = Skeleton3D::create();
    Bone3D* parent = nullptr;
    for (int i = 0; i < MeshSkin::kMaxBones; ++i) {
        Bone3D* bone = Bone3D::create("b" + std::to_string(i));
        Mat4 pose;
        Mat4::createTranslation(1, 0, 0, &pose);
        bone->setRestPose(pose);
        bone->resetToRestPose();
        if (parent) {
            parent->addChildBone(bone);
            bone->setParentBone(parent);
        }
        // Bones and names are added in the same order, so index i means the same bone in the
        // skeleton, in names and in poses. The baseline below pairs them by that index.
        skeleton->addBone(bone);
        names->push_back(bone->getName());
        parent = bone;
    }
    return skeleton;
}

void BM_MeshesSkinPalette(benchmark::State& state) {
    // Must come before the skeleton and the skin: neither is retained here, and the pool frees
    // them when the function returns.
    AutoreleasePool pool;
    std::vector<std::string> names;
    Skeleton3D* skeleton = meshesChain(&names);
    std::vector<Mat4> poses(names.size());
    // The first bone already sits at x = 1, so bone i rests at x = i + 1. Moving by -i leaves a
    // product that shifts by 1: for bone 5, 6 - 5.
    for (size_t i = 0; i < poses.size(); ++i) Mat4::createTranslation(-static_cast<float>(i), 0, 0, &poses[i]);
    MeshSkin* skin = MeshSkin::create(skeleton, names, poses);
    // An untimed call, so work done on first use does not count.
    skin->getMatrixPalette();

    // Baseline: the products alone, written to a matrix array.
    std::vector<Mat4> worlds(poses.size());
    for (size_t i = 0; i < worlds.size(); ++i)
        worlds[i] = skeleton->getBoneByIndex(static_cast<unsigned>(i))->getWorldMat();
    std::vector<Mat4> out(poses.size());
    const int rounds = 20000;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < out.size(); ++i) Mat4::multiply(worlds[i], poses[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Nanoseconds for one full set of products, the same amount of work as one palette, so the
    // ratio below needs no further scaling.
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;

    double total = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(skin->getMatrixPalette());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_mat4_products"] = total / static_cast<double>(state.iterations()) / baseline;
    state.SetItemsProcessed(state.iterations() * MeshSkin::kMaxBones);
}

}  // namespace

BENCHMARK(BM_MeshesDrawWithFourLights);
BENCHMARK(BM_MeshesSkinPalette);
