/*
 * Puts a folder of scene fixtures on the file search path for the life of one object, and turns a
 * compiled scene buffer into text that tests can compare. Printing starts at the root table and
 * then walks the node tree depth first. For each entry the class name selects a reflection table,
 * which lets the raw options be printed field by field without a typed accessor. The printing
 * helpers do not verify the buffer, so it must already hold a valid scene.
 */
#pragma once
// The scene fixtures of tests/fixtures/studio/scenes on the search path for
// one test, and a printer of whole scene buffers, each entry's options
// through the reflection table of the reader that reads them.
#include <flatbuffers/flatbuffers.h>
#include <flatbuffers/minireflect.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "files/FileUtils.h"

namespace cairn {
namespace studiotest {

class SceneFixtures {
public:
    // The old paths are copied in the initialiser, which runs before the body adds the fixture
    // folder, so the saved list does not contain it.
    SceneFixtures() : _searchPaths(FileUtils::getInstance()->getSearchPaths()) {
        FileUtils::getInstance()->addSearchPath(dir(), true);
    }
    // The whole list is put back, so paths a test added meanwhile go too. Objects that overlap
    // must be destroyed in reverse order of creation.
    ~SceneFixtures() { FileUtils::getInstance()->setSearchPaths(_searchPaths); }
    // A copy would restore the paths a second time, perhaps after others had changed them.
    SceneFixtures(const SceneFixtures&) = delete;
    SceneFixtures& operator=(const SceneFixtures&) = delete;

    static std::string dir() { return test::fixturePath("studio/scenes/"); }
    static std::string file(const std::string& name) { return dir() + name; }

private:
    std::vector<std::string> _searchPaths;
};

inline const flatbuffers::TypeTable* optionsTypeFor(const std::string& className) {
    // Normalised first, so the names below are reader names and not the raw class names in the
    // buffer.
    const std::string reader = CSLoader::normalizeClassName(className);
    if (reader == "Sprite") return CSBSpriteOptionsTableTypeTable();
    if (reader == "Particle") return CSBParticleOptionsTableTypeTable();
    if (reader == "GameMap") return CSBGameMapOptionsTableTypeTable();
    if (reader == "ProjectNode") return CSBProjectNodeOptionsTableTypeTable();
    if (reader == "SimpleAudio") return CSBComAudioOptionsTableTypeTable();
    if (reader == "Layout") return CSBPanelOptionsTableTypeTable();
    if (reader == "TextBMFont") return CSBTextBMFontOptionsTableTypeTable();
    if (reader == "Node3D") return CSBNode3DOptionsTableTypeTable();
    if (reader == "Sprite3D") return CSBSprite3DOptionsTableTypeTable();
    if (reader == "Light3D") return CSBLight3DOptionsTableTypeTable();
    if (reader == "UserCamera") return CSBUserCameraOptionsTableTypeTable();
    if (reader == "GameNode3D") return CSBGameNode3DOptionsTableTypeTable();
    if (reader == "ArmatureNode") return CSBArmatureNodeOptionsTableTypeTable();
    if (reader == "Particle3D") return CSBParticle3DOptionsTableTypeTable();
    if (reader == "BoneNode" || reader == "SkeletonNode") return CSBBoneNodeOptionsTableTypeTable();
    // Every other name is printed as common node options. A reader with a table of its own needs a
    // line above, or its fields are shown under the wrong layout.
    return CSBNodeOptionsTableTypeTable();
}

inline std::string printTable(const void* table, const flatbuffers::TypeTable* type) {
    // A blank as delimiter and an empty indent keep the whole table on one line.
    flatbuffers::ToStringVisitor visitor(" ", true, "", false);
    flatbuffers::IterateObject(static_cast<const uint8_t*>(table), type, &visitor);
    return visitor.s;
}

inline void printTree(const CSBNodeTreeTable* tree, int depth, std::string& out) {
    // Two blanks a level: depth 3 gives six.
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const std::string className = tree->classname() ? tree->classname()->str() : "<none>";
    out += indent + className;
    if (tree->customClassName() && tree->customClassName()->size() > 0)
        out += " custom=" + tree->customClassName()->str();
    out += "\n";
    if (tree->options() && tree->options()->data())
        out += indent + "  options " + printTable(tree->options()->data(), optionsTypeFor(className)) + "\n";
    // Children follow their parent in stored order, so a change of order changes the text.
    if (tree->children())
        for (const CSBNodeTreeTable* child : *tree->children()) printTree(child, depth + 1, out);
}

// The root's lists and action, then the tree, one entry a line.
inline std::string printScene(const uint8_t* buffer) {
    const CSBRootTable* root = flatbuffers::GetRoot<CSBRootTable>(buffer);
    std::string out = "version " + (root->version() ? root->version()->str() : std::string("<none>")) + "\n";
    out += "textures";
    if (root->textures())
        for (const flatbuffers::String* s : *root->textures()) out += " " + s->str();
    // An absent list and an empty one both print 0.
    out += "\ntexturePngs " + std::to_string(root->texturePngs() ? root->texturePngs()->size() : 0u) + "\n";
    // Without an action the line is left out, unlike the lists, which print in any case.
    if (root->action()) out += "action " + printTable(root->action(), CSBNodeActionTableTypeTable()) + "\n";
    out += "clips " + std::to_string(root->animationList() ? root->animationList()->size() : 0u) + "\n";
    if (root->nodeTree()) printTree(root->nodeTree(), 0, out);
    return out;
}

}  // namespace studiotest
}  // namespace cairn
