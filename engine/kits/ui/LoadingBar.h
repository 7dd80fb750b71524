#pragma once
// A passive progress bar: one image drawn by a nine-slice sprite and cut to
// a percentage of the widget's length, growing from the left edge or (with
// the image mirrored) from the right one. Without nine-slice mode the cut
// is a narrower texture rectangle; with it, a narrower preferred size.
// A percent set before the bar was first fitted is shown at the fit.
#include <string>

#include "base/RefPtr.h"
#include "ui/Widget.h"

namespace cairn {
namespace ui {

class Scale9Sprite;

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT = 0, RIGHT = 1 };

    LoadingBar() {
        declareDrawnRect<LoadingBar>(DrawnRect::NOTHING);
        markRefit(REFIT_BAR);
    }
    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0);
    static Ref* createInstance();

    // Other values are kept but move nothing.
    void setDirection(int direction);
    void setDirection(Direction direction) { setDirection(static_cast<int>(direction)); }
    int getDirection() const { return _direction; }

    // An empty name changes nothing.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    RenderFileInfo getRenderFile() const;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }
    Node* getVirtualRenderer() override;
    std::string getDescription() const override { return "LoadingBar"; }

    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    float getTotalLength() const { return _totalLength; }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_BAR = 1 << 0,
    };

    ~LoadingBar() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    void applyLoadedTexture();
    void fitBarToSize();
    void cutBarToPercent();
    void resizeNineSliceBar();

    int _direction = 0;
    float _percent = 100;
    float _totalLength = 0;
    RefPtr<Scale9Sprite> _barRenderer;
    TextureResType _renderBarTexType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    Rect _originalRect;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    std::string _textureFile;
};

}  // namespace ui
}  // namespace cairn
