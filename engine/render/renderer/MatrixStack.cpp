#include "renderer/MatrixStack.h"

#include "base/Log.h"

namespace cairn {

void MatrixStack::refusePop(const char* what) { log("Director: refused to pop the last %s matrix", what); }

}  // namespace cairn
