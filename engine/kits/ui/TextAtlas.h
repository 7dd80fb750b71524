#pragma once
// A label widget over a character map: a texture cut into equal cells, one
// per character, from a given first character.
#include <string>

#include "ui/Widget.h"
#include "base/RefPtr.h"

namespace cairn {

class Label;

namespace ui {

class TextAtlas : public Widget {
public:
    TextAtlas();
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();

    std::string getDescription() const override { return "TextAtlas"; }

    // The first byte of startCharMap is the code of the first cell (0 when
    // it is empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const;
    int getStringLength() const;
    RenderFileInfo getRenderFile() const { return {0, _charMapFileName, ""}; }

    void adaptRenderers() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Label* getLabelRenderer() const { return _labelAtlasRenderer; }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_LABEL = 1 << 0,
    };

    ~TextAtlas() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void applyProperty();

    RefPtr<Label> _labelAtlasRenderer;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
};

}  // namespace ui
}  // namespace cairn
