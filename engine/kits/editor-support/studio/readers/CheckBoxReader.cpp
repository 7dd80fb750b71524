/*
 * Turns check boxes from each studio file form into live widgets, and converts the .csd XML form
 * into a flatbuffers table that applyOptions can later read. The .csd, JSON and binary paths all
 * walk one table of five textures, while the flatbuffers path names the same five loaders itself.
 * Settings shared with other widgets go through WidgetReader, and the point at which that happens
 * differs between the paths, which decides whose value stays when both set a property.
 */
#include "editor-support/studio/readers/CheckBoxReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/CheckBox.h"

namespace studio {

namespace checkboxreader {

using TexType = cairn::ui::Widget::TextureResType;
using Load = void (cairn::ui::AbstractCheckButton::*)(const std::string&, TexType);

// The five textures in their fixed order.
struct Texture {
    // Matches the texture in both the JSON and the binary form.
    const char* key;
    const char* csdElement;
    Load load;
};
// The row index is also the index into the arrays of buildOptionsFromCsd, which passes them on as
// data[0] to data[4]. Those offsets share one type, so reordering the rows would swap textures in
// written files without a compile error.
const Texture kTextures[] = {
    {"backGroundBoxData", "NormalBackFileData", &cairn::ui::AbstractCheckButton::loadTextureBackGround},
    {"backGroundBoxSelectedData", "PressedBackFileData",
     &cairn::ui::AbstractCheckButton::loadTextureBackGroundSelected},
    {"frontCrossData", "NodeNormalFileData", &cairn::ui::AbstractCheckButton::loadTextureFrontCross},
    {"backGroundBoxDisabledData", "DisableBackFileData",
     &cairn::ui::AbstractCheckButton::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", "NodeDisableFileData", &cairn::ui::AbstractCheckButton::loadTextureFrontCrossDisabled},
};
// Has to equal the number of rows in kTextures. It sizes the .csd arrays and bounds their loops,
// whereas the JSON and binary paths iterate over the rows themselves.
constexpr int kTextureCount = 5;

}  // namespace checkboxreader

// Without a context every type counts as 1. The method is virtual, so a derived reader can change
// the rule for the .csd path.
int CheckBoxReader::resourceTypeFromCsd(const std::string& type) {
    ReaderContext* context = ReaderContext::getInstance();
    return context ? context->resourceTypeFromCsd(type) : 1;
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    // Built first because flatbuffers can't nest: each child table and string must be finished
    // before the table that refers to it is started.
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);

