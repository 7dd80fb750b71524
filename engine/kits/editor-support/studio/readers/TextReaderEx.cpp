/*
 * Builds a system-font text from a bitmap-font table, taking the string and widget options from it
 * and fixing font, size and alignment itself. Creation goes through the same applyOptions. The
 * other passes are inherited from TextReader, steered by the two virtuals overridden in the
 * header.
 */
#include "editor-support/studio/readers/TextReaderEx.h"

#include <new>

#include "director/Director.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/Text.h"

namespace studio {

namespace textreaderex {}

void TextReaderEx::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::Text* label = nullptr;
    const auto* options = optionsFor(table, node, &label);
    if (!options) return;
    label->setTouchScaleChangeEnabled(false);
    // The font file and the localisation flag are the bitmap font's concern.
    if (options->text()) label->setString(options->text()->str());
    label->setFontSize(static_cast<float>(cairn::Director::getInstance()->getTTFFontSzie()));
    label->setFontName(kSystemFontName);
    label->setTextHorizontalAlignment(cairn::TextHAlignment::LEFT);
    label->setTextVerticalAlignment(cairn::TextVAlignment::TOP);
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(label, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    label->setUnifySizeEnabled(false);
    // Must follow the widget pass, which leaves ignore-size off; from here the label measures
    // itself from its string and the stored size no longer counts.
    label->ignoreContentAdaptWithSize(true);
}

cairn::Node* TextReaderEx::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Text* label = cairn::ui::Text::create();
    if (!label) return nullptr;
    applyOptions(label, options);
    return label;
}

CAIRN_REGISTER_STUDIO_TYPE(TextReaderEx, "TextReaderEx");

}  // namespace studio
