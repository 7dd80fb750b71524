#include "editor-support/studio/readers/ReaderResources.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "editor-support/studio/CsdToBinaryConverter.h"
#include "editor-support/studio/NodeReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "scene2d/SpriteFrameCache.h"

namespace studio {
namespace readerresources {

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
    CsdToBinaryConverter* converter = CsdToBinaryConverter::getInstance();
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Path") == 0)
            r.path = a->Value();
        else if (std::strcmp(a->Name(), "Plist") == 0)
            r.plist = a->Value();
        else if (std::strcmp(a->Name(), "Type") == 0)
            r.type = converter ? converter->resourceTypeFromCsd(a->Value()) : 1;
    }
    if (appendPlist && r.type == 1 && converter) converter->appendPlist(builder->CreateString(r.plist));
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
                    src = std::atoi(a->Value());
                else if (std::strcmp(a->Name(), "Dst") == 0)
                    dst = std::atoi(a->Value());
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
