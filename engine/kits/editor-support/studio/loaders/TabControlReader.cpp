#include "editor-support/studio/loaders/TabControlReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "files/FileUtils.h"
#include "ui/Layout.h"
#include "ui/TabControl.h"

using namespace cairn;

namespace tabcontrolreader {

void applyWidgetOptions(Node* node, const CSBNodeOptionsTable* options) {
    if (!options) options = studio::readerresources::defaultWidgetOptions();
    if (studio::WidgetReader* base = studio::WidgetReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(options));
}

// Each header image loads only when its file exists or its frame is cached;
// a missing one keeps the header's default.
void loadHeaderImage(ui::TabHeader* header, const CSBResourceData* resource,
                     void (ui::AbstractCheckButton::*load)(const std::string&, ui::Widget::TextureResType)) {
    std::string name;
    ui::Widget::TextureResType kind = ui::Widget::TextureResType::LOCAL;
    if (studio::readerresources::resolve(resource, false, &name, &kind)) (header->*load)(name, kind);
}

}  // namespace tabcontrolreader

// ---- headers

flatbuffers::Offset<flatbuffers::Table> TabHeaderReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    using studio::readerresources::CsdResource;
    using studio::readerresources::readCsdResource;
    using studio::readerresources::writeResource;
    if (!objectData || !builder) return {};
    studio::WidgetReader* base = studio::WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    int fontSize = 12;
    std::string title;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "FontSize") == 0)
            fontSize = cairn::utils::atoi(a->Value());
        else if (std::strcmp(a->Name(), "TitleText") == 0)
            title = a->Value();
    }
    // The title is always opaque, whatever alpha the document holds.
    CSBColor color(255, 255, 255, 255);
    CsdResource font, normal, pressed, disabled, cross, crossDisabled;
    const struct {
        const char* element;
        CsdResource* resource;
    } images[] = {{"NormalBackFileData", &normal},
                  {"PressedBackFileData", &pressed},
                  {"DisableBackFileData", &disabled},
                  {"NodeNormalFileData", &cross},
                  {"NodeDisableFileData", &crossDisabled}};
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "TextColor") == 0) {
            studio::readerresources::readCsdColor(e, &color, false);
        } else if (std::strcmp(name, "FontResource") == 0) {
            font = readCsdResource(e, builder, false);
        } else {
            for (const auto& image : images)
                if (std::strcmp(name, image.element) == 0) *image.resource = readCsdResource(e, builder, true);
        }
    }
    auto fontData = writeResource(builder, font);
    auto titleText = builder->CreateString(title);
    auto normalData = writeResource(builder, normal);
    auto pressedData = writeResource(builder, pressed);
    auto disabledData = writeResource(builder, disabled);
    auto crossData = writeResource(builder, cross);
    auto crossDisabledData = writeResource(builder, crossDisabled);
    auto options = CreateCSBTabHeaderOptionsTable(*builder, flatbuffers::Offset<CSBNodeOptionsTable>(widgetOptions.o),
                                                  fontData, fontSize, titleText, &color, normalData, pressedData,
                                                  disabledData, crossData, crossDisabledData);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void TabHeaderReader::applyOptions(Node* node, const flatbuffers::Table* table) {
    using tabcontrolreader::loadHeaderImage;
    ui::TabHeader* header = nullptr;
    const auto* options = optionsFor(table, node, &header);
    if (!options) return;
    header->setTitleFontSize(static_cast<float>(studio::readerresources::fontSize(options->fontSize())));
    header->setTitleText(studio::readerresources::text(options->titleText()));
    // A colour a damaged table left out reads as the converter's white.
    const CSBColor white(255, 255, 255, 255);
    const CSBColor* color = options->textColor() ? options->textColor() : &white;
    header->setTitleColor(Color4B(color->r(), color->g(), color->b(), color->a()));
    const std::string fontFile = studio::readerresources::existingFontFile(options->fontRes());
    if (!fontFile.empty()) header->setTitleFontName(fontFile);
    loadHeaderImage(header, options->normalBackFile(), &ui::AbstractCheckButton::loadTextureBackGround);
    loadHeaderImage(header, options->pressBackFile(), &ui::AbstractCheckButton::loadTextureBackGroundSelected);
    loadHeaderImage(header, options->crossNormalFile(), &ui::AbstractCheckButton::loadTextureFrontCross);
    loadHeaderImage(header, options->disableBackFile(), &ui::AbstractCheckButton::loadTextureBackGroundDisabled);
    loadHeaderImage(header, options->crossDisableFile(), &ui::AbstractCheckButton::loadTextureFrontCrossDisabled);
}

Node* TabHeaderReader::createNodeFromOptions(const flatbuffers::Table* table) {
    ui::TabHeader* header = ui::TabHeader::create();
    if (!header) return nullptr;
    applyOptions(header, table);
    const auto* options = optionsOf(table);
    tabcontrolreader::applyWidgetOptions(header, options ? options->nodeOptions() : nullptr);
    return header;
}

// ---- tab items

