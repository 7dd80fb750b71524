#pragma once
// Interfaces shared by nodes that own a blend function, and by those that
// also draw from one texture. Their entries forward to the class's own
// operations, so code holding only the interface reaches the same state.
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

}  // namespace cairn