    bool selected = false, displayState = true;
    // A texture whose element is absent keeps a default entry, which is still written, so the
    // table gets five resources whatever the XML holds.
    readerresources::CsdResource resources[checkboxreader::kTextureCount];
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "CheckedState") == 0)
            selected = readerresources::isTrue(a->Value());
        else if (std::strcmp(a->Name(), "DisplayState") == 0)
            displayState = readerresources::isTrue(a->Value());
    }
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        for (int i = 0; i < checkboxreader::kTextureCount; ++i) {
            if (std::strcmp(e->Name(), checkboxreader::kTextures[i].csdElement) != 0) continue;
            readerresources::CsdResource& r = resources[i];
            // A repeated element replaces the earlier one instead of merging with it: if the first
            // has a Plist and the second only a Path, the stored plist is that of a fresh entry.
            r = readerresources::CsdResource();
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "Path") == 0)
                    r.path = a->Value();
                else if (std::strcmp(a->Name(), "Plist") == 0)
                    r.plist = a->Value();
                else if (std::strcmp(a->Name(), "Type") == 0)
                    r.type = resourceTypeFromCsd(a->Value());
            }
            // Tested only after all attributes are read, since XML may put Plist after Type and
            // the plist name has to be complete here.
            if (r.type == 1)
                if (ReaderContext* context = ReaderContext::getInstance())
                    context->appendPlist(builder->CreateString(r.plist));
        }
    }
    flatbuffers::Offset<cairn::CSBResourceData> data[checkboxreader::kTextureCount];
    for (int i = 0; i < checkboxreader::kTextureCount; ++i)
        data[i] = readerresources::writeResource(builder, resources[i]);
    auto options =
        cairn::CreateCSBCheckBoxOptionsTable(*builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o),
                                             data[0], data[1], data[2], data[3], data[4], selected, displayState);
    // An offset is just a number inside the buffer, so rewrapping it changes its static type and
    // nothing else.
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void CheckBoxReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::CheckBox* box = nullptr;
    // Fills box along with the result; the early return below keeps a null box from being
    // dereferenced.
    const auto* options = optionsFor(table, node, &box);
    if (!options) return;
    // A missing table loads nothing, as a missing file does.
    auto load = [box](const cairn::CSBResourceData* resource, checkboxreader::Load loader) {
        std::string name;
        checkboxreader::TexType kind = checkboxreader::TexType::LOCAL;
        // When resolve fails the loader isn't called, so the widget keeps the texture it had. The
        // JSON and binary paths differ: for an unknown type they call the loader with an empty
        // name.
        if (readerresources::resolve(resource, false, &name, &kind)) (box->*loader)(name, kind);
    };
    load(options->backGroundBoxData(), &cairn::ui::AbstractCheckButton::loadTextureBackGround);
    load(options->backGroundBoxSelectedData(), &cairn::ui::AbstractCheckButton::loadTextureBackGroundSelected);
    load(options->frontCrossData(), &cairn::ui::AbstractCheckButton::loadTextureFrontCross);
    load(options->backGroundBoxDisabledData(), &cairn::ui::AbstractCheckButton::loadTextureBackGroundDisabled);
    load(options->frontCrossDisabledData(), &cairn::ui::AbstractCheckButton::loadTextureFrontCrossDisabled);
    box->setSelected(options->selectedState());
    // One stored flag drives both the look and the input state, so a false value makes the box dim
    // and disabled together.
    box->setBright(options->displaystate());
    box->setEnabled(options->displaystate());
    // The common options come last here, so a property set both above and by the base reader ends
    // with the base reader's value.
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(box, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
}

cairn::Node* CheckBoxReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::CheckBox* box = cairn::ui::CheckBox::create();
    if (!box) return nullptr;
    applyOptions(box, options);
    return box;
}

void CheckBoxReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* box = dynamic_cast<cairn::ui::CheckBox*>(widget);
    if (!box) return;
    // The qualified name runs the base version on this same object; a plain call would recurse.
    // The base goes first here, so the textures and colours below are applied on top of it.
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    for (const auto& t : checkboxreader::kTextures) {
        const rapidjson::Value& data = dict->getSubValue(options, t.key);
        bool known = false;
        // Stays false for a type number that textureKindOf doesn't recognise; the path is then not
        // resolved and an empty name is loaded.
        const auto kind = textureKindOf(dict->getIntValue(data, "resourceType"), &known);
        (box->*t.load)(known ? resolveJsonResourcePath(data, "path", kind) : std::string(), kind);
    }
    applyJsonColorProperties(widget, options);
}

void CheckBoxReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* box = dynamic_cast<cairn::ui::CheckBox*>(widget);
    if (!box || !loader) return;
    // Opens the bracket that commitBasicProperties closes at the end. The key loop has to stay
    // between the two, and a return added in the middle would skip the commit.
    prepareBasicProperties(widget);
    // Receives the keys one at a time, so textures load in file order, not in table order. A key
    // that matches no row does nothing here.
    auto apply = [&](const std::string& key, const std::string& /*value*/, stExpCompactNode* child) {
        for (const auto& t : checkboxreader::kTextures) {
            if (key != t.key) continue;
            bool known = false;
            // The binary form gives values as text found by position, so the type is read from
            // child value 2 and converted, where JSON looks it up by name.
            const auto kind = textureKindOf(intFromString(binaryChildValue(loader, child, 2)), &known);
            (box->*t.load)(known ? resolveBinaryResourcePath(loader, child, kind) : std::string(), kind);
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(CheckBoxReader, "CheckBoxReader");

}  // namespace studio
