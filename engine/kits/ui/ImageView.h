/*
 * Declares a widget that holds the settings of its image and passes them to a single owned sprite.
 * Setters store the wanted state in fields, and the overridden Widget hooks create, refit and copy
 * the sprite from those fields. Content size and sprite size can differ until the pending refit is
 * carried out.
 */
#pragma once
// The image widget: one nine-slice sprite showing a file or a sprite
// frame, stretched to the widget's size, or sliced by cap insets.
#include <string>

#include "base/RefPtr.h"
#include "core/Protocols.h"
#include "ui/Widget.h"

namespace cairn {
namespace ui {

class Scale9Sprite;

class ImageView : public Widget, public BlendProtocol {
public:
    // Leaves the widget without an image; the create functions run init as well and return an
    // autoreleased object or null.
    ImageView();
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    std::string getDescription() const override { return "ImageView"; }
    bool init() override;
    // Overload of the plain init for use instead of it, not after it, since both run Widget::init.
    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);

    // An empty name changes nothing.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Only without slicing.
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    // Returns the insets after clamping, which may differ from those passed in.
    const Rect& getCapInsets() const { return _capInsets; }
    RenderFileInfo getRenderFile() const { return {static_cast<int>(_imageTexType), _textureFile, ""}; }
    const std::string& getTextureFileName() const { return _textureFile; }

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    void setGLProgram(GLProgram* glProgram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    // The natural size of the image as measured at load, not the stretched size on screen.
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    Scale9Sprite* getImageRenderer() const { return _imageRenderer; }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        // One bit per renderer, so that a mask can hold several pending refits.
        REFIT_IMAGE = 1 << 0,
    };

    ~ImageView() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    // Reports the whole object as a single span, so fields added to this class are covered without
    // a change here.
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool _scale9Enabled = false;
    // The size mode to return to when slicing is turned off.
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    // Holds a counted reference of its own, in addition to the sprite being a protected child.
    RefPtr<Scale9Sprite> _imageRenderer;
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    // Kept so that clones and getRenderFile can name the image again.
    std::string _textureFile;
};

}  // namespace ui
}  // namespace cairn
