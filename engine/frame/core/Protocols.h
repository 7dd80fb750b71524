#pragma once
// Interfaces shared by nodes that own a blend function, and by those that
// also draw from one texture. Their entries forward to the class's own
// operations, so code holding only the interface reaches the same state.
#include <string>

#include "base/Types.h"

namespace cairn {

class Texture2D;

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

// Nodes that show a text: the label classes.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace cairn

namespace cairn {

// Things that can be started and stopped as a whole: timeline actions,
// particle systems and playable components.
class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

}  // namespace cairn
