#pragma once
// The bitmap-font label of older scripts and builder files: a node that owns
// one Label child and keeps its content size equal to the child's.
#include <string>

#include "core/Protocols.h"
#include "scene2d/Node.h"
#include "text/Label.h"

namespace cairn {

class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelBMFont* create();
    // Null when the font file cannot be used.
    static LabelBMFont* create(const std::string& str, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    bool initWithString(const std::string& str, const std::string& fntFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    void setString(const std::string& newString) override;
    const std::string& getString() const override;
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    // A name equal to the stored one is ignored, whatever the offset.
    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual Sprite* getLetter(int index);
    // Looks up the letter sprite at that index, as older callers expect.
    Node* getChildByTag(int tag) const override;

    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    std::string getDescription() const override;

    Label* getInnerLabel() const { return _label; }

    LabelBMFont();
    ~LabelBMFont() override;

private:
    void refreshContentSize() const;

    std::string _fntFile;
    // Retained: a child, but removeAllChildren may take it away.
    Label* _label = nullptr;
};

}  // namespace cairn
