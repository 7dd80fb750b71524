/*
 * Converts a .csd 3D node into a FlatBuffers table and applies such a table to a scene node. The
 * table holds position, rotation and scale vectors and a camera mask, and nests a common node
 * options table that NodeReader understands. Building fills that inner table first, copying the 2D
 * share of position and scale into it. Applying goes the other way round: 3D values first, then
 * the common options through NodeReader. A separate static helper writes the file record that
 * entries with a FileData element need.
 */
#include "editor-support/studio/readers/Node3DReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/ccUtils.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "scene2d/Node.h"

namespace studio {

namespace node3dreader {

// Only "X", "Y" and "Z" count; an element without attributes is the zero
// vector, like one whose attributes are all something else.
cairn::CSBVec3 node3dReadVector(const tinyxml2::XMLElement* element) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        // Accepts one-character names only. The empty name is tested first so that name[1] is
        // never read beyond the terminator.
        if (!name || name[0] == '\0' || name[1] != '\0') continue;
        // The letters are consecutive, so the distance from X is the index: Y gives 1 and Z gives
        // 2.
        if (name[0] >= 'X' && name[0] <= 'Z') v[name[0] - 'X'] = static_cast<float>(std::atof(a->Value()));
    }
    return cairn::CSBVec3(v[0], v[1], v[2]);
}

// The common node options of a 3D node: fewer attributes than a plain
// node, and the 2D position and scale taken from the 3D child elements.
flatbuffers::Offset<cairn::CSBNodeOptionsTable> node3dBuildCommonOptions(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder) {
    // These start values are written out when the element lacks the attribute or child. Fields
    // without a source in a 3D node, such as skew, anchor, size, flips and callbacks, get fixed
    // values in the final call.
    std::string name, userData, frameEvent;
    int actionTag = 0, tag = 0, alpha = 255;
    bool visible = true;
    float position[2] = {0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};
    int colour[4] = {255, 255, 255, 255};  // a, r, g, b
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const std::string key = a->Name();
        const char* value = a->Value();
        if (key == "Name")
            name = value;
        else if (key == "UserData")
            userData = value;
        else if (key == "FrameEvent")
            frameEvent = value;
        else if (key == "ActionTag")
            actionTag = cairn::utils::atoi(value);
        else if (key == "Tag")
            tag = cairn::utils::atoi(value);
        else if (key == "Alpha")
            alpha = cairn::utils::atoi(value);
        else if (key == "VisibleForFrame")
            visible = readerresources::isTrue(value);
    }
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string key = child->Name();
        if (key == "Position3D" || key == "Scale3D") {
            // Both elements use the attribute names X and Y, so one loop serves either target. Z
            // is passed over here; buildOptionsFromCsd reads it into the 3D vectors. An element
            // with only X leaves Y at its start value, 0 for the position and 1 for the scale.
            float* target = key == "Position3D" ? position : scale;
            for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "X") == 0)
                    target[0] = static_cast<float>(std::atof(a->Value()));
                else if (std::strcmp(a->Name(), "Y") == 0)
                    target[1] = static_cast<float>(std::atof(a->Value()));
            }
        } else if (key == "CColor") {
            // The index is shared with the colour array, so the order alpha, red, green, blue must
            // be the same in both and in the CSBColor constructor below.
            static const char* const names[4] = {"A", "R", "G", "B"};
            for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next())
                for (int i = 0; i < 4; ++i)
                    if (std::strcmp(a->Name(), names[i]) == 0) colour[i] = cairn::utils::atoi(a->Value());
        }
    }
    // FlatBuffers builds from the inside out: the strings exist before the layout table is opened,
    // and the layout is finished before the node options refer to it. Moving a CreateString call
    // between the layout builder and its Finish would trip the library's nesting check.
    auto horizontalEdge = builder->CreateString("");
    auto verticalEdge = builder->CreateString("");
    cairn::CSBLayoutComponentTableBuilder layout(*builder);
    layout.add_horizontalEdge(horizontalEdge);
    layout.add_verticalEdge(verticalEdge);
    auto layoutOffset = layout.Finish();
    auto nameOffset = builder->CreateString(name);
    auto frameEventOffset = builder->CreateString(frameEvent);
    auto userDataOffset = builder->CreateString(userData);
    const cairn::CSBVec2 rotationSkew(0, 0), positionVec(position[0], position[1]), scaleVec(scale[0], scale[1]),
        anchor(0, 0);
    // The casts keep the low eight bits and do not clamp, so 300 is stored as 44 and -1 as 255.
    // The alpha below is treated the same way.
    const cairn::CSBColor color(static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                                static_cast<uint8_t>(colour[2]), static_cast<uint8_t>(colour[3]));
    const cairn::CSBSize size(0, 0);
    // Arguments are positional and several neighbours are plain bools or zeros, so a slip in the
    // order would still compile. The structs are passed by address and copied into the table
    // during the call.
    return cairn::CreateCSBNodeOptionsTable(*builder, nameOffset, actionTag, &rotationSkew, 0, visible,
                                            static_cast<uint8_t>(alpha), tag, &positionVec, &scaleVec, &anchor, &color,
                                            &size, false, false, false, false, frameEventOffset, userDataOffset, 0, 0,
                                            layoutOffset);
}

}  // namespace node3dreader

