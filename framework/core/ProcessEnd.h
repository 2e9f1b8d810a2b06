#pragma once
// What the program's end leaves to the process's end.

namespace Brio {

// While the registry shuts down a run the process ends with (System::LeaveResourcesToProcessEnd):
// resource groups are not released either, the application's nor a screen's. Each release is a
// walk over every record, millions after a large resource list, and the records stay anyway.
bool LeavingResourcesToProcessEnd();

} // namespace Brio
