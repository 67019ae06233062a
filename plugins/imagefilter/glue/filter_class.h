// The host class MPImageFilter: the superclass of the picture effects.
#pragma once

namespace imagefilter {

void RegisterFilterClass();

}  // namespace imagefilter
