/*
 * Turns a .csd light element into a FlatBuffers table, and such a table into scene nodes. Building
 * nests the table made by Node3DReader inside the light's own, so the transform and camera mask
 * stay that reader's business. Creating makes a plain holder node, hangs a white light of the
 * stored type under it and then applies the nested options to the holder. applyOptions alone
 * changes nothing of the light itself: type, range, angle, intensity, enabled state and flag are
 * read only at creation.
 */
#include "editor-support/studio/readers/Light3DReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

#include "3d/Light.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "editor-support/studio/readers/Sprite3DReader.h"

namespace studio {

namespace light3dreader {

// Matching is exact and case-sensitive, and any other text gives 0, which createNodeFromOptions
// turns into a directional light. The numbers must stay in step with the cases there.
int light3dTypeFromCsd(const std::string& value) {
    if (value == "POINT") return 1;
    if (value == "SPOT") return 2;
    if (value == "AMBIENT") return 3;
    return 0;
}

}  // namespace light3dreader

flatbuffers::Offset<flatbuffers::Table> Light3DReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    Node3DReader* node3d = Node3DReader::getInstance();
    if (!node3d) return {};
    // Has to finish before the light's table builder below is opened, because FlatBuffers does not
    // allow one table to be built inside another.
    auto node3dOptions = node3d->buildOptionsFromCsd(objectData, builder);
    // The document's defaults differ from the table's, so a document without
    // these attributes still gives an enabled light of some reach.
    int type = 0, flag = 0;
    float intensity = 1.0f, range = 5.0f, outerAngle = 30.0f;
    bool enabled = true;
    // std::atof gives 0 for text that is no number, so a malformed Range replaces the start value
    // 5 with 0 instead of keeping it.
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        const char* value = a->Value();
        if (key == "Type")
            type = light3dreader::light3dTypeFromCsd(value);
        else if (key == "Flag")
            flag = sprite3dreader::lightFlagFromCsd(value);
        else if (key == "Intensity")
            intensity = static_cast<float>(std::atof(value));
        else if (key == "Range")
            range = static_cast<float>(std::atof(value));
        else if (key == "OuterAngle")
            outerAngle = static_cast<float>(std::atof(value));
        else if (key == "Enable")
            enabled = readerresources::isTrue(value);
    }
    cairn::CSBLight3DOptionsTableBuilder table(*builder);
    if (outerAngle != 0.0f) table.add_outerAngle(outerAngle);
    if (range != 0.0f) table.add_range(range);
    if (intensity != 0.0f) table.add_intensity(intensity);
    if (flag != 0) table.add_flag(flag);
    if (type != 0) table.add_type(type);
    table.add_node3DOption(flatbuffers::Offset<cairn::CSBNode3DOptionsTable>(node3dOptions.o));
    if (enabled) table.add_enabled(true);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void Light3DReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (const cairn::CSBNode3DOptionsTable* node3dOptions = options->node3DOption())
        if (Node3DReader* node3d = Node3DReader::getInstance())
            node3d->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(node3dOptions));
}

cairn::Node* Light3DReader::createNodeFromOptions(const flatbuffers::Table* table) {
    cairn::Node* holder = cairn::Node::create();
    if (!holder) return nullptr;
    // Without a table the caller still gets a node, with no light and no transform applied.
    if (!table) return holder;
    const auto* options = optionsOf(table);
    // The range serves point and spot lights, the angle spot lights only. A stored 30 degrees
    // becomes 30 * 0.5 * 0.017453292, about 0.262 radians.
    const float range = options->range();
    // The stored angle is the whole cone; the light takes half of it.
    const float outerAngle = options->outerAngle() * 0.5f * 0.017453292f;
    const cairn::Color3B white(255, 255, 255);
    cairn::BaseLight* light = nullptr;
    switch (options->type()) {
        case 0:
            light = cairn::DirectionLight::create(cairn::Vec3(0, 0, 1), white);
            break;
        case 1:
            light = cairn::PointLight::create(cairn::Vec3(0, 0, 0), white, range);
            break;
        case 2:
            light =
                cairn::SpotLight::create(cairn::Vec3(0, 0, 1), cairn::Vec3(0, 0, 0), white, 0.0f, outerAngle, range);
            break;
        case 3:
            light = cairn::AmbientLight::create(white);
            break;
        // An unknown type leaves light null, so the holder is returned without a child but still
        // gets its transform below.
        default:
            break;
    }
    if (light) {
        light->setIntensity(options->intensity());
        light->setEnabled(options->enabled());
        light->setLightFlag(options->flag());
        holder->addChild(light);
    }
    // Comes after addChild because Node3DReader passes the camera mask on to the children attached
    // at that moment; applied earlier, the light would miss it.
    applyOptions(holder, table);
    return holder;
}

CAIRN_REGISTER_STUDIO_TYPE(Light3DReader, "Light3DReader");

}  // namespace studio
