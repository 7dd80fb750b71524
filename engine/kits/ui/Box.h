#pragma once
// Layouts whose layout type is fixed when they are made: a row, a column
// and a relative box.
#include "ui/Layout.h"

namespace cairn {
namespace ui {

class HBox : public Layout {
public:
    HBox() { declareDrawnRect<HBox>(DrawnRect::NOTHING); }
    static HBox* create();
    static HBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~HBox() override = default;
};

class VBox : public Layout {
public:
    VBox() { declareDrawnRect<VBox>(DrawnRect::NOTHING); }
    static VBox* create();
    static VBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~VBox() override = default;
};

class RelativeBox : public Layout {
public:
    RelativeBox() { declareDrawnRect<RelativeBox>(DrawnRect::NOTHING); }
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~RelativeBox() override = default;
};

}  // namespace ui
}  // namespace cairn
