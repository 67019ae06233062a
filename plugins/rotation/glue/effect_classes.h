// The host classes FlipEffect and RotateEffect (subclasses of MPImageFilter).
#pragma once

namespace rotation {

void RegisterEffectClasses();  // FlipEffect, then RotateEffect

}  // namespace rotation
