/*
 * Turns image views between the studio forms and live widgets: a .csd element becomes an options
 * table, and such a table, a JSON object or a binary node tree is applied to an ImageView. The
 * common widget properties are left to WidgetReader, and the code here adds the texture, the
 * nine-slice flag, the size and the cap insets. The table and JSON paths load the texture and set
 * the flag before the size and insets. The binary path acts on keys as they come and holds the
 * insets back until the walk is over.
 */
#include "editor-support/studio/readers/ImageViewReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/ImageView.h"

namespace studio {

// Returns an empty offset when an argument or the common reader is missing. The common options and
// the image record are written before the image view's own table, because a FlatBuffers table
// cannot be built while another is open.
flatbuffers::Offset<flatbuffers::Table> ImageViewReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);

    // These start values stand for whatever the element leaves out: with Scale9Width="20" alone
    // the insets become (0, 0, 20, 0).
    bool scale9 = false;
    float capX = 0, capY = 0, capWidth = 0, capHeight = 0, scale9Width = 0, scale9Height = 0;
    readerresources::CsdResource file;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const char* value = a->Value();
        if (std::strcmp(name, "Scale9Enable") == 0) {
            if (readerresources::isTrue(value)) scale9 = true;
        } else if (std::strcmp(name, "Scale9OriginX") == 0) {
            // atof gives 0 for text that holds no number, so a malformed value reads like a
            // missing one.
            capX = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9OriginY") == 0) {
            capY = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9Width") == 0) {
            capWidth = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9Height") == 0) {
            capHeight = static_cast<float>(std::atof(value));
        }
    }
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "Size") == 0) {
            // The attribute loop must come first, since it settles this flag. Without nine-slice
            // the stored size stays 0 by 0, and applyOptions takes the size from the common
            // options instead.
            if (!scale9) continue;
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "X") == 0)
                    scale9Width = static_cast<float>(std::atof(a->Value()));
                else if (std::strcmp(a->Name(), "Y") == 0)
                    scale9Height = static_cast<float>(std::atof(a->Value()));
            }
        } else if (std::strcmp(e->Name(), "FileData") == 0) {
            // A second FileData child replaces the whole result of the first.
            file = readerresources::readCsdResource(e, builder, true);
        }
    }
    auto fileData = readerresources::writeResource(builder, file);
    const cairn::CSBCapInsets insets(capX, capY, capWidth, capHeight);
    const cairn::CSBSize scale9Size(scale9Width, scale9Height);
    // The structs are passed by address and copied into the table, so the locals need to live only
    // until this call returns. The common options come back as an untyped offset and are wrapped
    // again in their own type.
    auto options = cairn::CreateCSBImageViewOptionsTable(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), fileData, &insets, &scale9Size,
        scale9);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

// A null result from optionsFor ends the call before the image pointer is used.
void ImageViewReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::ImageView* image = nullptr;
    const auto* options = optionsFor(table, node, &image);
    if (!options) return;
    // Missing parts of a hand-made or damaged table read as the .csd start
    // values.
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    const cairn::CSBCapInsets insets = readerresources::capInsetsOf(options);
    const cairn::CSBSize scale9Size = readerresources::scale9SizeOf(options);
    const bool scale9 = options->scale9Enabled();

    std::string name;
    cairn::ui::Widget::TextureResType kind = cairn::ui::Widget::TextureResType::LOCAL;
    // When the image does not resolve, the view keeps the texture it already has.
    if (readerresources::resolve(options->fileNameData(), true, &name, &kind)) image->loadTexture(name, kind);
    image->setScale9Enabled(scale9);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(image, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // The size is set after the common options so that this value stands last. With nine-slice on,
    // a stored 100 by 40 is used and the common size is not read here.
    if (scale9) {
        image->setUnifySizeEnabled(false);
        image->ignoreContentAdaptWithSize(false);
        image->setContentSize(cairn::Size(scale9Size.width(), scale9Size.height()));
        image->setCapInsets(cairn::Rect(insets.x(), insets.y(), insets.width(), insets.height()));
    } else {
        const cairn::CSBSize size = widgetOptions->size() ? *widgetOptions->size() : cairn::CSBSize(0, 0);
        image->setContentSize(cairn::Size(size.width(), size.height()));
    }
}

// A view whose options turn out unusable is still returned, in the state create left it; null
// means that create itself failed.
cairn::Node* ImageViewReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::ImageView* image = cairn::ui::ImageView::create();
    if (!image) return nullptr;
    applyOptions(image, options);
    return image;
}

void ImageViewReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* image = dynamic_cast<cairn::ui::ImageView*>(widget);
    if (!image) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const rapidjson::Value& data = dict->getSubValue(options, "fileNameData");
    bool known = false;
    const auto kind = textureKindOf(dict->getIntValue(data, "resourceType"), &known);
    const char* path = dict->getStringValue(data, "path");
    // An unknown type or an empty path leaves the current texture alone, whereas the binary path
    // loads an empty name for an unknown type.
    if (known && path && *path) image->loadTexture(resolveJsonResourcePath(data, "path", kind), kind);

    const bool scale9 = dict->hasMember(options, "scale9Enable") && dict->getBoolValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    if (scale9) {
        // Each side falls back to 80 on its own: scale9Width 120 with no height gives 120 by 80.
        image->setContentSize(cairn::Size(dict->getFloatValue(options, "scale9Width", 80),
                                          dict->getFloatValue(options, "scale9Height", 80)));
        image->setCapInsets(cairn::Rect(
            dict->getFloatValue(options, "capInsetsX"), dict->getFloatValue(options, "capInsetsY"),
            dict->getFloatValue(options, "capInsetsWidth", 1), dict->getFloatValue(options, "capInsetsHeight", 1)));
    }
    applyJsonColorProperties(widget, options);
}

// The walk over the keys has to sit between prepareBasicProperties and commitBasicProperties.
void ImageViewReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* image = dynamic_cast<cairn::ui::ImageView*>(widget);
    if (!image || !loader) return;
    WidgetReader::applyBinaryProperties(widget, loader, node);

    float capX = 0, capY = 0, capWidth = 0, capHeight = 0;
    prepareBasicProperties(widget);
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "scale9Enable") {
            image->setScale9Enabled(boolFromString(value));
        } else if (key == "fileNameData") {
            bool known = false;
            const auto kind = textureKindOf(intFromString(binaryChildValue(loader, child, 2)), &known);
            // The type is taken by position, from child 2 of the image object.
            image->loadTexture(known ? resolveBinaryResourcePath(loader, child, kind) : std::string(), kind);
        } else if (key == "scale9Width") {
            // Only the width changes and the height is read back, so the two size keys may come in
            // either order.
            image->setContentSize(cairn::Size(floatFromString(value), image->getContentSize().height));
        } else if (key == "scale9Height") {
            image->setContentSize(cairn::Size(image->getContentSize().width, floatFromString(value)));
        } else if (key == "capInsetsX") {
            capX = floatFromString(value);
        } else if (key == "capInsetsY") {
            capY = floatFromString(value);
        } else if (key == "capInsetsWidth") {
            capWidth = floatFromString(value);
        } else if (key == "capInsetsHeight") {
            capHeight = floatFromString(value);
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    // The flag is asked for after the walk, so scale9Enable may come before or after the inset
    // keys. Insets without a key are 0 here, while the JSON path gives a missing width or height
    // 1.
    if (image->isScale9Enabled()) image->setCapInsets(cairn::Rect(capX, capY, capWidth, capHeight));
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(ImageViewReader, "ImageViewReader");

}  // namespace studio
