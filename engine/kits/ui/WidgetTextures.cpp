/*
 * Routes a widget image's name to the sprite call for its kind, and packs kind and name into a
 * RenderFileInfo whose type number is the enum's own value, with its remaining fields left at
 * their defaults.
 */
#include "ui/WidgetTextures.h"

#include "scene2d/Sprite.h"

namespace cairn {
namespace ui {

void loadWidgetTexture(Sprite* renderer, const std::string& name, Widget::TextureResType type) {
    switch (type) {
        case Widget::TextureResType::LOCAL:
            renderer->setTexture(name);
            break;
        case Widget::TextureResType::PLIST:
            renderer->setSpriteFrame(name);
            break;
        default:
            break;
    }
}

RenderFileInfo widgetTextureInfo(Widget::TextureResType type, const std::string& file) {
    RenderFileInfo info;
    info.type = static_cast<int>(type);
    info.file = file;
    return info;
}

}  // namespace ui
}  // namespace cairn
