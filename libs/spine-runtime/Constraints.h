#pragma once
// The three constraint kinds, run by the skeleton's world pass in its update
// order. Internal to the runtime.
#include "Spine.h"

void spIkConstraint_apply(spIkConstraint* self);
void spTransformConstraint_apply(spTransformConstraint* self);
void spPathConstraint_apply(spPathConstraint* self);
