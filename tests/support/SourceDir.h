#pragma once
// The repository's root folder.

namespace BrioTest {

// The repository's root folder, for tests that read the demo data or fixtures kept beside them.
// Only SourceDir.cpp carries the path, so the other test sources compile the same in every
// checkout and the compiler cache shares them.
const char* SourceDir();

} // namespace BrioTest
