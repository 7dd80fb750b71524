/*
 * Page views are handled as panels: building and applying options both end in LayoutReader, and
 * this class adds only the type check and the construction of the view.
 */
#include "editor-support/studio/readers/PageViewReader.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "ui/PageView.h"

namespace studio {

namespace pageviewreader {}

flatbuffers::Offset<flatbuffers::Table> PageViewReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    // The page-view table is the panel's, field for field.
    return LayoutReader::buildOptionsFromCsd(objectData, builder);
}

void PageViewReader::applyOptions(cairn::Node* node, const flatbuffers::Table* options) {
    // A null node fails the cast as well, so the panel code below runs only on a real page view.
    if (!dynamic_cast<cairn::ui::PageView*>(node)) return;
    LayoutReader::applyOptions(node, options);
}

cairn::Node* PageViewReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::PageView* view = cairn::ui::PageView::create();
    if (!view) return nullptr;
    // The view is returned whatever the options hold; null means only that create failed.
    applyOptions(view, options);
    return view;
}

CAIRN_REGISTER_STUDIO_TYPE(PageViewReader, "PageViewReader");

}  // namespace studio
