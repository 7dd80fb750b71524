#pragma once
// The common base of the two-state buttons (check box, radio button, tab
// header): a box background and a front cross, each with a normal and a
// disabled image, the background with a selected (pressed) image. It keeps
// the selected flag and shows the images that fit the bright state; the
// subclasses decide what a tap does and whom they tell.
//
// Without a selected background the box grows by the zoom scale while it is
// pressed; without both disabled images a disabled box is drawn grey.
#include <string>

#include "base/RefPtr.h"
#include "ui/Widget.h"

namespace cairn {

class Sprite;
class SpriteFrame;

namespace ui {

class AbstractCheckButton : public Widget {
public:
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    virtual void reportSelectionChange(bool selected) = 0;
    bool init() override;

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& backGround, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& crossTextureName, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                       TextureResType texType = TextureResType::LOCAL);

    void setSelected(bool selected);
    bool isSelected() const { return _isSelected; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    RenderFileInfo getBackNormalFile() const;
    RenderFileInfo getBackPressedFile() const;
    RenderFileInfo getBackDisabledFile() const;
    RenderFileInfo getCrossNormalFile() const;
    RenderFileInfo getCrossDisabledFile() const;

    Sprite* getRendererBackground() const { return _backGroundBoxRenderer; }
    Sprite* getRendererBackgroundSelected() const { return _backGroundSelectedBoxRenderer; }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer; }
    Sprite* getRendererBackgroundDisabled() const { return _backGroundBoxDisabledRenderer; }
    Sprite* getRendererFrontCrossDisabled() const { return _frontCrossDisabledRenderer; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // The renderers it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_BACKGROUND = 1 << 0,
        REFIT_BACKGROUND_SELECTED = 1 << 1,
        REFIT_CROSS = 1 << 2,
        REFIT_BACKGROUND_DISABLED = 1 << 3,
        REFIT_CROSS_DISABLED = 1 << 4,
        REFIT_ALL_BUT_BACKGROUND =
            REFIT_BACKGROUND_SELECTED | REFIT_CROSS | REFIT_BACKGROUND_DISABLED | REFIT_CROSS_DISABLED,
        REFIT_ALL = REFIT_BACKGROUND | REFIT_ALL_BUT_BACKGROUND,
    };

    AbstractCheckButton();
    ~AbstractCheckButton() override;

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    void copySpecialProperties(Widget* model) override;

    // The five sprites as protected children at one local z order.
    void createRenderers(int zOrder);
    // Refits the four renderers besides the plain background now rather than
    // at the next draw.
    void fitRenderersExceptBackground();
    void loadTextureBackGround(SpriteFrame* frame);

    RefPtr<Sprite> _backGroundBoxRenderer;
    RefPtr<Sprite> _backGroundSelectedBoxRenderer;
    RefPtr<Sprite> _frontCrossRenderer;
    RefPtr<Sprite> _backGroundBoxDisabledRenderer;
    RefPtr<Sprite> _frontCrossDisabledRenderer;
    bool _isSelected = true;
    bool _isBackgroundSelectedTextureLoaded = false;
    bool _isBackgroundDisabledTextureLoaded = false;
    bool _isFrontCrossDisabledTextureLoaded = false;
    TextureResType _backGroundTexType = TextureResType::LOCAL;
    TextureResType _backGroundSelectedTexType = TextureResType::LOCAL;
    TextureResType _frontCrossTexType = TextureResType::LOCAL;
    TextureResType _backGroundDisabledTexType = TextureResType::LOCAL;
    TextureResType _frontCrossDisabledTexType = TextureResType::LOCAL;
    float _zoomScale = 0.1f;
    float _backgroundTextureScaleX = 1;
    float _backgroundTextureScaleY = 1;
    std::string _backGroundFileName;
    std::string _backGroundSelectedFileName;
    std::string _frontCrossFileName;
    std::string _backGroundDisabledFileName;
    std::string _frontCrossDisabledFileName;

private:
    void fitRenderer(Sprite* renderer, bool background);
};

}  // namespace ui
}  // namespace cairn
