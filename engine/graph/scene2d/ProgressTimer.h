#pragma once
// Shows the part of a sprite's image that grows with a percentage: a pie
// slice swept clockwise from twelve o'clock around a midpoint (radial), or a
// rectangle growing from the midpoint along the axes of the bar change rate
// (bar). The sprite is not a child; its quad, texture and blend function are
// read to build a fan or strips drawn with one custom command.

#include "base/Types.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sp);
    bool initWithSprite(Sprite* sp);

    Type getType() const { return _type; }
    void setType(Type type);
    float getPercentage() const { return _percentage; }
    void setPercentage(float percentage);
    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool value);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    void setMidpoint(const Vec2& point);
    Vec2 getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& barChangeRate) { _barChangeRate = barChangeRate; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setAnchorPoint(const Vec2& anchorPoint) override { Node::setAnchorPoint(anchorPoint); }
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    uint8_t getOpacity() const override;
    void setOpacity(uint8_t opacity) override;
    void updateColor() override;

    int getVertexDataCount() const { return _vertexDataCount; }
    const V2F_C4B_T2F* getVertexData() const { return _vertexData; }

    ProgressTimer() = default;

protected:
    ~ProgressTimer() override;

    void onDraw(const Mat4& transform, uint32_t flags);
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(Vec2 alpha) const;
    void updateProgress();
    void updateBar();
    void updateRadial();
    Vec2 boundaryTexCoord(char index) const;
    void freeVertexData();

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
    int _vertexDataCount = 0;
    V2F_C4B_T2F* _vertexData = nullptr;
    CustomCommand _customCommand;
    bool _reverseDirection = false;
};

}  // namespace cairn
