#include "editor-support/studio/readers/ReaderResources.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrameCache.h"

namespace studio {
namespace readerresources {

void readCsdColor(const tinyxml2::XMLElement* element, cairn::CSBColor* color, bool withAlpha) {
    int a = color->a(), r = color->r(), g = color->g(), b = color->b();
    for (const tinyxml2::XMLAttribute* at = element->FirstAttribute(); at; at = at->Next()) {
        const int v = cairn::utils::atoi(at->Value()) & 0xff;
        if (withAlpha && std::strcmp(at->Name(), "A") == 0)
            a = v;
        else if (std::strcmp(at->Name(), "R") == 0)
            r = v;
        else if (std::strcmp(at->Name(), "G") == 0)
            g = v;
        else if (std::strcmp(at->Name(), "B") == 0)
            b = v;
    }
    *color = cairn::CSBColor(static_cast<uint8_t>(a), static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                             static_cast<uint8_t>(b));
}

void readCsdFileNames(const tinyxml2::XMLElement* element, CsdResource* resource) {
    if (const char* path = element->Attribute("Path")) resource->path = path;
    if (const char* plist = element->Attribute("Plist")) resource->plist = plist;
}

std::string existingFontFile(const cairn::CSBResourceData* resource) {
    const std::string path = resource ? text(resource->path()) : std::string();
    return !path.empty() && cairn::FileUtils::getInstance()->isFileExist(path) ? path : std::string();
}

std::string uiFontPath(const std::string& name) {
    ReaderContext* context = ReaderContext::getInstance();
    const std::string path = (context ? context->getFilePath() : std::string()) + name;
    return !name.empty() && cairn::FileUtils::getInstance()->isFileExist(path) ? path : name;
}

cairn::Color4B color4Of(const cairn::CSBColor* color) {
    if (!color) return cairn::Color4B(0, 0, 0, 255);
    return cairn::Color4B(color->r(), color->g(), color->b(), color->a());
}

int fontSize(int stored) {
    if (stored <= kMaxFontSize) return stored;
    cairn::log("studio: font size %d is beyond %d points; %d is used", stored, kMaxFontSize, kMaxFontSize);
    return kMaxFontSize;
}

bool resolve(const cairn::CSBResourceData* resource, bool frameFallback, std::string* name,
             cairn::ui::Widget::TextureResType* kind) {
    if (!resource) return false;
    const std::string path = text(resource->path());
    if (path.empty()) return false;
    cairn::SpriteFrameCache* frames = cairn::SpriteFrameCache::getInstance();
    switch (resource->resourceType()) {
        case 0:
            if (cairn::FileUtils::getInstance()->isFileExist(path)) {
                *kind = cairn::ui::Widget::TextureResType::LOCAL;
            } else if (frameFallback && frames && frames->getSpriteFrameByName(path)) {
                *kind = cairn::ui::Widget::TextureResType::PLIST;
            } else {
                return false;
            }
            break;
        case 1:
            if (!frames || !frames->getSpriteFrameByName(path)) return false;
            *kind = cairn::ui::Widget::TextureResType::PLIST;
            break;
        default:
            return false;
    }
    *name = path;
    return true;
}

CsdResource readCsdResource(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                            bool appendPlist) {
    CsdResource r;
    ReaderContext* context = ReaderContext::getInstance();
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Path") == 0)
            r.path = a->Value();
        else if (std::strcmp(a->Name(), "Plist") == 0)
            r.plist = a->Value();
        else if (std::strcmp(a->Name(), "Type") == 0)
            r.type = context ? context->resourceTypeFromCsd(a->Value()) : 1;
    }
    if (appendPlist && r.type == 1 && context) context->appendPlist(builder->CreateString(r.plist));
    return r;
}

CsdFileAndBlend readFileAndBlend(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                 bool spriteTypes) {
    CsdFileAndBlend out;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "FileData") == 0) {
            if (spriteTypes) {
                out.file = readCsdResource(e, builder, true);
                continue;
            }
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "Path") == 0)
                    out.file.path = a->Value();
                else if (std::strcmp(a->Name(), "Plist") == 0)
                    out.file.plist = a->Value();
            }
        } else if (std::strcmp(e->Name(), "BlendFunc") == 0) {
            int src = out.blend.src(), dst = out.blend.dst();
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "Src") == 0)
                    src = cairn::utils::atoi(a->Value());
                else if (std::strcmp(a->Name(), "Dst") == 0)
                    dst = cairn::utils::atoi(a->Value());
            }
            out.blend = cairn::CSBBlendFunc(src, dst);
        }
    }
    return out;
}

flatbuffers::Offset<cairn::CSBResourceData> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                          const CsdResource& resource) {
    return cairn::CreateCSBResourceDataDirect(*builder, resource.path.c_str(), resource.plist.c_str(), resource.type);
}

const cairn::CSBNodeOptionsTable* defaultWidgetOptions() {
    static flatbuffers::FlatBufferBuilder* builder = [] {
        auto* b = new flatbuffers::FlatBufferBuilder(256);
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* empty = doc.NewElement("AbstractNodeData");
        b->Finish(nodeoptions::buildFromCsd(empty, b, true));
        return b;
    }();
    return flatbuffers::GetRoot<cairn::CSBNodeOptionsTable>(builder->GetBufferPointer());
}

}  // namespace readerresources
}  // namespace studio
