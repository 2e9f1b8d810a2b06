#pragma once
// The locations of this build, given to the location factory.

namespace Brio {

// Registers the maker of every location built; before the application is made.
void RegisterLocationMakers();

} // namespace Brio
