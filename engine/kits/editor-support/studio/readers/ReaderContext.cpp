/*
 * Holds the one shared context and swaps its conversion state, so that a nested conversion starts
 * with its own builder and empty lists.
 */
#include "editor-support/studio/readers/ReaderContext.h"

#include <new>
#include <utility>

namespace studio {

ReaderContext* ReaderContext::getInstance() {
    static ReaderContext* instance = nullptr;
    if (!instance) instance = new (std::nothrow) ReaderContext();
    return instance;
}

int ReaderContext::resourceTypeFromCsd(const std::string& type) const {
    // The match is exact, so "normal" gives 1.
    if (type == "Normal" || type == "Default") return 0;
    if (_simulatorMode && type == "MarkedSubImage") return 0;
    return 1;
}

// List offsets mean something only in their own builder, so all three members change together.
ReaderContext::Outer ReaderContext::beginConversion(Builder* builder) {
    Outer outer;
    outer.builder = std::exchange(_builder, builder);
    outer.plists = std::exchange(_plists, {});
    outer.textureImages = std::exchange(_textureImages, {});
    return outer;
}

// The inner conversion's lists are dropped here; nested conversions must end in reverse order.
void ReaderContext::endConversion(Outer outer) {
    _builder = outer.builder;
    _plists = std::move(outer.plists);
    _textureImages = std::move(outer.textureImages);
}

}  // namespace studio
