/*
 * Loads nothing: Load returns false whatever path it is given.
 */
#include "framework/graphics/SimpleFont.h"

namespace Brio {

bool SimpleFont::Load(const std::string&) { return false; }

} // namespace Brio