flatbuffers::Offset<flatbuffers::Table> Node3DReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    // Completed before this reader's own table builder is opened, as tables cannot be built inside
    // one another.
    auto nodeOptions = node3dreader::node3dBuildCommonOptions(objectData, builder);
    // The whole int is stored, but applyOptions narrows it to an unsigned short, so 65537 would
    // reach the node as 1. A missing attribute counts as 0.
    const int cameraMask =
        objectData->Attribute("CameraFlagMode") ? cairn::utils::atoi(objectData->Attribute("CameraFlagMode")) : 0;
    cairn::CSBVec3 position(0, 0, 0), rotation(0, 0, 0), scale(0, 0, 0);
    // Position3D and Scale3D are visited a second time here for all three axes, after the common
    // options took X and Y from them. If an element is repeated, the last one replaces the whole
    // vector.
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string key = child->Name();
        if (key == "Position3D")
            position = node3dreader::node3dReadVector(child);
        else if (key == "Rotation3D")
            rotation = node3dreader::node3dReadVector(child);
        else if (key == "Scale3D")
            scale = node3dreader::node3dReadVector(child);
    }
    cairn::CSBNode3DOptionsTableBuilder table(*builder);
    // Only a nonzero mask is written, while the three vectors are written every time so that
    // applyOptions finds them present.
    if (cameraMask != 0) table.add_cameraMask(cameraMask);
    table.add_scale3D(&scale);
    table.add_rotation3D(&rotation);
    table.add_position3D(&position);
    table.add_nodeOptions(nodeOptions);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// With a Position3D of 3, 4, 5 the node first gets all three coordinates here, then NodeReader
// sets the 2D position 3, 4 from the nested options and the depth stays 5. A vector absent from
// the table leaves that part of the node unchanged.
void Node3DReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (const cairn::CSBVec3* p = options->position3D()) node->setPosition3D(cairn::Vec3(p->x(), p->y(), p->z()));
    if (const cairn::CSBVec3* r = options->rotation3D()) node->setRotation3D(cairn::Vec3(r->x(), r->y(), r->z()));
    if (const cairn::CSBVec3* s = options->scale3D()) {
        node->setScaleX(s->x());
        node->setScaleY(s->y());
        node->setScaleZ(s->z());
    }
    // Applied even when 0, and to the children already attached only: the
    // loader's later children keep their own masks.
    node->setCameraMask(static_cast<unsigned short>(options->cameraMask()), true);
    // Last, so the 2D position keeps the z set above.
    if (const cairn::CSBNodeOptionsTable* nodeOptions = options->nodeOptions())
        if (NodeReader* base = NodeReader::getInstance())
            base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(nodeOptions));
}

cairn::Node* Node3DReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::Node* node = cairn::Node::create();
    if (!node) return nullptr;
    applyOptions(node, options);
    return node;
}

CAIRN_REGISTER_STUDIO_TYPE(Node3DReader, "Node3DReader");

// Both pointers must be valid, as neither is tested. It writes strings and a table, so a caller
// has to use it before opening a table on the same builder.
flatbuffers::Offset<cairn::CSBResourceData> Node3DReader::fileDataFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    std::string path;
    int type = 0;
    // Values are collected over all FileData children, so a later Path replaces an earlier one. A
    // Type other than the two known texts leaves the type as it was, 0 at the start.
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData")) {
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string key = a->Name();
            const std::string value = a->Value();
            if (key == "Path")
                path = value;
            else if (key == "Type" && value == "Normal")
                type = 1;
            else if (key == "Type" && value == "Default")
                type = 0;
        }
    }
    auto pathOffset = builder->CreateString(path);
    auto plistOffset = builder->CreateString("");
    return cairn::CreateCSBResourceData(*builder, pathOffset, plistOffset, type);
}

}  // namespace studio
