#pragma once
// A label widget in a bitmap font (".fnt" file).
#include <string>

#include "ui/Widget.h"
#include "base/RefPtr.h"

namespace cairn {

class Label;

namespace ui {

class TextBMFont : public Widget {
public:
    TextBMFont();
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    static Ref* createInstance();

    std::string getDescription() const override { return "TextBMFont"; }

    // An empty name keeps the current font.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    // The stored value, which survives resetRender.
    const std::string& getString() const { return _stringValue; }
    int getStringLength() const;
    RenderFileInfo getRenderFile() const { return {0, _fntFileName, ""}; }
    // A fresh empty label; the stored file and string are not re-applied.
    void resetRender();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Label* getLabelRenderer() const { return _labelBMFontRenderer; }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_LABEL = 1 << 0,
    };

    ~TextBMFont() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    RefPtr<Label> _labelBMFontRenderer;
    std::string _fntFileName;
    std::string _stringValue;
};

}  // namespace ui
}  // namespace cairn
