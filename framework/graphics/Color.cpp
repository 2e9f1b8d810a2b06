#include "framework/graphics/Color.h"

namespace Brio {

// constexpr constructors: these are constant-initialised, safe to use from other static
// initialisers.
const Color Color::Black(0, 0, 0, 255);
const Color Color::White(255, 255, 255, 255);
const Color Color::Yellow(255, 255, 0, 255);
const Color Color::Rose(255, 0, 127, 255);
const Color Color::Green(0, 255, 0, 255);

thread_local int Color::sDummyChannel = 0;

}  // namespace Brio
