/*
 * Builds three layouts that differ in nothing but the layout type their init sets once
 * Layout::init has succeeded. Every create goes through one shared template, which runs init or,
 * given a size, initWithSize, and returns an autoreleased object or null.
 */
#include "ui/Box.h"

#include <new>

namespace cairn {
namespace ui {

namespace box {

template <typename T>
T* make(const Size* size) {
    auto* b = new (std::nothrow) T();
    if (b && (size ? b->initWithSize(*size) : b->init())) {
        b->autorelease();
        return b;
    }
    // The destructors are protected, so a failed object is given up through release, not delete.
    if (b) b->release();
    return nullptr;
}

template <typename T>
bool initWithSize(T* b, const Size& size) {
    // The size is set after init, so a failed init leaves it untouched.
    if (!b->init()) return false;
    b->setContentSize(size);
    return true;
}

}  // namespace box

HBox* HBox::create() { return box::make<HBox>(nullptr); }
HBox* HBox::create(const Size& size) { return box::make<HBox>(&size); }
bool HBox::initWithSize(const Size& size) { return box::initWithSize(this, size); }
bool HBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

VBox* VBox::create() { return box::make<VBox>(nullptr); }
VBox* VBox::create(const Size& size) { return box::make<VBox>(&size); }
bool VBox::initWithSize(const Size& size) { return box::initWithSize(this, size); }
bool VBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

RelativeBox* RelativeBox::create() { return box::make<RelativeBox>(nullptr); }
RelativeBox* RelativeBox::create(const Size& size) { return box::make<RelativeBox>(&size); }
bool RelativeBox::initWithSize(const Size& size) { return box::initWithSize(this, size); }
bool RelativeBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::RELATIVE);
    return true;
}

}  // namespace ui
}  // namespace cairn
