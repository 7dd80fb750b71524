// Rich text markup: parsed into elements, then formatted in both modes, so
// hostile sizes, colours, image names and nesting reach the layout too.
#include <string>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "ui/RichText.h"

using namespace cairn;

CAIRN_FUZZ_TARGET(rich_text_markup) {
    fuzz::setUpEngine();
    // Layout cost grows with the text; longer inputs add nothing the
    // parser has not seen at this length.
    if (size > 4096) size = 4096;
    const std::string markup(reinterpret_cast<const char*>(data), size);
    ui::RichText* text = ui::RichText::create();
    if (!text) return;
    text->retain();
    text->initWithXML(markup);
    text->formatText();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(60, 60));
    text->setWrapMode(ui::RichText::WRAP_PER_CHAR);
    text->setHorizontalAlignment(ui::RichText::RIGHT);
    text->formatText();
    text->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