void TabItemReader::applyOptions(Node*, const flatbuffers::Table*) {}
Node* TabItemReader::createNodeFromOptions(const flatbuffers::Table*) { return nullptr; }
flatbuffers::Offset<flatbuffers::Table> TabItemReader::buildOptionsFromCsd(const tinyxml2::XMLElement*,
                                                                           flatbuffers::FlatBufferBuilder*) {
    return {};
}
flatbuffers::Offset<CSBTabItemOptionsTable> TabItemReader::createTabItemOptions(
    const tinyxml2::XMLElement* item, flatbuffers::FlatBufferBuilder* builder) {
    if (!item || !builder) return {};
    flatbuffers::Offset<flatbuffers::Table> header;
    const tinyxml2::XMLElement* container = nullptr;
    const tinyxml2::XMLElement* children = nullptr;
    for (const tinyxml2::XMLElement* e = item->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "Header") == 0) {
            if (TabHeaderReader* headers = TabHeaderReader::getInstance())
                header = headers->buildOptionsFromCsd(e, builder);
        } else if (std::strcmp(e->Name(), "Container") == 0) {
            container = e;
        } else if (std::strcmp(e->Name(), "Children") == 0) {
            children = e;
        }
    }
    flatbuffers::Offset<CSBNodeTreeTable> tree;
    if (container) {
        // The document belongs to the running conversion, which lets the
        // item's content be moved under its container.
        if (children)
            const_cast<tinyxml2::XMLElement*>(container)->InsertEndChild(const_cast<tinyxml2::XMLElement*>(children));
        // The tree is written into the running conversion's builder; an
        // offset into another builder would point anywhere.
        studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
        if (converter && converter->builder() == builder) tree = converter->buildNodeTree(container, "PanelObjectData");
    }
    return CreateCSBTabItemOptionsTable(*builder, flatbuffers::Offset<CSBTabHeaderOptionsTable>(header.o), tree);
}

// ---- the control

flatbuffers::Offset<flatbuffers::Table> TabControlReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    studio::WidgetReader* base = studio::WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    int place = 0, width = 50, height = 20, index = 0;
    float zoom = 0;
    bool ignoreTextureSize = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const std::string value = a->Value();
        if (std::strcmp(name, "HeaderPlace") == 0) {
            static const char* const places[] = {"TOP", "LEFT", "BOTTOM", "RIGHT"};
            for (int i = 0; i < 4; ++i)
                if (value == places[i]) place = i;
        } else if (std::strcmp(name, "HeaderWidth") == 0) {
            width = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "HeaderHeight") == 0) {
            height = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "SelectedTabZoom") == 0) {
            zoom = static_cast<float>(std::atof(a->Value()));
        } else if (std::strcmp(name, "SelectedTabIndex") == 0) {
            index = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "IgnoreHeaderTextureSize") == 0) {
            ignoreTextureSize = value == "True";
        }
    }
    std::vector<flatbuffers::Offset<CSBTabItemOptionsTable>> items;
    if (const tinyxml2::XMLElement* children = objectData->FirstChildElement("Children")) {
        for (const tinyxml2::XMLElement* e = children->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* type = e->Attribute("ctype");
            if (!type) continue;
            // The tabs come first; whatever else the list holds ends them.
            if (std::strcmp(type, "TabItemObjectData") != 0) break;
            if (TabItemReader* reader = TabItemReader::getInstance())
                items.push_back(reader->createTabItemOptions(e, builder));
        }
    }
    auto options =
        CreateCSBTabControlOptionsTableDirect(*builder, flatbuffers::Offset<CSBNodeOptionsTable>(widgetOptions.o),
                                              place, width, height, zoom, index, ignoreTextureSize, &items);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

bool TabControlReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* table) const {
    const auto* options = optionsOf(table);
    if (!verifier.VerifyTable(options)) return false;
    CSLoader* loader = CSLoader::getInstance();
    if (!options->tabItems() || !loader) return true;
    for (const CSBTabItemOptionsTable* item : *options->tabItems())
        if (item && !loader->verifyNodeTree(verifier, item->container())) return false;
    return true;
}

void TabControlReader::applyOptions(Node* node, const flatbuffers::Table* table) {
    ui::TabControl* control = nullptr;
    const auto* options = optionsFor(table, node, &control);
    if (!options) return;
    control->ignoreHeadersTextureSize(options->ignoreHeaderTextureSize());
    control->setHeaderDockPlace(options->headerPlace());
    control->setHeaderWidth(static_cast<float>(options->headerWidth()));
    control->setHeaderHeight(static_cast<float>(options->headerHeight()));
    control->setHeaderSelectedZoom(options->selectedTabZoom());
    if (const auto* items = options->tabItems()) {
        int index = 0, position = -1;
        for (const CSBTabItemOptionsTable* item : *items) {
            ++position;
            TabHeaderReader* headers = TabHeaderReader::getInstance();
            auto* header = item && item->header() && headers
                               ? dynamic_cast<ui::TabHeader*>(headers->createNodeFromOptions(
                                     reinterpret_cast<const flatbuffers::Table*>(item->header())))
                               : nullptr;
            CSLoader* loader = CSLoader::getInstance();
            Node* content =
                item && item->container() && loader ? loader->nodeWithFlatBuffers(item->container()) : nullptr;
            auto* container = dynamic_cast<ui::Layout*>(content);
            // A tab without both halves cannot be shown; the editor always
            // writes both, so this is a damaged or hand-made file.
            if (!header || !container) {
                log("TabControlReader: tab %d has no %s; it is left out", position, header ? "container" : "header");
                continue;
            }
            control->insertTab(index++, header, container);
        }
    }
    control->setSelectTab(options->selectedTabIndex());
}

Node* TabControlReader::createNodeFromOptions(const flatbuffers::Table* table) {
    ui::TabControl* control = ui::TabControl::create();
    if (!control) return nullptr;
    applyOptions(control, table);
    const auto* options = optionsOf(table);
    tabcontrolreader::applyWidgetOptions(control, options ? options->nodeOptions() : nullptr);
    return control;
}

CAIRN_REGISTER_STUDIO_TYPE(TabControlReader, "TabControlReader");
