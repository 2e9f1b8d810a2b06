#pragma once
// The stop check asked between the pieces of a large file read.

#include <functional>

namespace Brio {

// Asked between the pieces of a large file read into memory, from any thread: when it answers
// true the read ends there, with the bytes read so far (a program that is ending does not wait
// for the rest of a large file). One check at a time, set by its owner; clearing it takes the
// same owner.
void SetLargeReadStopCheck(std::function<bool()> check, const void* owner);
void ClearLargeReadStopCheck(const void* owner);
// What the check answers now (false without one): for other long reads to stop at the same word.
bool LargeReadStopRequested();

} // namespace Brio
