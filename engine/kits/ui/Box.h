#pragma once
// Layouts whose layout type is fixed when they are made: a row, a column
// and a relative box.
#include "ui/Layout.h"

namespace cairn {
namespace ui {

class HBox : public Layout {
public:
    static HBox* create();
    static HBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~HBox() override = default;
};

class VBox : public Layout {
public:
    static VBox* create();
    static VBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~VBox() override = default;
};

class RelativeBox : public Layout {
public:
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~RelativeBox() override = default;
};

}  // namespace ui
}  // namespace cairn
