/*
 * Writes and applies the root node of a 3D scene, with its name, user data and a sky box made of
 * six images. Applying a root also replaces one sky box brush shared by the whole program, which
 * rememberedSkyBoxBrush hands out. Code that wants the brush must therefore ask after its own root
 * has been applied and before the next one is. The images travel by position, in the order left,
 * right, up, down, forward, back, from the XML to the brush.
 */
#include "editor-support/studio/readers/GameNode3DReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/ccUtils.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "files/FileUtils.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "scene2d/Node.h"

namespace studio {

namespace gamenode3dreader {
// Owns one reference whenever it isn't null. Null means that no root has been applied yet, or that
// the last one had no usable sky box.
cairn::CameraBackgroundSkyBoxBrush* s_rememberedBrush = nullptr;  // retained
}  // namespace gamenode3dreader

namespace skyboximages {

// Returns the offsets in the order of the names array, and the caller assigns them to table fields
// by index, so the two orders must change together. An image missing from the XML still gets a
// default resource, and a repeated element replaces the earlier one.
std::array<flatbuffers::Offset<cairn::CSBResourceData>, 6> writeFromCsd(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder) {
    static const char* const names[6] = {"LeftImage", "RightImage",   "UpImage",
                                         "DownImage", "ForwardImage", "BackImage"};
    readerresources::CsdResource images[6];
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement())
        for (int i = 0; i < 6; ++i)
            if (std::string(child->Name()) == names[i])
                images[i] = readerresources::readCsdResource(child, builder, true);
    std::array<flatbuffers::Offset<cairn::CSBResourceData>, 6> written;
    for (int i = 0; i < 6; ++i) written[i] = readerresources::writeResource(builder, images[i]);
    return written;
}

// All or nothing: with five images present and the sixth path empty or its file missing, the
// result is null and no brush is made.
cairn::CameraBackgroundSkyBoxBrush* brushFrom(const cairn::CSBResourceData* const (&images)[6]) {
    std::string paths[6];
    for (int i = 0; i < 6; ++i) {
        paths[i] = images[i] ? readerresources::text(images[i]->path()) : std::string();
        if (paths[i].empty() || !cairn::FileUtils::getInstance()->isFileExist(paths[i])) return nullptr;
    }
    return cairn::CameraBackgroundSkyBoxBrush::create(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

}  // namespace skyboximages

// The pointer is borrowed. Applying the next root releases it, so a caller that keeps it longer
// must retain it.
cairn::CameraBackgroundSkyBoxBrush* GameNode3DReader::rememberedSkyBoxBrush() {
    return gamenode3dreader::s_rememberedBrush;
}

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    std::string name, frameEvent, userData;
    // These defaults stand when an attribute is absent. Since SkyBoxValid starts as true, a file
    // that only sets SkyBoxEnabled still gets its sky box.
    int skyBoxMask = 1;
    bool skyBoxEnabled = false, skyBoxValid = true, useDefaultLight = false;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        const char* value = a->Value();
        if (key == "Name")
            name = value;
        else if (key == "FrameEvent")
            frameEvent = value;
        else if (key == "UserData")
            userData = value;
        else if (key == "skyBoxMask")
            skyBoxMask = cairn::utils::atoi(value);
        else if (key == "SkyBoxEnabled")
            skyBoxEnabled = readerresources::isTrue(value);
        else if (key == "SkyBoxValid")
            skyBoxValid = readerresources::isTrue(value);
        else if (key == "UseDefaultLight")
            useDefaultLight = readerresources::isTrue(value);
    }
    // Strings and image tables are all created before the table builder below starts, because
    // flatbuffers allows nothing else to be built between its start and Finish.
    auto nameOffset = builder->CreateString(name);
    const auto images = skyboximages::writeFromCsd(objectData, builder);
    auto frameEventOffset = builder->CreateString(frameEvent);
    auto userDataOffset = builder->CreateString(userData);
    cairn::CSBGameNode3DOptionsTableBuilder table(*builder);
    table.add_name(nameOffset);
    // A zero mask is left out of the table, so reading it back gives the schema's default for the
    // field.
    if (skyBoxMask != 0) table.add_skyBoxMask(skyBoxMask);
    // Two XML flags collapse into one stored field: enabled but not valid is written the same way
    // as not enabled.
    if (skyBoxEnabled && skyBoxValid) table.add_skyBoxEnabled(true);
    table.add_leftFileData(images[0]);
    table.add_rightFileData(images[1]);
    table.add_upFileData(images[2]);
    table.add_downFileData(images[3]);
    table.add_forwardFileData(images[4]);
    table.add_backFileData(images[5]);
    table.add_frameEvent(frameEventOffset);
    table.add_customProperty(userDataOffset);
    if (useDefaultLight) table.add_useDefaultLight(true);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void GameNode3DReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    node->setName(readerresources::text(options->name()));
    // Each root starts afresh: a root without a sky box leaves its cameras
    // none from an earlier scene.
    if (gamenode3dreader::s_rememberedBrush) {
        gamenode3dreader::s_rememberedBrush->release();
        // Cleared as well as released, because the branch below may set no new brush, and the next
        // root would then release the old one a second time.
        gamenode3dreader::s_rememberedBrush = nullptr;
    }
    if (options->skyBoxEnabled()) {
        const cairn::CSBResourceData* const images[6] = {options->leftFileData(),    options->rightFileData(),
                                                         options->upFileData(),      options->downFileData(),
                                                         options->forwardFileData(), options->backFileData()};
        if (cairn::CameraBackgroundSkyBoxBrush* brush = skyboximages::brushFrom(images)) {
            // Keeps the brush alive after this call; the matching release is the one above, run
            // when the next root is applied.
            brush->retain();
            gamenode3dreader::s_rememberedBrush = brush;
        }
    }
    attachComExtensionData(node, readerresources::text(options->customProperty()), 0);
}

cairn::Node* GameNode3DReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::Node* node = cairn::Node::create();
    if (!node) return nullptr;
    // Creating a root thus also replaces the remembered brush, as applying options to an existing
    // node does.
    applyOptions(node, options);
    return node;
}

CAIRN_REGISTER_STUDIO_TYPE(GameNode3DReader, "GameNode3DReader");

}  // namespace studio
