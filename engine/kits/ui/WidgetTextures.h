#pragma once
// How the widgets whose images are sprites of their own (the check buttons'
// five, the slider's bar, progress and ball) load an image and report it.
#include <string>

#include "ui/Widget.h"

namespace cairn {

class Sprite;

namespace ui {

// LOCAL sets the texture from the file, PLIST shows the sprite frame of
// that name; another kind loads nothing. A frame name the sprite-frame cache
// does not know loads nothing either: the sprite keeps what it showed, which
// stays drawable, and its frame setter logs the name.
void loadWidgetTexture(Sprite* renderer, const std::string& name, Widget::TextureResType type);

// The kind and file of one image, with no plist name.
RenderFileInfo widgetTextureInfo(Widget::TextureResType type, const std::string& file);

}  // namespace ui
}  // namespace cairn
