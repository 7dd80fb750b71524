#pragma once
// What the widget readers share: the resource rule of the binary scene
// form, the .csd resource elements, and the start values that stand in for
// a table or struct a damaged buffer left out.
#include <flatbuffers/flatbuffers.h>

#include <string>

#include "editor-support/studio/csb_generated.h"
#include "ui/Widget.h"

namespace tinyxml2 {
class XMLElement;
}

namespace studio {
namespace readerresources {

// A resource that can be loaded: a type-0 file that exists, or a type-1
// frame the sprite-frame cache holds. With `frameFallback`, a type-0 name
// that is no file but names a cached frame is loaded as that frame.
bool resolve(const cairn::CSBResourceData* resource, bool frameFallback, std::string* name,
             cairn::ui::Widget::TextureResType* kind);

// One resource element of a .csd object: "Path", "Plist" and "Type" (a
// missing "Type" is 0). With `appendPlist`, a type-1 resource adds its plist
// to the converter's sheet list.
struct CsdResource {
    std::string path;
    std::string plist;
    int type = 0;
};
CsdResource readCsdResource(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                            bool appendPlist);
flatbuffers::Offset<cairn::CSBResourceData> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                          const CsdResource& resource);

// A colour element's "R", "G", "B" and, with `withAlpha`, "A" attributes,
// each taken modulo 256; a missing one keeps the colour's value.
void readCsdColor(const tinyxml2::XMLElement* element, cairn::CSBColor* color, bool withAlpha);
// The "Path" and "Plist" of a resource element that is always a file of its
// own (its "Type" is not read); a missing attribute keeps what was there.
void readCsdFileNames(const tinyxml2::XMLElement* element, CsdResource* resource);

// The "FileData" and "BlendFunc" children of a sprite or particle object.
// With `spriteTypes`, "Type" is read and each sheet frame adds its plist to
// the converter's list; otherwise the resource is always a file (type 0).
struct CsdFileAndBlend {
    CsdResource file;
    cairn::CSBBlendFunc blend{1, 771};
};
CsdFileAndBlend readFileAndBlend(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                 bool spriteTypes);

// The common widget options of a .csd element without attributes, for an
// options table whose field 0 is missing.
const cairn::CSBNodeOptionsTable* defaultWidgetOptions();
// A widget reader's field 0, or the start values where a hand-made or
// damaged table left it out.
template <typename Options>
const cairn::CSBNodeOptionsTable* widgetOptionsOf(const Options* options) {
    return options->widgetOptions() ? options->widgetOptions() : defaultWidgetOptions();
}
// The nine-slice insets and size of an options table, zero where left out.
template <typename Options>
cairn::CSBCapInsets capInsetsOf(const Options* options) {
    return options->capInsets() ? *options->capInsets() : cairn::CSBCapInsets(0, 0, 0, 0);
}
template <typename Options>
cairn::CSBSize scale9SizeOf(const Options* options) {
    return options->scale9Size() ? *options->scale9Size() : cairn::CSBSize(0, 0);
}

inline std::string text(const flatbuffers::String* s) { return s ? s->str() : std::string(); }

// The path of a font resource when it names a file that exists; empty
// otherwise, and the caller keeps the font name the options give.
std::string existingFontFile(const cairn::CSBResourceData* resource);
// A font name of the old UI files: the file beside the UI file when it
// exists, else the name as it stands (a system font).
std::string uiFontPath(const std::string& name);
// A colour of the binary form; one a damaged table left out reads as the
// converter's opaque black.
cairn::Color4B color4Of(const cairn::CSBColor* color);

// A font size as stored, bounded: text is drawn into one bitmap, and a
// size from a damaged file would ask for gigabytes of it.
constexpr int kMaxFontSize = 1024;
int fontSize(int stored);
inline bool isTrue(const char* value) { return value && std::string(value) == "True"; }

}  // namespace readerresources
}  // namespace studio
