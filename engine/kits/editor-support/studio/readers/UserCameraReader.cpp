/*
 * Writes a camera's .csd element as a FlatBuffers table and builds a perspective camera from such
 * a table. Lens values are used at creation, while flag, node properties and background are
 * applied afterwards, so applyOptions alone leaves an existing camera's lens as it was. The
 * transform is left to Node3DReader in both directions. The background depends on shared state:
 * without a usable sky box of its own, a camera takes the brush that GameNode3DReader remembers,
 * so that reader has to run first for the brush to be found.
 */
#include "editor-support/studio/readers/UserCameraReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/ccUtils.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "director/Director.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/readers/GameNode3DReader.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "scene2d/Camera.h"

namespace studio {

namespace usercamerareader {

// Each mode is one bit, so the values can be combined in a mask. A name outside these five gives
// 0, which the caller treats as no flag yet.
int usercameraFlagFromMode(const std::string& mode) {
    if (mode == "DEFAULT") return 1;
    if (mode == "USER1") return 2;
    if (mode == "USER2") return 4;
    if (mode == "USER3") return 8;
    if (mode == "USER4") return 16;
    return 0;
}

}  // namespace usercamerareader

flatbuffers::Offset<flatbuffers::Table> UserCameraReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    Node3DReader* node3d = Node3DReader::getInstance();
    if (!node3d) return {};
    auto node3dOptions = node3d->buildOptionsFromCsd(objectData, builder);
    // With mode USER1 and flag data 8 the result is 8 in either order. With data 0 the mode's 2
    // stays.
    int flag = 0;
    bool skyBoxEnabled = false, skyBoxValid = true;
    float fov = 60.0f;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        const char* value = a->Value();
        if (key == "Fov") fov = static_cast<float>(std::atof(value));
        // A non-zero flag number always wins; a mode name counts only while
        // no flag came before it.
        else if (key == "UserCameraFlagMode") {
            if (flag == 0) flag = usercamerareader::usercameraFlagFromMode(value);
        } else if (key == "CameraFlagData") {
            if (const int data = cairn::utils::atoi(value)) flag = data;
        } else if (key == "SkyBoxEnabled")
            skyBoxEnabled = readerresources::isTrue(value);
        else if (key == "SkyBoxValid")
            skyBoxValid = readerresources::isTrue(value);
    }
    float nearClip = 1.0f, farClip = 1000.0f;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("ClipPlane"); child;
         child = child->NextSiblingElement("ClipPlane")) {
        // A ClipPlane element replaces both start values, even when it names one of them: X="5"
        // alone gives near 5 and far 0. With several elements the last one counts.
        nearClip = farClip = 0.0f;
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            if (std::string(a->Name()) == "X")
                nearClip = static_cast<float>(std::atof(a->Value()));
            else if (std::string(a->Name()) == "Y")
                farClip = static_cast<float>(std::atof(a->Value()));
        }
    }
    // The six image tables are written before the table builder below is opened, since FlatBuffers
    // tables can't nest while being built. The order is left, right, up, down, forward, back.
    const auto images = skyboximages::writeFromCsd(objectData, builder);
    cairn::CSBUserCameraOptionsTableBuilder table(*builder);
    table.add_node3DOption(flatbuffers::Offset<cairn::CSBNode3DOptionsTable>(node3dOptions.o));
    table.add_fov(fov);
    table.add_nearClip(nearClip);
    table.add_farClip(farClip);
    table.add_cameraFlag(flag);
    // Both flags must hold, and the valid flag starts as true, so an element without it depends on
    // SkyBoxEnabled alone.
    table.add_skyBoxEnabled(skyBoxEnabled && skyBoxValid);
    table.add_leftFileData(images[0]);
    table.add_rightFileData(images[1]);
    table.add_upFileData(images[2]);
    table.add_downFileData(images[3]);
    table.add_forwardFileData(images[4]);
    table.add_backFileData(images[5]);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void UserCameraReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::Camera* camera = nullptr;
    const auto* options = optionsFor(table, node, &camera);
    if (!options) return;
    camera->setCameraFlag(static_cast<unsigned short>(options->cameraFlag()));
    if (const cairn::CSBNode3DOptionsTable* node3dOptions = options->node3DOption())
        if (Node3DReader* node3d = Node3DReader::getInstance())
            node3d->applyOptions(camera, reinterpret_cast<const flatbuffers::Table*>(node3dOptions));
    if (options->skyBoxEnabled()) {
        const cairn::CSBResourceData* const images[6] = {options->leftFileData(),    options->rightFileData(),
                                                         options->upFileData(),      options->downFileData(),
                                                         options->forwardFileData(), options->backFileData()};
        // A sky box needs all six faces, so one empty path or absent file drops the whole set and
        // the remembered brush is tried instead.
        bool complete = true;
        for (const cairn::CSBResourceData* image : images) {
            const std::string path = image ? readerresources::text(image->path()) : std::string();
            if (path.empty() || !cairn::FileUtils::getInstance()->isFileExist(path)) {
                complete = false;
                break;
            }
        }
        if (complete) {
            camera->setBackgroundBrush(skyboximages::brushFrom(images));
            // Leaves before the remembered brush could replace the camera's own.
            return;
        }
    }
    // Also reached by cameras whose sky box is off. With nothing remembered the background stays
    // untouched.
    if (cairn::CameraBackgroundSkyBoxBrush* remembered = GameNode3DReader::rememberedSkyBoxBrush())
        camera->setBackgroundBrush(remembered);
}

// The fallbacks of 60, 1 and 1000 match the start values of the .csd pass, so a missing table
// gives the same lens as an element without those settings.
cairn::Node* UserCameraReader::createNodeFromOptions(const flatbuffers::Table* table) {
    const auto* options = optionsOf(table);
    const float fov = options ? options->fov() : 60.0f;
    const float nearClip = options ? options->nearClip() : 1.0f;
    const float farClip = options ? options->farClip() : 1000.0f;
    const cairn::Size win = cairn::Director::getInstance()->getWinSize();
    // A window of 1280 by 720 gives about 1.78; a window without height gives 1 instead of a
    // division by zero.
    const float aspect = win.height > 0 ? win.width / win.height : 1.0f;
    cairn::Camera* camera = cairn::Camera::createPerspective(fov, aspect, nearClip, farClip);
    if (!camera) return nullptr;
    applyOptions(camera, table);
    return camera;
}

CAIRN_REGISTER_STUDIO_TYPE(UserCameraReader, "UserCameraReader");

}  // namespace studio
